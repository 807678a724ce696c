/*
 * Builds the text log of a rip and reads back the one part of it meant for a later run. LogText
 * collects the lines, ripLogBytes lays out the blocks for people, and writeRecord ends the log
 * with a strictly formed record. The short log of a begun rip has the same title and record, so
 * readRipLogRecord takes either kind. Writer and parser share the labels, the column padding and
 * the CRLF line ends, so a change to one of these makes logs already on disk unreadable as
 * records.
 */
#include "commands/rip_log.h"

#include "commands/setting_entries.h"
#include "files/whole_file_output.h"
#include "platform/file_io.h"
#include "platform/program_path.h"
#include "platform/unicode_text.h"
#include "core/duration_text.h"
#include "naming/file_paths.h"
#include "naming/safe_file_name.h"
#include "core/hex_text.h"
#include "formats/mp3_survey.h"
#include "session/loaded_encoder.h"
#include "session/module_version.h"

#include <algorithm>
#include <cstdio>

namespace {

// UTF-8's byte-order mark, which every log starts with.
constexpr char kByteOrderMark[] = "\xEF\xBB\xBF";
// Together with the byte-order mark, this is what readRipLogRecord recognises a log by.
constexpr char kLogTitle[] = "Vantrel rip log of ";
// The record's heading, and its labels.
constexpr char kRecordHeading[] = "Record for a run again";
// These labels and phrases are both written and parsed. The two "not put in place" phrases part at
// the colon and the comma, so neither is a prefix of the other and the order of trying them does
// not matter.
constexpr char kInputsLabel[] = "Inputs";
constexpr char kSettingsLabel[] = "Settings";
constexpr char kOutputLabel[] = "Output";
constexpr char kCompleteLabel[] = "Complete";
constexpr char kNotInPlace[] = "not put in place: ";
constexpr char kNotClaimed[] = "not put in place, another file in the way: ";
// A log is a few kilobytes a track; anything far larger is none of ours.
constexpr size_t kMaxLogBytes = 1 << 20;

// "  Label:      ", the values of a block in one column.
std::string fieldStart(const std::string& label) {
    // Values start after 21 characters: "  Inputs:" has 9 and gets 12 spaces. A label too long for
    // the column still gets one space, so label and value do not run together.
    std::string padded = "  " + label + ":";
    padded.resize(std::max<size_t>(padded.size() + 1, 21), ' ');
    return padded;
}

// The log's text, a line at a time.
class LogText {
  public:
    // parseRecord splits on exactly this CRLF and refuses a last line without it.
    void line(const std::string& text = std::string()) { text_ += text + "\r\n"; }
    void field(const std::string& label, const std::string& value) {
        line(fieldStart(label) + value);
    }
    void lines(const std::vector<std::string>& texts, const std::string& indent = "  ") {
        for (const std::string& text : texts)
            line(indent + text);
    }
    // The mark is added here, once, so text_ holds the lines alone.
    std::vector<uint8_t> bytes() const {
        const std::string withMark = kByteOrderMark + text_;
        return std::vector<uint8_t>(withMark.begin(), withMark.end());
    }

