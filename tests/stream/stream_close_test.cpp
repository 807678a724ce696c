// MVR_CloseStream: the final chunk, the flush, the release, the ID3v1 tag and
// the result of every failure on the way, on real files and a full disk.
#include "stream/stream_fixture.h"
#include "support/oracle.h"
#include "support/test_signals.h"

#include <cstring>

namespace {

const std::vector<uint8_t> kFlush = {0xF1, 0xF2, 0xF3, 0xF4, 0xF5};

std::vector<uint8_t> tagOf(const std::vector<uint8_t>& file) {
    // A file shorter than a tag gives an empty vector, since end() - 128 would lie before its
    // start. Callers therefore check the size before they index the result.
    return file.size() < 128 ? std::vector<uint8_t>{}
                             : std::vector<uint8_t>(file.end() - 128, file.end());
}

// Frames with distinct samples; their echo is their own bytes.
std::vector<uint32_t> someFrames(size_t count) {
    // Multiplying by 0x00010001 puts the same number in both halves: the third frame is
    // 0x00030003. The frames stay distinct for up to 65535 of them.
    std::vector<uint32_t> frames;
    for (size_t i = 0; i < count; ++i)
        frames.push_back(0x00010001u * static_cast<uint32_t>(i + 1));
    return frames;
}

std::vector<uint8_t> joined(std::vector<uint8_t> a, const std::vector<uint8_t>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

class StreamClose : public StreamTest {
  protected:
    void SetUp() override {
        StreamTest::SetUp();
        // Tests that call fake.reset() and still expect these flush bytes set them again
        // afterwards.
        fake.setFlushOutput(kFlush.data(), static_cast<uint32_t>(kFlush.size()));
    }

    // The 128 tag bytes that a stream with these texts ends with.
    std::vector<uint8_t> tagFor(const char* title, const char* artist, const char* album,
                                const char* genreText, uint32_t recordSize = kTrackTagInfoSize) {
        // The record starts as zeros and each copy below stops one byte short of its field, so the
        // texts stay terminated even where strncpy cuts them.
        TrackTagInfo record{};
        record.recordSize = recordSize;
        std::strncpy(record.title, title, sizeof record.title - 1);
        std::strncpy(record.artist, artist, sizeof record.artist - 1);
        std::strncpy(record.album, album, sizeof record.album - 1);
        std::strncpy(record.genre, genreText, sizeof record.genre - 1);
        fake.reset();
        // The close runs only if set-up succeeded, because otherwise slot holds no stream from
        // this call.
        if (api().initStream(output.c_str(), 0, 16, settings.key(), &record, &slot) != 0 ||
            closeStream() != 0) {
            // A function that returns a value cannot use ASSERT, so the failure is recorded here
            // and the empty result tells the caller to stop.
            ADD_FAILURE() << "stream for genre \"" << genreText << "\" failed";
            return {};
        }
        return tagOf(outputBytes());
    }

    uint8_t genreByteFor(const char* genreText) {
        const std::vector<uint8_t> tag = tagFor("", "", "", genreText);
        // The genre is the last of the tag's 128 bytes. On an empty tag the 0 is only a filler, as
        // tagFor has already recorded the failure.
        return tag.empty() ? 0 : tag[127];
    }
};

TEST_F(StreamClose, RightAfterSetUpTheFileIsTheFlushAndTheTag) {
    ASSERT_EQ(0, open(16));
    // The number of calls logged so far, so that callKinds(first) shows only those the close
    // makes.
    const size_t first = calls().size();
    EXPECT_EQ(0, closeStream());
    EXPECT_EQ((std::vector<int32_t>{kFakeEncodeChunk, kFakeDeinitStream, kFakeCloseStream}),
              callKinds(first));
    // The final encode is made even when no sample is waiting, with a count of 0.
    EXPECT_EQ(0u, callsOf(kFakeEncodeChunk)[0].sampleCount);
    const std::vector<uint8_t> file = outputBytes();
    EXPECT_EQ(kFlush, withoutTag(file));
    EXPECT_EQ(0u, fake.openStreams());
}

TEST_F(StreamClose, TheFinalChunkIsWhateverTheIntakeLeft) {
    struct Case {
        const char* label;
        size_t frames;
        // 1000 frames are 2000 samples, less than one chunk of 2304, so all of them are left for
        // the close. 2304 frames are 4608 samples, exactly two chunks, and leave 0.
        uint32_t finalSamples;
    } cases[] = {{"a partial chunk", 1000, 2000}, {"ending on a boundary", 2304, 0}};
    for (const Case& test : cases) {
        SCOPED_TRACE(test.label);
        fake.reset();
        fake.setFlushOutput(kFlush.data(), static_cast<uint32_t>(kFlush.size()));
        ASSERT_EQ(0, open(16));
        const std::vector<uint32_t> frames = someFrames(test.frames);
        ASSERT_EQ(0, write(frames));
        EXPECT_EQ(0, closeStream());
        EXPECT_EQ(test.finalSamples, callsOf(kFakeEncodeChunk).back().sampleCount);
        EXPECT_EQ(joined(pcmBytes(frames), kFlush), withoutTag(outputBytes()));
    }
}

// The library's answers at close and what the file and the result show.
struct CloseFailure {
    const char* label;
    int32_t finalEncode;
    int32_t flush;
    int32_t release;
    int32_t expected;
    // A refused final chunk skips the flush, but the release is still called.
    bool flushCalled;
};

// Any nonzero answer becomes the same result 4, whatever its value and however many steps fail. In
// the last row the flush result stays unused because that call is not made.
const CloseFailure kCloseFailures[] = {
    {"everything succeeds", 0, 0, 0, 0, true},
    {"final chunk refused (1)", 1, 0, 0, 4, false},
    {"final chunk refused (-1)", -1, 0, 0, 4, false},
    {"flush refused", 0, 4, 0, 4, true},
    {"flush fails with 7", 0, 7, 0, 4, true},
    {"release refused", 0, 0, 3, 4, true},
    {"all three refused", 2, 2, 2, 4, false},
};

TEST_F(StreamClose, EachLibraryFailureGivesWriteErrorAndTheRestStillRuns) {
    const std::vector<uint32_t> remainder = someFrames(3);
    for (const CloseFailure& row : kCloseFailures) {
        SCOPED_TRACE(row.label);
        fake.reset();
        fake.setFlushOutput(kFlush.data(), static_cast<uint32_t>(kFlush.size()));
        ASSERT_EQ(0, open(16));
        ASSERT_EQ(0, write(remainder));
        const size_t first = calls().size();
        // Queued only after the write: the 3 frames do not fill a chunk, so the first encode call,
        // and with it this result, belongs to the close.
        fake.pushResult(kFakeEncodeChunk, row.finalEncode);
        fake.pushResult(kFakeDeinitStream, row.flush);
        fake.pushResult(kFakeCloseStream, row.release);

        EXPECT_EQ(row.expected, closeStream());

        const std::vector<int32_t> expectedKinds =
            row.flushCalled
                ? std::vector<int32_t>{kFakeEncodeChunk, kFakeDeinitStream, kFakeCloseStream}
                : std::vector<int32_t>{kFakeEncodeChunk, kFakeCloseStream};
        EXPECT_EQ(expectedKinds, callKinds(first));
        EXPECT_EQ(0u, fake.openStreams());
        // The expected bytes follow the steps that succeeded: 12 echoed bytes if the final chunk
        // was taken, then 5 flush bytes if the flush worked too. A refused release changes the
        // result but not the file.
        std::vector<uint8_t> mp3;
        if (row.finalEncode == 0)
            mp3 = pcmBytes(remainder);
        if (row.finalEncode == 0 && row.flush == 0)
            mp3 = joined(mp3, kFlush);
        const std::vector<uint8_t> file = outputBytes();
        EXPECT_EQ(mp3, withoutTag(file));
        // The size is asserted first so that the tag comparison below has 128 bytes to read. The
        // tag is there even when all three calls fail.
        ASSERT_EQ(mp3.size() + 128, file.size());
        EXPECT_EQ(0, std::memcmp(tagOf(file).data(), "TAG", 3)) << "no tag";
        EXPECT_FALSE(fileHeldOpen(output));
    }
}

// On a full disk, buffered writes succeed until the buffer has to go out.
struct FullDiskCase {
    const char* label;
    size_t remainderFrames; // echoed by the final encode
    uint32_t fixedOutput;   // 0: echo
    uint32_t flushBytes;
};

// The echo is 4 bytes a frame, so the first row writes 4400 bytes at once. The second writes 12
// and then 5000. In the third, 4000 bytes still fit the buffer but the 128 of the tag do not. The
// last has 12 + 5 + 128 = 145 bytes, which stay buffered until the file is closed.
const FullDiskCase kFullDiskCases[] = {
    {"the final chunk's output fails", 1100, 0, 5},
    {"the flush's output fails", 3, 0, 5000},
    {"the tag does not fit the buffer", 0, 4000, 0},
    // Nothing fails before the file is closed: only its last flush does.
    {"only closing the file fails", 3, 0, 5},
};

TEST_F(StreamClose, FullDiskGivesWriteErrorWhereverTheWriteFails) {
    for (const FullDiskCase& row : kFullDiskCases) {
        SCOPED_TRACE(row.label);
        fake.reset();
        const std::vector<uint8_t> flush(row.flushBytes, 0xAB);
        fake.setFlushOutput(flush.data(), row.flushBytes);
        // A chunk of 4 Mi samples is 8 MiB, so no write here fills it and the first encode is the
        // close's. Buffers of that size also stand out in the memory count if they are not freed.
        fake.setExactInitOutputs(4u << 20, 8u << 20);
        if (row.fixedOutput)
            fake.setEncodePolicy(kFakeFixedBytes, row.fixedOutput);
        const uint64_t before = committedPrivateBytes();
        ASSERT_EQ(0, open(16, kFullDisk));
        ASSERT_EQ(0, write(someFrames(row.remainderFrames)));
        const size_t first = calls().size();

        EXPECT_EQ(4, closeStream());

        EXPECT_EQ((std::vector<int32_t>{kFakeEncodeChunk, kFakeDeinitStream, kFakeCloseStream}),
                  callKinds(first));
        EXPECT_EQ(0u, fake.openStreams());
        const uint64_t after = committedPrivateBytes();
        // The limit of 1 MiB leaves room for small allocations, while a single buffer left behind
        // would exceed it by several times.
        EXPECT_LT(after, before + (1u << 20))
            << "committed memory grew by " << (after - before) << " bytes";
    }
}

TEST_F(StreamClose, TagTextsAreCutAtThirtyBytesAndCopiedUnchanged) {
    // Forty characters, so a cut after thirty ends at the capital J. The case with 30 bytes fills
    // the tag's field completely, with no room for a terminator.
    const std::string forty = "0123456789abcdefghijABCDEFGHIJklmnopqrst";
    struct Case {
        const char* label;
        std::string title, artist, album;
    } cases[] = {
        {"short texts", "ABC", "Artist", "Album"},
        {"a 40-character title", forty, "Zed", ""},
        {"all empty", "", "", ""},
        {"29 and 30 bytes", forty.substr(0, 29), forty.substr(0, 30), forty.substr(10, 30)},
        {"blanks and upper-half bytes", "  x  ", "M\xFCller", "\xE9t\xE9 "},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.label);
        const std::vector<uint8_t> tag =
            tagFor(test.title.c_str(), test.artist.c_str(), test.album.c_str(), "Rock");
        ASSERT_EQ(128u, tag.size());
        EXPECT_EQ(oracle::id3v1Tag(test.title, test.artist, test.album, 17), tag);
    }
}

TEST_F(StreamClose, EveryGenreIsFoundInItsOwnSpellingAndInUpperCase) {
    const std::vector<std::string> names = oracle::genreNames();
    ASSERT_EQ(126u, names.size());
    for (size_t index = 0; index < names.size(); ++index) {
        std::string upper = names[index];
        // Only a to z are changed, by hand, so the result does not depend on the locale and other
        // characters in a name stay as they are.
        for (char& c : upper)
            if (c >= 'a' && c <= 'z')
                c = static_cast<char>(c - 'a' + 'A');
        // A name's position in the list is its genre byte, so the order of the oracle's names
        // matters.
        EXPECT_EQ(index, genreByteFor(names[index].c_str())) << names[index];
        EXPECT_EQ(index, genreByteFor(upper.c_str())) << upper;
    }
}

TEST_F(StreamClose, GenreSpellingsAndNearMisses) {
    for (const oracle::GenreCase& test : oracle::kGenreCases)
        EXPECT_EQ(test.genreByte, genreByteFor(test.text)) << "\"" << test.text << "\"";
}

TEST_F(StreamClose, ARecordWithoutGenreFieldGives255) {
    // The genre text is in memory all the same, so the 255 shows that the record size alone
    // decides whether it is read.
    const std::vector<uint8_t> withoutField = tagFor("T", "A", "B", "Rock", 784);
    ASSERT_EQ(128u, withoutField.size());
    EXPECT_EQ(255, withoutField[127]);
    // Any other record size carries the genre.
    for (uint32_t size : {0u, 783u, 785u, 1044u}) {
        const std::vector<uint8_t> tag = tagFor("T", "A", "B", "Rock", size);
        ASSERT_EQ(128u, tag.size()) << "record size " << size;
        EXPECT_EQ(17, tag[127]) << "record size " << size;
    }
}

} // namespace
