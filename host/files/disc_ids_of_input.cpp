#include "files/disc_ids_of_input.h"

#include "formats/image_format.h"
#include "platform/file_io.h"
#include "proof/disc_toc_from_sheet.h"
#include "sheets/rip_plan.h"
#include "cd_audio.h"

namespace {

// Each of the sheet's files' bytes of image data, as the table of contents
// takes them (a FLAC or WavPack file's decoded, whatever the sheet calls
// it); not known for a file that holds no audio and is not there.
std::vector<uint64_t> discFileBytes(const CueInput& input) {
    std::vector<bool> read;
    filesToRead(input.sheet, read); // it held when the sheet was opened
    std::vector<uint64_t> bytes;
    for (size_t i = 0; i < input.sheet.files.size(); ++i) {
        uint64_t size = kUnknownFileSize;
        std::string error;
        if (input.sheet.files[i].type == "WAVE" || input.files[i].image != ImageFormat::None)
            size = read[i] ? input.files[i].frameCount * kBytesPerFrame : kUnknownFileSize;
        else if (!fileSizeOf(input.files[i].path, size, error))
            size = kUnknownFileSize;
        bytes.push_back(size);
    }
    return bytes;
}

} // namespace

Outcome sheetTocOfInput(const CueInput& input, DiscToc& toc) {
    return discTocFromSheet(input.sheet, discFileBytes(input), toc);
}

Outcome discIdsOfInput(const CueInput& input, const LogInput& log, DiscIds& ids) {
    ids = DiscIds{};
    Outcome outcome = Outcome::success();
    DiscToc toc;
    const Outcome laidOut = sheetTocOfInput(input, toc);
    if (!laidOut.ok) {
        ids.notes.push_back("the disc's IDs are not worked out: " + laidOut.error);
        outcome.notes = ids.notes;
        return outcome;
    }
    outcome.addNotices(laidOut);
    if (!log.path.empty() && !log.log.toc.tracks.empty())
        outcome.addNotices(completeTocFromLog(toc, log.log.toc));
    ids = discIds(toc);
    outcome.notes.insert(outcome.notes.end(), ids.notes.begin(), ids.notes.end());
    return outcome;
}
