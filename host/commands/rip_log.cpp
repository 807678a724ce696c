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

// The log's text, a line at a time.
class LogText {
  public:
    void line(const std::string& text = std::string()) { text_ += text + "\r\n"; }
    // "  Label:      value", the values of a block in one column.
    void field(const std::string& label, const std::string& value) {
        std::string padded = "  " + label + ":";
        padded.resize(std::max<size_t>(padded.size() + 1, 21), ' ');
        line(padded + value);
    }
    void lines(const std::vector<std::string>& texts, const std::string& indent = "  ") {
        for (const std::string& text : texts)
            line(indent + text);
    }
    std::vector<uint8_t> bytes() const {
        const std::string withMark = "\xEF\xBB\xBF" + text_; // UTF-8's byte-order mark
        return std::vector<uint8_t>(withMark.begin(), withMark.end());
    }

  private:
    std::string text_;
};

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
    WindowedFile file;
    std::string error;
    if (!file.open(path, error))
        return "frames not counted: " + error;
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

std::vector<uint8_t> ripLogBytes(const RipLogRun& run, const RipLogDisc& disc) {
    LogText log;
    log.line("Vantrel rip log of " + disc.path);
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
    if (!disc.range.empty()) {
        log.line("Whole range");
        log.field("Extraction log", disc.range);
        log.line();
    }
    log.line(std::to_string(written) + " of " + std::to_string(disc.tracks.size()) +
             " tracks written");
    return log.bytes();
}

} // namespace

std::string ripLogName(const std::string& discPath) {
    // Within what a name may hold, as every output's name is.
    return nameWithin(withExtension(discPath.substr(folderOf(discPath).size()), ""), kRipLogSuffix);
}

std::vector<std::string> programLines(const PlugInLibrary& plugIn) {
    std::vector<std::string> lines = {"vantrel-host.exe " VANTREL_PROGRAM_VERSION "  " +
                                      utf8Of(modulePath())};
    const std::wstring plugInPath = modulePath(plugIn.module());
    const std::string plugInVersion = fileVersionOf(plugInPath);
    lines.push_back("Vantrel.dll " + (plugInVersion.empty() ? "(no version)" : plugInVersion) +
                    "  " + utf8Of(plugInPath));
    LoadedEncoderLibrary encoder;
    if (!findLoadedEncoderLibrary(encoder)) {
        lines.push_back("BLADEENC.DLL not loaded");
        return lines;
    }
    lines.push_back(
        "BLADEENC.DLL " + (encoder.fileVersion.empty() ? "(no version)" : encoder.fileVersion) +
        (encoder.isVantrelBuild ? ", Vantrel's own build  " : ", not Vantrel's build  ") +
        utf8Of(encoder.path));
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
    if (!fileSizeOf(path, size, error))
        return path + " (size not known: " + error + ")";
    return path + " (" + std::to_string(size) + " bytes)";
}

Outcome writeRipLog(const std::string& path, const RipLogRun& run, const RipLogDisc& disc,
                    bool overwrite) {
    return writeWholeFile(path, ripLogBytes(run, disc), overwrite);
}
