/*
 * Opens, feeds and closes one stream through the plug-in's entry points and reads back what the
 * encoder double logged. The constructor fills the tag record and the output path; open then puts
 * the handle into slot, which the write helpers and closeStream pass on. A stream therefore has to
 * be opened before it is written to or closed. The memory count stands apart and is compared
 * before and after a stream.
 */
#include "stream/stream_fixture.h"

#include <windows.h>

#include <cstring>

uint64_t committedPrivateBytes() {
    uint64_t total = 0;
    MEMORY_BASIC_INFORMATION region;
    const char* address = nullptr;
    while (VirtualQuery(address, &region, sizeof region) == sizeof region) {
        if (region.State == MEM_COMMIT && region.Type == MEM_PRIVATE)
            total += region.RegionSize;
        const char* next = static_cast<const char*>(region.BaseAddress) + region.RegionSize;
        // Stops the walk if the next address wraps round, which would otherwise start it again
        // from the bottom.
        if (next <= address)
            break;
        address = next;
    }
    return total;
}

StreamTest::StreamTest() {
    tags.recordSize = kTrackTagInfoSize;
    std::strcpy(tags.title, "Title");
    std::strcpy(tags.album, "Album");
    std::strcpy(tags.artist, "Artist");
    std::strcpy(tags.genre, "Rock");
    output = folder.file("track.mp3");
}

void StreamTest::TearDown() {
    // Empty if set-up stopped before the double was loaded. The check runs before the base class
    // tears down what it calls into.
    if (fake.contractViolations) {
        EXPECT_EQ(0u, fake.contractViolations()) << "the plug-in broke the library's contract";
    }
    PlugInWithFakeTest::TearDown();
}

int32_t StreamTest::open(int32_t formatIndex, const std::string& path) {
    return api().initStream(path.c_str(), 0, formatIndex, settings.key(), &tags, &slot);
}

int32_t StreamTest::write(const std::vector<uint32_t>& frames) {
    return api().writeBuffer(&slot, static_cast<int32_t>(frames.size()), frames.data());
}

int32_t StreamTest::writeBlocks(const std::vector<uint32_t>& frames,
                                const std::vector<size_t>& sizes) {
    size_t position = 0;
    for (size_t i = 0; position < frames.size(); ++i) {
        // The list of sizes is repeated as needed, so it must be neither empty nor all zeros.
        size_t size = sizes[i % sizes.size()];
        if (size > frames.size() - position)
            size = frames.size() - position;
        const int32_t result =
            api().writeBuffer(&slot, static_cast<int32_t>(size), frames.data() + position);
        if (result != 0)
            return result;
        position += size;
    }
    return 0;
}

int32_t StreamTest::closeStream() {
    return api().closeStream(&slot);
}

std::vector<int16_t> StreamTest::encodedSamples(size_t encodeCall) const {
    const std::vector<FakeCall> all = calls();
    // The count goes down only at encode calls, because && skips the right side for other kinds.
    for (uint32_t i = 0; i < all.size(); ++i)
        if (all[i].kind == kFakeEncodeChunk && encodeCall-- == 0)
            return loggedSamples(fake, i);
    ADD_FAILURE() << "no such beEncodeChunk call";
    return {};
}
