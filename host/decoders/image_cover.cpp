/*
 * Fetches the bytes of an image's front cover, choosing the way by format. For FLAC it walks
 * libFLAC's metadata chain, which reads through the small stdio-like functions here, and copies
 * out the first front cover that is not empty. WavPack files are passed on to their own reader,
 * and other formats have no cover.
 */
#include "decoders/image_cover.h"

#include "decoders/stream_file.h"
#include "decoders/wavpack_pcm_reader.h"

#include <FLAC/metadata.h>

#include <cstdio>

namespace {

// libFLAC's metadata chain reads through stdio-like callbacks; the handle
// is a StreamFile.
StreamFile& fileOf(FLAC__IOHandle handle) {
    return *static_cast<StreamFile*>(handle);
}

// Counts whole items as fread does: 10 bytes read in items of 4 give 2. A failed read looks like
// the end of the file, and a size of 0 is turned away before the division.
size_t readItems(void* bytes, size_t size, size_t count, FLAC__IOHandle handle) {
    size_t got = 0;
    if (size == 0 || !fileOf(handle).read(bytes, size * count, got))
        return 0;
    return got / size;
}

// Follows fseek: 0 for success, -1 for failure. The sum is tested while still signed, since a
// negative one would become a huge offset in the cast. In a file of 100 bytes, -10 from the end
// gives 90.
int seekTo(FLAC__IOHandle handle, FLAC__int64 offset, int whence) {
    StreamFile& file = fileOf(handle);
    const FLAC__int64 base = whence == SEEK_SET   ? 0
                             : whence == SEEK_CUR ? static_cast<FLAC__int64>(file.position())
                                                  : static_cast<FLAC__int64>(file.size());
    return base + offset >= 0 && file.seek(static_cast<uint64_t>(base + offset)) ? 0 : -1;
}

FLAC__int64 tellPosition(FLAC__IOHandle handle) {
    return static_cast<FLAC__int64>(fileOf(handle).position());
}

int atEnd(FLAC__IOHandle handle) {
    return fileOf(handle).position() >= fileOf(handle).size();
}

bool readFlacFrontCover(const std::string& path, std::vector<uint8_t>& picture) {
    StreamFile file;
    if (!file.open(path))
        return false;
    FLAC__Metadata_Chain* chain = FLAC__metadata_chain_new();
    if (chain == nullptr)
        return false;
    // In order: read, write, seek, tell, end of file, close. Writing is not needed, and the file
    // belongs to this function, so libFLAC gets no way to close it.
    const FLAC__IOCallbacks callbacks = {readItems, nullptr, seekTo, tellPosition, atEnd, nullptr};
    bool found = false;
    if (FLAC__metadata_chain_read_with_callbacks(chain, &file, callbacks)) {
        FLAC__Metadata_Iterator* blocks = FLAC__metadata_iterator_new();
        if (blocks != nullptr) {
            FLAC__metadata_iterator_init(blocks, chain);
            // A fresh iterator already stands on the first block, so the block is looked at before
            // moving on.
            do {
                const FLAC__StreamMetadata* block = FLAC__metadata_iterator_get_block(blocks);
                if (block->type == FLAC__METADATA_TYPE_PICTURE &&
                    block->data.picture.type == FLAC__STREAM_METADATA_PICTURE_TYPE_FRONT_COVER) {
                    // Copied because the block belongs to the chain, which is deleted below. An
                    // empty cover does not count as found, and the search goes on.
                    picture.assign(block->data.picture.data,
                                   block->data.picture.data + block->data.picture.data_length);
                    found = !picture.empty();
                }
            } while (!found && FLAC__metadata_iterator_next(blocks));
            // The iterator points into the chain and goes before it.
            FLAC__metadata_iterator_delete(blocks);
        }
    }
    FLAC__metadata_chain_delete(chain);
    return found;
}

} // namespace

bool readImageFrontCover(const std::string& path, ImageFormat format,
                         std::vector<uint8_t>& picture) {
    if (format == ImageFormat::Flac)
        return readFlacFrontCover(path, picture);
    if (format == ImageFormat::WavPack)
        return readWavPackFrontCover(path, picture);
    return false;
}
