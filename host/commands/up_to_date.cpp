/*
 * Decides whether an earlier rip still stands, comparing digests first and reading whole output
 * files only when those agree. What a disc is made from becomes lines of text, which are hashed
 * into one hex string, and whyNotUpToDate compares such strings from two records. Its checks run
 * from cheap to costly, and the first difference found is the reason returned.
 */
#include "commands/up_to_date.h"

#include "commands/rip_disc.h"
#include "core/hex_text.h"
#include "files/file_identity.h"
#include "naming/file_paths.h"
#include "platform/file_io.h"
#include "platform/system_path.h"
#include "proof/crc32.h"
#include "proof/sha1.h"

#include <windows.h>

#include <algorithm>

namespace {

// Read through in pieces this large.
constexpr size_t kReadPiece = 1 << 20;

// "identity size time" of a file, or why it cannot be looked at.
std::string fileStamp(const std::string& path) {
    FileIdentity identity;
    uint64_t size = 0;
    WIN32_FILE_ATTRIBUTE_DATA data;
    // A file that cannot be looked at still gives a line, so the digest is made all the same and
    // changes once the file appears.
    if (!identifyFile(path, identity, size) ||
        !GetFileAttributesExW(systemPath(path).c_str(), GetFileExInfoStandard, &data))
        return "not found: " + path;
    std::string stamp;
    // Order and blanks are part of the digest: changing either makes the digests in earlier logs
    // differ, and their discs count as changed.
    for (const uint64_t value :
         {uint64_t{identity.volumeSerial}, uint64_t{identity.indexHigh},
          uint64_t{identity.indexLow}, size, uint64_t{data.ftLastWriteTime.dwHighDateTime},
          uint64_t{data.ftLastWriteTime.dwLowDateTime}})
        stamp += std::to_string(value) + " ";
    return stamp;
}

} // namespace

std::string inputsDigest(const Disc& disc) {
    std::vector<std::string> lines = {disc.input.digest, fileStamp(disc.path)};
    for (const PcmSource& file : disc.input.files)
        lines.push_back(fileStamp(file.path));
    // Without a log its note is hashed instead, so a log added later changes the digest.
    lines.push_back(disc.proof.log.path.empty() ? "no extraction log: " + disc.proof.logNote
                                                : fileStamp(disc.proof.log.path));
    return digestOfLines(lines);
}

std::string digestOfLines(const std::vector<std::string>& lines) {
    std::string joined;
    // The length in front keeps line borders apart: the lines "a" and "b" join as "1 a\n1 b\n",
    // the single line "a\n1 b" as "5 a\n1 b\n".
    for (const std::string& line : lines)
        joined += std::to_string(line.size()) + " " + line + "\n";
    std::string text;
    for (const uint8_t part : sha1(joined))
        text += upperHex(part, 2);
    return text;
}

bool wholeFileCrc(const std::string& path, uint64_t& bytes, uint32_t& crc, std::string& error) {
    WindowedFile file;
    if (!file.open(path, error))
        return false;
    crc = 0;
    bytes = file.size();
    std::vector<uint8_t> piece(kReadPiece);
    // A file of 2.5 MiB is read as 1 MiB, 1 MiB and 524288 bytes. An empty one skips the loop and
    // succeeds with a CRC of 0.
    for (uint64_t offset = 0; offset < bytes; offset += piece.size()) {
        const size_t count = static_cast<size_t>(std::min<uint64_t>(kReadPiece, bytes - offset));
        if (!file.read(offset, piece.data(), count)) {
            error = path + " cannot be read";
            return false;
        }
        crc = crc32Update(crc, piece.data(), count);
    }
    return true;
}

std::string whyNotUpToDate(const RipLogRecord& earlier, const RipLogRecord& wanted,
                           const std::string& outputFolder) {
    if (!earlier.complete)
        return "its rip did not finish";
    if (earlier.inputs != wanted.inputs)
        return "its sheet or an image changed";
    if (earlier.settings != wanted.settings)
        return "the programs, the format or the options are not those it was ripped with";
    // Equal counts are needed before the loop, which indexes `earlier.outputs` by positions in
    // `wanted.outputs`.
    if (earlier.outputs.size() != wanted.outputs.size())
        return "its log names other tracks";
    for (size_t i = 0; i < wanted.outputs.size(); ++i) {
        const RipLogRecord::Output& output = earlier.outputs[i];
        if (output.name != wanted.outputs[i].name)
            return "its log names other files";
        const std::string path = joinPath(outputFolder, output.name);
        uint64_t bytes = 0;
        uint32_t crc = 0;
        std::string error;
        if (!output.known || !wholeFileCrc(path, bytes, crc, error))
            return path + " is not there";
        if (bytes != output.bytes || crc != output.crc)
            return path + " is not the file its log records";
    }
    return "";
}