  private:
    std::string text_;
};

// The time has 19 characters with a four-digit year, which fits the buffer with its end mark;
// snprintf would cut anything longer.
std::string localTimeText() {
    SYSTEMTIME now;
    GetLocalTime(&now);
    char text[32];
    std::snprintf(text, sizeof text, "%04u-%02u-%02u %02u:%02u:%02u", now.wYear, now.wMonth,
                  now.wDay, now.wHour, now.wMinute, now.wSecond);
    return text;
}

// "12 MPEG frames", and the Info frame before them; what is out of place
// after that.
std::string mp3FramesText(const std::string& path) {
    // The finished file is opened again and surveyed. If it cannot be opened, the reason becomes
    // part of the text, so the log is still written.
    WindowedFile file;
    std::string error;
    if (!file.open(path, error))
        return "frames not counted: " + error;
    // The survey reads through the first callback. The second is called with frame headers and
    // does nothing, as the totals in the result are enough.
    const Mp3Survey survey = surveyMp3File(
        file.size(),
        [&file](uint64_t offset, uint8_t* bytes, size_t count) {
            return file.read(offset, bytes, count);
        },
        [](const Mp3FrameHeader&, uint64_t) {});
    std::string text = std::to_string(survey.audioFrames) + " MPEG frames";
    if (survey.infoFrame)
        text += " after an " + survey.infoFrame->kind + " frame";
    for (const std::string& problem : survey.problems)
        text += " (" + problem + ")";
    return text;
}

void writeTrack(LogText& log, const RippedTrack& track) {
    log.line("Track " + std::to_string(track.number));
    log.field("File", track.outputPath);
    log.field("Start", track.start);
    log.field("Length",
              formatDuration(track.frames) + " (" + std::to_string(track.frames) + " frames)");
    // Checksums exist for a track that was read whole; otherwise one line says so in place of the
    // four values.
    if (const std::optional<TrackChecksums>& sums = track.sums) {
        log.field("Copy CRC", upperHex(sums->copyCrc));
        log.field("Without nulls", upperHex(sums->copyCrcWithoutNullSamples));
        log.field("AccurateRip v1", lowerHex(sums->accurateRipV1));
        log.field("AccurateRip v2", lowerHex(sums->accurateRipV2));
    } else {
        log.field("Checksums", "not known: the track was not read whole");
    }
    if (track.logged) {
        const std::string compared = comparisonText(*track.logged);
        // A log may know the track and still hold nothing comparable, which gives an empty text.
        // Its warnings are listed in either case, each under the same label.
        log.field("Extraction log", compared.empty() ? "gives no checksum to compare" : compared);
        for (const std::string& warning : track.logged->warnings)
            log.field("Extraction log", warning);
    }
    if (!track.loggedAccurateRip.empty())
        log.field("Log's AccurateRip", track.loggedAccurateRip);
    if (!track.databaseVerdict.empty())
        log.field("AccurateRip", track.databaseVerdict);
    if (track.written)
        log.field("MP3",
                  std::to_string(track.mp3Bytes) + " bytes, " + mp3FramesText(track.outputPath));
    else
        log.field("MP3", "not written" + (track.failure.empty() ? "" : ": " + track.failure));
    log.line();
}

// The counterpart of parseOutput, which must be changed with it. A known output reads like "1234
// bytes, CRC-32 0012ABCD: a.mp3"; an unknown one has a phrase that keeps `claimed` for the next
// run, where isOwnOutput uses it to decide whether a file may be replaced.
std::string outputText(const RipLogRecord::Output& output) {
    if (!output.known)
        return (output.claimed ? kNotInPlace : kNotClaimed) + output.name;
    return std::to_string(output.bytes) + " bytes, CRC-32 " + upperHex(output.crc) + ": " +
           output.name;
}

// parseRecord expects this order: inputs, settings, the outputs, then the complete line as the
// last of the file.
void writeRecord(LogText& log, const RipLogRecord& record) {
    log.line(kRecordHeading);
    log.field(kInputsLabel, record.inputs);
    log.field(kSettingsLabel, record.settings);
    for (const RipLogRecord::Output& output : record.outputs)
        log.field(kOutputLabel, outputText(output));
    log.field(kCompleteLabel, record.complete ? "yes" : "no");
}

// The value of `line` when it is the field `label`.
bool fieldValue(std::string_view line, const char* label, std::string_view& value) {
    // The padding is part of the match, so a label in another column is refused. The value is a
    // view into the line and is good as long as the log's bytes are.
    const std::string start = fieldStart(label);
    if (line.substr(0, start.size()) != start)
        return false;
    value = line.substr(start.size());
    return true;
}

// Exactly 40 upper-case hex digits; lower case is refused.
bool isDigest(std::string_view text) {
    return text.size() == 40 && std::all_of(text.begin(), text.end(), [](char c) {
               return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F');
           });
}

bool isDecimal(std::string_view text) {
    // The largest number of 19 digits is below 2^64, so std::stoull in parseOutput cannot
    // overflow, while 20 digits could. Leading zeros are refused, but a lone "0" passes.
    return !text.empty() && text.size() <= 19 &&
           std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; }) &&
           (text.size() == 1 || text[0] != '0');
}

