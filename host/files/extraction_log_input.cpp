#include "files/extraction_log_input.h"

#include "files/disc_ids_of_input.h"
#include "files/folder_listing.h"
#include "platform/file_io.h"
#include "platform/system_path.h"
#include "naming/file_paths.h"
#include "proof/log_phrases.h"
#include "proof/log_rips.h"
#include "sheets/cue_text.h"
#include "cd_audio.h"

#include <windows.h>

#include <algorithm>
#include <vector>

namespace {

// Logs are tens of kilobytes; anything far larger is not one.
constexpr size_t kMostLogBytes = 4 << 20;

// The .log files in the folder.
std::vector<std::string> logsIn(const std::string& folder) {
    std::vector<FolderEntry> entries;
    std::vector<std::string> logs;
    if (listFolder(folder, entries).ok)
        for (const FolderEntry& entry : entries)
            if (!entry.isFolder && hasExtension(entry.path, ".log") &&
                !hasExtension(entry.path, kRipLogSuffix))
                logs.push_back(entry.path);
    return logs;
}

std::string logBeside(const std::string& cuePath) {
    // The log of the sheet's name wins without a look at the rest of the folder.
    const std::string sameName = withExtension(cuePath, ".log");
    if (GetFileAttributesW(systemPath(sameName).c_str()) != INVALID_FILE_ATTRIBUTES)
        return sameName;
    // With two or more logs there is no telling which belongs to the sheet, so none is taken.
    const std::vector<std::string> logs = logsIn(folderOf(cuePath));
    return logs.size() == 1 ? logs.front() : "";
}

// The bytes in UTF-8, read in `codePage`; false where the system refuses
// them (a code page it lacks, bytes that are no text of it).
bool utf8InCodePage(std::string_view bytes, UINT codePage, std::string& utf8) {
    const int size = static_cast<int>(bytes.size());
    const int wide =
        MultiByteToWideChar(codePage, MB_ERR_INVALID_CHARS, bytes.data(), size, nullptr, 0);
    if (wide <= 0)
        return false;
    std::wstring text(static_cast<size_t>(wide), L'\0');
    MultiByteToWideChar(codePage, MB_ERR_INVALID_CHARS, bytes.data(), size, &text[0], wide);
    const int length =
        WideCharToMultiByte(CP_UTF8, 0, text.data(), wide, nullptr, 0, nullptr, nullptr);
    utf8.assign(static_cast<size_t>(std::max(length, 0)), '\0');
    return length > 0 && WideCharToMultiByte(CP_UTF8, 0, text.data(), wide, &utf8[0], length,
                                             nullptr, nullptr) == length;
}

// An ANSI log's text in UTF-8: the first code page in which a language's
// opening is found whose logs are in that code page. Bytes of no language
// known stay as they are (their ASCII is read).
std::string ansiLogText(std::string_view bytes) {
    std::vector<int> tried;
    for (size_t i = 0; i < kLogLanguageCount; ++i) {
        const int codePage = kLogLanguages[i].ansiCodePage;
        if (std::find(tried.begin(), tried.end(), codePage) != tried.end())
            continue;
        tried.push_back(codePage);
        std::string utf8;
        if (!utf8InCodePage(bytes, static_cast<UINT>(codePage), utf8))
            continue;
        const LogLanguage* language = logLanguageOf(utf8);
        if (language != nullptr && language->ansiCodePage == codePage)
            return utf8;
    }
    return std::string(bytes);
}

// The sectors of each audio track from the table of contents the sheet
// lays out (its gaps where the disc had them), else from the audio ripped.
DiscShape shapeOf(const CueInput& disc) {
    DiscShape shape;
    DiscToc toc;
    const bool laidOut = sheetTocOfInput(disc, toc).ok && toc.leadOutKnown();
    for (const PlannedTrack& planned : disc.plan.tracks) {
        const int number = planned.track->number;
        uint64_t sectors = (planned.frameCount + kFramesPerSector - 1) / kFramesPerSector;
        for (size_t i = 0; laidOut && i < toc.tracks.size(); ++i) {
            if (toc.tracks[i].number != number)
                continue;
            const bool last = i + 1 == toc.tracks.size();
            const uint32_t end = last ? toc.leadOut
                                 : toc.tracks[i + 1].session != toc.tracks[i].session
                                     ? toc.tracks[i + 1].offset - kSessionGapSectors
                                     : toc.tracks[i + 1].offset;
            sectors = end - toc.tracks[i].offset;
        }
        shape.audioTracks.push_back(number);
        shape.sectors.push_back(sectors);
    }
    for (const CueTrack& track : disc.sheet.tracks)
        if (!track.audio)
            shape.otherTracks.push_back(track.number);
    return shape;
}

// Every rip of a log file's bytes. An ANSI log (EAC before 0.99) is read in
// the code page of its language, told by its second line; its encoding
// stays ANSI.
Outcome readLogFileBytes(std::string_view bytes, std::vector<ExtractionLog>& rips) {
    CueText decoded;
    const bool ansi = decodeCueText(bytes, decoded).ok &&
                      decoded.encoding == CueTextEncoding::Ansi &&
                      std::any_of(bytes.begin(), bytes.end(),
                                  [](char c) { return static_cast<unsigned char>(c) >= 0x80; });
    if (!ansi)
        return readExtractionLogs(bytes, rips);
    const std::string text = ansiLogText(bytes);
    Outcome read = readExtractionLogs(text, rips);
    for (ExtractionLog& rip : rips)
        rip.encoding = CueTextEncoding::Ansi;
    return read;
}

} // namespace

Outcome openLogBeside(const std::string& cuePath, const CueInput& disc, LogInput& input) {
    input = LogInput{};
    const std::string path = logBeside(cuePath);
    if (path.empty())
        return Outcome::success();
    std::vector<uint8_t> bytes;
    uint64_t size = 0;
    std::string error;
    if (!readFileHead(path, kMostLogBytes + 1, bytes, size, error))
        return Outcome::failure("the log " + path + " cannot be read: " + error);
    if (size > kMostLogBytes)
        return Outcome::failure("the log " + path + " is too large to be an extraction log");
    std::vector<ExtractionLog> rips;
    Outcome read = readLogFileBytes(
        std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), rips);
    size_t chosen = 0;
    if (read.ok) {
        const Outcome choice = chooseRip(rips, shapeOf(disc), chosen);
        if (!choice.ok)
            read = Outcome::failure(choice.error);
        read.addNotices(choice);
    }
    if (!read.ok) {
        read.error = "the log " + path + " is not read: " + read.error;
        return read;
    }
    input.path = path;
    input.log = rips[chosen];
    if (rips.size() > 1)
        input.whichRip =
            "the " + ripOrdinal(chosen) + " of " + std::to_string(rips.size()) + " rips";
    return read;
}
