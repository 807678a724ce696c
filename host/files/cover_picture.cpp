/*
 * Finds and reads the cover picture for a tag, either from a file or from the pictures an image
 * file carries. Both sources pass the same two tests, a size of at most 16 MB and a type told by
 * the first bytes, and word those failures through the same helpers. The picture's type is set
 * only once both tests have passed.
 */
#include "files/cover_picture.h"

#include "decoders/image_input.h"
#include "naming/file_paths.h"
#include "platform/file_io.h"
#include "platform/system_path.h"

#include <windows.h>

#include <cstring>

namespace {

// Players and the ID3v2 frame itself cope with far less; the tag is read
// whole before the audio by most of them.
constexpr uint64_t kLargestCover = 16ull * 1024 * 1024;

const char* const kCoverNames[] = {"cover", "folder", "front"};
const char* const kCoverExtensions[] = {".jpg", ".jpeg", ".png"};

// A folder that happens to be called cover.jpg does not count, nor does a path whose attributes
// cannot be read.
bool isFile(const std::string& path) {
    const DWORD attributes = GetFileAttributesW(systemPath(path).c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

// The picture's type by its signature; null for neither.
const char* mimeTypeOf(const std::vector<uint8_t>& bytes) {
    static const uint8_t png[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    // The size is tested first, so an empty or very short file gives null instead of a read past
    // its end.
    if (bytes.size() >= 3 && bytes[0] == 0xFF && bytes[1] == 0xD8 && bytes[2] == 0xFF)
        return "image/jpeg";
    if (bytes.size() >= sizeof png && std::memcmp(bytes.data(), png, sizeof png) == 0)
        return "image/png";
    return nullptr;
}

std::string tooLarge(const std::string& origin, uint64_t size) {
    return origin + " is " + std::to_string(size >> 20) + " MB, more than the 16 MB a tag takes";
}

std::string notAPicture(const std::string& origin) {
    return origin + " is neither a JPEG nor a PNG picture";
}

// The front cover the image keeps, as the decoders read it; false when it
// keeps none or cannot be read (the rip says so elsewhere).
bool imageFrontCover(const std::string& path, std::vector<uint8_t>& bytes) {
    ImageInput image;
    if (!openImageInput(path, image).ok)
        return false;
    // The first front cover that holds data wins; one with an empty body is passed over.
    for (ImagePicture& picture : image.pictures)
        if (picture.type == kFrontCoverPicture && !picture.data.empty()) {
            bytes = std::move(picture.data);
            return true;
        }
    return false;
}

} // namespace

std::string coverBesideSheet(const std::string& sheetPath) {
    const std::string folder = folderOf(sheetPath);
    // Names are the outer loop, so cover.png is taken before folder.jpg.
    for (const char* name : kCoverNames)
        for (const char* extension : kCoverExtensions) {
            const std::string path = joinPath(folder, std::string(name) + extension);
            if (isFile(path))
                return path;
        }
    return "";
}

Outcome readCoverPicture(const std::string& path, CoverPicture& picture) {
    std::vector<uint8_t> head;
    uint64_t size = 0;
    std::string error;
    // 16 bytes are enough for both signatures (3 for JPEG, 8 for PNG), so a file too large or of
    // another type is refused before it is read whole.
    if (!readFileHead(path, 16, head, size, error))
        return Outcome::failure(error);
    if (size > kLargestCover)
        return Outcome::failure(tooLarge("the cover " + path, size));
    const char* type = mimeTypeOf(head);
    if (type == nullptr)
        return Outcome::failure(notAPicture("the cover " + path));
    // `size` goes in as the limit and comes back as the file's size now: a file grown from 1000 to
    // 1200 bytes gives 1000 bytes against 1200 and fails. picture.bytes may be filled even then,
    // so callers have to go by the outcome.
    if (!readFileHead(path, static_cast<size_t>(size), picture.bytes, size, error) ||
        picture.bytes.size() != size)
        return Outcome::failure("the cover " + path + " cannot be read: " +
                                (error.empty() ? "it changed while it was read" : error));
    picture.mimeType = type;
    return Outcome::success();
}

Outcome readImageCover(const CueInput& input, CoverPicture& picture, bool& found) {
    found = false;
    for (const PcmSource& file : input.files) {
        std::vector<uint8_t> bytes;
        // An image that cannot be opened is skipped like one without a cover, and the next file is
        // tried.
        if (file.image == ImageFormat::None || !imageFrontCover(file.path, bytes))
            continue;
        // Set before the tests, so a cover that is refused gives a failure with `found` true, and
        // the later files are not tried.
        found = true;
        const std::string origin = "the front cover that " + file.path + " keeps";
        if (bytes.size() > kLargestCover)
            return Outcome::failure(tooLarge(origin, bytes.size()));
        const char* type = mimeTypeOf(bytes);
        if (type == nullptr)
            return Outcome::failure(notAPicture(origin));
        picture.mimeType = type;
        picture.bytes = std::move(bytes);
        return Outcome::success();
    }
    return Outcome::success();
}