bool parseOutput(std::string_view text, RipLogRecord::Output& output) {
    for (const char* form : {kNotInPlace, kNotClaimed}) {
        const std::string_view start = form;
        if (text.substr(0, start.size()) == start) {
            // Compares pointers, not text, which works because the loop runs over these same two
            // arrays. `known` is not touched here, so the caller has to pass a fresh Output.
            output.claimed = form == kNotInPlace;
            output.name = std::string(text.substr(start.size()));
            return !output.name.empty();
        }
    }
    // The first match is taken, so a file name that contains the same words further on does no
    // harm.
    const size_t bytesEnd = text.find(" bytes, CRC-32 ");
    if (bytesEnd == std::string_view::npos || !isDecimal(text.substr(0, bytesEnd)))
        return false;
    // The marker is 15 characters long. In "1234 bytes, CRC-32 0012ABCD: a.mp3" bytesEnd is 4, the
    // CRC starts at 19, the colon stands at 27 and the name starts at 29.
    const std::string_view crc = text.substr(bytesEnd + 15, 8);
    if (crc.size() != 8 || !std::all_of(crc.begin(), crc.end(), [](char c) {
            return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F');
        }))
        return false;
    // Eight CRC digits were found, so the text reaches at least to bytesEnd + 23 and substr cannot
    // throw. The second test refuses an empty name.
    if (text.substr(bytesEnd + 23, 2) != ": " || text.size() <= bytesEnd + 25)
        return false;
    output.known = true;
    output.bytes = std::stoull(std::string(text.substr(0, bytesEnd)));
    // Eight hex digits fill 32 bits at most, so the cast loses nothing.
    output.crc = static_cast<uint32_t>(std::stoul(std::string(crc), nullptr, 16));
    output.name = std::string(text.substr(bytesEnd + 25));
    return true;
}

// The record's lines, after its heading, to the end of the log.
bool parseRecord(std::string_view text, RipLogRecord& record) {
    // Views into the log's bytes; what the record keeps is copied into strings below. On failure
    // the record may be half filled, and readRipLogRecord clears it.
    std::vector<std::string_view> lines;
    while (!text.empty()) {
        const size_t end = text.find("\r\n");
        if (end == std::string_view::npos)
            return false; // cut short, or not ended as this program ends lines
        lines.push_back(text.substr(0, end));
        text.remove_prefix(end + 2);
    }
    std::string_view value;
    // Four lines are the least: inputs, settings, one output and the complete line. A record
    // without outputs is refused.
    if (lines.size() < 4 || !fieldValue(lines[0], kInputsLabel, value) || !isDigest(value))
        return false;
    record.inputs = std::string(value);
    if (!fieldValue(lines[1], kSettingsLabel, value) || !isDigest(value))
        return false;
    record.settings = std::string(value);
    // Stops one short of the end, as the last line is the complete line. With 5 lines, 2 and 3 are
    // the outputs.
    for (size_t i = 2; i + 1 < lines.size(); ++i) {
        RipLogRecord::Output output;
        if (!fieldValue(lines[i], kOutputLabel, value) || !parseOutput(value, output))
            return false;
        record.outputs.push_back(output);
    }
    // A log cut off exactly at a line's end passes the CRLF test but fails here, its last line
    // being another field.
    if (!fieldValue(lines.back(), kCompleteLabel, value) || (value != "yes" && value != "no"))
        return false;
    record.complete = value == "yes";
    return true;
}

// The record has to stay the last block, since the parser reads from its heading to the end of the
// file. The blocks above are for people and may change freely, apart from the title line.
std::vector<uint8_t> ripLogBytes(const RipLogRun& run, const RipLogDisc& disc) {
    LogText log;
    log.line(kLogTitle + disc.path);
    log.line("Written " + localTimeText() + " (local time)");
    log.line();
    log.line("Programs");
    log.lines(run.programs);
    log.line();
    log.line("Format");
    log.line("  " + run.format);
    log.lines(run.settings);
    log.line();
    log.line("Input");
    log.lines(disc.inputFiles);
    log.field("Extraction log", disc.extractionLog);
    log.line();
    log.line("Disc IDs");
    log.lines(disc.idLines);
    // Each note is a reason why an ID could not be worked out, listed below those that could.
    for (const std::string& note : disc.idNotes)
        log.line("  not known: " + note);
    log.line();
    log.line("AccurateRip database");
    log.lines(disc.database);
    log.line();
    size_t written = 0;
    for (const RippedTrack& track : disc.tracks) {
        writeTrack(log, track);
        written += track.written ? 1 : 0;
    }
    // Left out altogether when checkRange had nothing to compare.
    if (!disc.range.empty()) {
        log.line("Whole range");
        log.field("Extraction log", disc.range);
        log.line();
    }
    log.line(std::to_string(written) + " of " + std::to_string(disc.tracks.size()) +
             " tracks written");
    log.line();
    writeRecord(log, disc.record);
    return log.bytes();
}

} // namespace

// The folder and the extension are dropped, so Album.cue and Album.wav give the same log name.
std::string ripLogName(const std::string& discPath) {
    // Within what a name may hold, as every output's name is.
    return nameWithin(withExtension(discPath.substr(folderOf(discPath).size()), ""), kRipLogSuffix);
}

std::vector<std::string> programLines(const PlugInLibrary& plugIn) {
    std::vector<std::string> lines = {"vantrel-host.exe " VANTREL_PROGRAM_VERSION "  " +
                                      utf8Of(modulePath())};
    // The path comes from the module loaded in this process, and the version from the file at that
    // path.
    const std::wstring plugInPath = modulePath(plugIn.module());
    const std::string plugInVersion = fileVersionOf(plugInPath);
    lines.push_back("Vantrel.dll " + (plugInVersion.empty() ? "(no version)" : plugInVersion) +
                    "  " + utf8Of(plugInPath));
    LoadedEncoderLibrary encoder;
    // Without the encoder there is no path or version to tell, so the list ends with this line.
    if (!findLoadedEncoderLibrary(encoder)) {
        lines.push_back("BLADEENC.DLL not loaded");
        return lines;
    }
    lines.push_back(
        "BLADEENC.DLL " + (encoder.fileVersion.empty() ? "(no version)" : encoder.fileVersion) +
        (encoder.isVantrelBuild ? ", Vantrel's own build  " : ", not Vantrel's build  ") +
        utf8Of(encoder.path));
    // The engine's version is given when the library has an entry that reports it; otherwise the
    // line is left out.
    if (encoder.hasVersionEntry)
        lines.push_back("LAME " + std::to_string(encoder.version.engineMajorVersion) + "." +
                        std::to_string(encoder.version.engineMinorVersion) +
                        " (the engine BLADEENC.DLL reports)");
    return lines;
}

std::vector<std::string> settingsLines(HKEY key, const std::string& keyName) {
    std::vector<std::string> lines = {"Settings under " + keyName};
    for (const SettingEntry& entry : kSettingEntries)
        lines.push_back("  " + settingLine(key, entry));
    return lines;
}

std::string fileWithSize(const std::string& path) {
    uint64_t size = 0;
    std::string error;
    // A size that cannot be had is put into the text with its reason, so listing the inputs cannot
    // fail the log.
    if (!fileSizeOf(path, size, error))
        return path + " (size not known: " + error + ")";
    return path + " (" + std::to_string(size) + " bytes)";
}

Outcome writeRipLog(const std::string& path, const RipLogRun& run, const RipLogDisc& disc,
                    bool overwrite) {
    return writeWholeFile(path, ripLogBytes(run, disc), overwrite);
}

// Leaves a log with a readable record on disk while the rip is under way, so a run that is cut
// short can still be recognised later. Whether it says complete is up to the record passed in.
Outcome writeRipLogOfBegunRip(const std::string& path, const std::string& discPath,
                              const RipLogRecord& record, bool overwrite) {
    LogText log;
    log.line(kLogTitle + discPath);
    log.line("Written " + localTimeText() +
             " (local time), as the rip of the disc began: it has "
             "not finished");
    log.line();
    writeRecord(log, record);
    return writeWholeFile(path, log.bytes(), overwrite);
}

Outcome readRipLogRecord(const std::string& path, RipLogRecord& record) {
    // Cleared first, so that an early failure leaves no values from an earlier use of the record.
    record = RipLogRecord{};
    std::vector<uint8_t> bytes;
    uint64_t size = 0;
    std::string error;
    // Asks for one byte more than the limit of 1048576, so a large file is not read whole just to
    // be refused below.
    if (!readFileHead(path, kMaxLogBytes + 1, bytes, size, error))
        return Outcome::failure(error);
    const std::string notOurs = path + " is no rip log of this program's";
    if (size > kMaxLogBytes)
        return Outcome::failure(notOurs + " (too large)");
    const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    const std::string start = std::string(kByteOrderMark) + kLogTitle;
    if (text.substr(0, start.size()) != start)
        return Outcome::failure(notOurs);
    // The line break in front makes the heading match as a whole line, not as the tail of a longer
    // one.
    const std::string heading = std::string("\r\n") + kRecordHeading + "\r\n";
    // The last heading counts, since text further up, such as a path or a note, could hold the
    // same words.
    const size_t at = text.rfind(heading);
    if (at == std::string_view::npos || !parseRecord(text.substr(at + heading.size()), record)) {
        record = RipLogRecord{};
        return Outcome::failure(path + " does not end in the record of a rip");
    }
    return Outcome::success();
}
