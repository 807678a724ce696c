// Sample intake through MVR_WriteBuffer: chunking, the sample layouts, the
// encoder's and the file's failures, and output that does not depend on how
// the host cuts its blocks.
#include "stream/stream_fixture.h"

#include "support/message_box_expectation.h"
#include "support/oracle.h"
#include "support/test_signals.h"

#include "cd_audio.h"

#include <cmath>
#include <cstring>

namespace {

// Frames whose samples tell their position: left 2i+1, right -(2i+2).
std::vector<uint32_t> numberedFrames(size_t count, int first = 0) {
    std::vector<uint32_t> frames;
    for (size_t i = 0; i < count; ++i) {
        // Passing the number of frames already sent as first lets a later block carry on the
        // numbering: frame 100 is left 201, right -202. Both values fit 16 bits up to n = 16383,
        // which gives 32767 and -32768.
        const int n = first + static_cast<int>(i);
        frames.push_back(
            stereoFrame(static_cast<int16_t>(2 * n + 1), static_cast<int16_t>(-(2 * n + 2))));
    }
    return frames;
}

// Splits each frame into left, then right, the order in which a stereo chunk reaches the encoder.
// Expected chunks are built with this, so a swap of the channels in the intake shows as a
// mismatch.
std::vector<int16_t> interleaved(const std::vector<uint32_t>& frames) {
    std::vector<int16_t> samples;
    for (uint32_t frame : frames) {
        samples.push_back(static_cast<int16_t>(frame & 0xFFFF));
        samples.push_back(static_cast<int16_t>(frame >> 16));
    }
    return samples;
}

using SampleIntake = StreamTest;

// Blocks of frames and the beEncodeChunk calls seen after each of them, for a
// stereo chunk of 4 frames (8 samples).
struct ChunkingCase {
    const char* label;
    std::vector<size_t> blocks;
    // Running totals since the stream was opened, not calls per block; there must be one entry for
    // each entry of blocks.
    std::vector<size_t> encodesAfterBlock;
};

TEST_F(SampleIntake, ChunksAreEncodedInTheCallInWhichTheyFill) {
    // In the second row the fourth frame fills the first chunk. The sixth block brings the total
    // to 7 frames, still one chunk, and the seventh makes it 8, so the count goes to 2. In the
    // third row 14 frames give three chunks and leave 2 frames for the close.
    const ChunkingCase cases[] = {
        {"block ending on the boundary", {4}, {1}},
        {"many small blocks", {1, 1, 1, 1, 1, 2, 1}, {0, 0, 0, 1, 1, 1, 2}},
        {"several chunks and a remainder", {14}, {3}},
        {"remainder then the rest", {3, 3, 3, 3}, {0, 1, 2, 3}},
    };
    for (const ChunkingCase& test : cases) {
        fake.reset();
        // The sizes must be set before the stream is opened, because set-up is where the plug-in
        // learns them. 8 samples are 4 stereo frames, and their echo takes 16 bytes.
        fake.setInitOutputs(8, 16);
        ASSERT_EQ(0, open(16)) << test.label;
        size_t delivered = 0;
        for (size_t i = 0; i < test.blocks.size(); ++i) {
            // Numbering from delivered makes the blocks one unbroken sequence, so the whole input
            // can be rebuilt below as numberedFrames(delivered), however it was cut.
            EXPECT_EQ(0, write(numberedFrames(test.blocks[i], static_cast<int>(delivered))))
                << test.label << ", block " << i;
            delivered += test.blocks[i];
            EXPECT_EQ(test.encodesAfterBlock[i], callsOf(kFakeEncodeChunk).size())
                << test.label << ", after block " << i;
        }
        // Each chunk holds the next four frames in order.
        const size_t chunks = callsOf(kFakeEncodeChunk).size();
        // The sequence includes frames that are still waiting in the buffer. The loop below
        // therefore compares only the chunks encoded so far, chunk c being samples 8c to 8c + 7.
        const std::vector<int16_t> expected = interleaved(numberedFrames(delivered));
        for (size_t c = 0; c < chunks; ++c) {
            EXPECT_EQ(std::vector<int16_t>(expected.begin() + 8 * c, expected.begin() + 8 * c + 8),
                      encodedSamples(c))
                << test.label << ", chunk " << c;
        }
        ASSERT_EQ(0, closeStream()) << test.label;
        // The remainder is the close's final chunk, and the file holds every
        // chunk's output in order before the tag.
        const std::vector<FakeCall> encodes = callsOf(kFakeEncodeChunk);
        // chunks was counted before the close, so it leaves out the close's own call. With 14
        // frames this is 2 * (14 - 12) = 4 samples; with 4 frames it is 0, and the final call is
        // still made.
        EXPECT_EQ(2 * (delivered - 4 * chunks), encodes.back().sampleCount) << test.label;
        EXPECT_EQ(pcmBytes(expected), withoutTag(outputBytes())) << test.label;
    }
}

TEST_F(SampleIntake, StereoKeepsTheLowHalfFirst) {
    // A chunk of 4 samples is 2 stereo frames, so the single write below fills it and its samples
    // can be checked before the close.
    fake.setInitOutputs(4, 8);
    ASSERT_EQ(0, open(0));
    // The first frame's low half 0x8000 is left, -32768, and its high half 0x7FFF is right, 32767.
    // In the file each sample has its low byte first, hence 00 80 FF 7F.
    const uint32_t frames[] = {0x7FFF8000u, 0x00010002u};
    ASSERT_EQ(0, api().writeBuffer(&slot, 2, frames));
    EXPECT_EQ((std::vector<int16_t>{-32768, 32767, 2, 1}), encodedSamples(0));
    EXPECT_EQ(0, closeStream());
    EXPECT_EQ((std::vector<uint8_t>{0x00, 0x80, 0xFF, 0x7F, 0x02, 0x00, 0x01, 0x00}),
              withoutTag(outputBytes()));
}

TEST_F(SampleIntake, MonoMixesByTheFlooredHalfSum) {
    // Each row is left, right, expected mix. For -3 and -4 the sum is -7 and its half rounds down
    // to -4, where integer division would give -3. The rows with both channels at an extreme have
    // sums that do not fit 16 bits.
    const int pairs[][3] = {{-32768, -32767, -32768},
                            {-32768, -32768, -32768},
                            {32767, 32767, 32767},
                            {32767, -32768, -1},
                            {-1, 0, -1},
                            {1, 0, 0},
                            {3, 4, 3},
                            {-3, -4, -4}};
    // In a mono chunk a frame is one sample, so the eight pairs fill exactly one chunk of 8 and
    // are encoded within the write.
    fake.setInitOutputs(8, 16);
    ASSERT_EQ(0, open(17));
    std::vector<uint32_t> frames;
    std::vector<int16_t> expected;
    for (const auto& pair : pairs) {
        frames.push_back(stereoFrame(static_cast<int16_t>(pair[0]), static_cast<int16_t>(pair[1])));
        expected.push_back(static_cast<int16_t>(pair[2]));
    }
    ASSERT_EQ(0, write(frames));
    EXPECT_EQ(expected, encodedSamples(0));
    EXPECT_EQ(0, closeStream());
}

TEST_F(SampleIntake, MonoMixHoldsForASweepOfEveryLeftValue) {
    // Every left value against rights that cover the extremes, both signs and
    // odd and even sums; blocks of odd sizes so that runs start and end
    // anywhere in the buffer.
    const int rights[] = {-32768, -32767, -32766, -12345, -2, -1, 0, 1, 2, 3, 9999, 32766, 32767};
    // One mono sample for each of the 65536 left values, so each right value fills exactly one
    // chunk. That is why the encode count must rise by one per round and why index i in a chunk
    // stands for left value i - 32768.
    constexpr uint32_t kChunk = 65536;
    fake.setInitOutputs(kChunk, 2 * kChunk);
    // Only the samples handed to the encoder matter here, so the double returns no output and the
    // file does not grow with the sweep.
    fake.setEncodePolicy(kFakeNoOutput, 0);
    ASSERT_EQ(0, open(27));
    size_t encodes = 0;
    for (int right : rights) {
        std::vector<uint32_t> frames;
        std::vector<int16_t> expected;
        // The counter is an int because a 16-bit one could not pass 32767 and the loop would not
        // end.
        for (int left = -32768; left <= 32767; ++left) {
            frames.push_back(stereoFrame(static_cast<int16_t>(left), static_cast<int16_t>(right)));
            expected.push_back(oracle::monoMix(left, right));
        }
        ASSERT_EQ(0, writeBlocks(frames, {1, 7, kFramesPerSector, 13, 4099, 3}));
        ASSERT_EQ(encodes + 1, callsOf(kFakeEncodeChunk).size());
        const std::vector<int16_t> mixed = encodedSamples(encodes++);
        ASSERT_EQ(expected.size(), mixed.size());
        // Compared one by one so that the first wrong mix stops the test and names its two inputs,
        // instead of printing two vectors of 65536 values.
        for (size_t i = 0; i < expected.size(); ++i)
            ASSERT_EQ(expected[i], mixed[i])
                << "left " << static_cast<int>(i) - 32768 << ", right " << right;
    }
    EXPECT_EQ(0, closeStream());
}

TEST_F(SampleIntake, EmptyAndNegativeBlocksDoNothing) {
    MessageBoxCatcher catcher;
    fake.setInitOutputs(8, 16);
    ASSERT_EQ(0, open(16));
    // The failure leaves a full chunk waiting, which the next real block would retry. Without it,
    // an empty block that wrongly went on to encode would have nothing to encode and would go
    // unnoticed.
    fake.pushResult(kFakeEncodeChunk, 3);
    ASSERT_EQ(4, write(numberedFrames(4))) << "a failed chunk stays pending";
    const uint32_t encodesBefore = static_cast<uint32_t>(callsOf(kFakeEncodeChunk).size());
    const uint32_t frames[4] = {};
    // A negative count taken as unsigned would read far past the four frames. INT32_MIN is
    // included because it cannot be negated in 32 bits.
    for (int32_t count : {0, -1, -static_cast<int32_t>(kFramesPerSector), INT32_MIN})
        EXPECT_EQ(0, api().writeBuffer(&slot, count, frames)) << "frame count " << count;
    EXPECT_EQ(encodesBefore, callsOf(kFakeEncodeChunk).size())
        << "an empty block encoded the pending chunk";
    // The one box belongs to the failed write above; the empty and negative blocks must add none.
    EXPECT_EQ(1u, catcher.boxes().size());
    EXPECT_EQ(0, closeStream());
}

TEST_F(SampleIntake, EncoderFailuresShowTheirMessageAndKeepTheChunkPending) {
    for (const int32_t result : {1, 2, 3, 4, 5, -1, INT32_MIN}) {
        SCOPED_TRACE("result " + std::to_string(result));
        // Created anew for each result, so the box count below covers this round only.
        MessageBoxCatcher catcher;
        fake.reset();
        fake.setInitOutputs(8, 16);
        ASSERT_EQ(0, open(16));
        // Two results are queued because two writes are to fail: the first when the chunk fills,
        // the second when it is retried. The third attempt finds the queue empty and succeeds.
        fake.pushResult(kFakeEncodeChunk, result);
        fake.pushResult(kFakeEncodeChunk, result);
        // The chunk fills with frame 4; frames 5 and 6 of this block are not taken.
        EXPECT_EQ(4, write(numberedFrames(6)));
        // The retry fails again, before any frame of this block is taken.
        EXPECT_EQ(4, write(numberedFrames(2, 100)));
        ASSERT_EQ(2u, catcher.boxes().size());
        for (const CaughtMessageBox& box : catcher.boxes())
            EXPECT_TRUE(isPlugInMessage(box, oracle::encoderFailureText(result)));
        // The third attempt succeeds with the same chunk, then the block goes
        // on from its own first frame.
        EXPECT_EQ(0, write(numberedFrames(5, 200)));
        const std::vector<int16_t> firstChunk = interleaved(numberedFrames(4));
        ASSERT_EQ(4u, callsOf(kFakeEncodeChunk).size());
        for (size_t attempt = 0; attempt < 3; ++attempt)
            EXPECT_EQ(firstChunk, encodedSamples(attempt)) << "attempt " << attempt;
        EXPECT_EQ(interleaved(numberedFrames(4, 200)), encodedSamples(3));
        EXPECT_EQ(0, closeStream());
        // The file must hold frames 0 to 3 once, then 200 to 204. Frames 4 and 5 of the first
        // block and 100 and 101 of the second came with a failing call, were not taken and must
        // not appear.
        std::vector<int16_t> written = firstChunk;
        const std::vector<int16_t> rest = interleaved(numberedFrames(5, 200));
        written.insert(written.end(), rest.begin(), rest.end());
        EXPECT_EQ(pcmBytes(written), withoutTag(outputBytes()));
        EXPECT_EQ(2u, callsOf(kFakeEncodeChunk).back().sampleCount)
            << "the close's final chunk is frame 204";
    }
}

TEST_F(SampleIntake, AFailedChunkIsTheClosesFinalChunk) {
    MessageBoxCatcher catcher;
    fake.setInitOutputs(8, 16);
    ASSERT_EQ(0, open(16));
    fake.pushResult(kFakeEncodeChunk, 2);
    ASSERT_EQ(4, write(numberedFrames(4)));
    EXPECT_EQ(0, closeStream());
    const std::vector<FakeCall> encodes = callsOf(kFakeEncodeChunk);
    // The close makes the second attempt itself. It passes the whole pending chunk of 8 samples as
    // the final one, and since that attempt succeeds the close returns 0.
    ASSERT_EQ(2u, encodes.size());
    EXPECT_EQ(8u, encodes[1].sampleCount);
    EXPECT_EQ(interleaved(numberedFrames(4)), encodedSamples(1));
    EXPECT_EQ(1u, catcher.boxes().size()) << "the close shows no message";
}

TEST_F(SampleIntake, EmptyEncoderOutputWritesNothingAndEmptiesTheBuffer) {
    fake.setInitOutputs(8, 16);
    fake.setEncodePolicy(kFakeNoOutput, 0);
    ASSERT_EQ(0, open(16));
    ASSERT_EQ(0, write(numberedFrames(9)));
    EXPECT_EQ(2u, callsOf(kFakeEncodeChunk).size());
    // If a chunk without output were left in the buffer, this second call would carry frames 0 to
    // 3 again instead of 4 to 7.
    EXPECT_EQ(interleaved(numberedFrames(4, 4)), encodedSamples(1));
    EXPECT_EQ(0, closeStream());
    EXPECT_EQ(128u, outputBytes().size()) << "only the tag";
}

TEST_F(SampleIntake, AFailedWriteShowsNoMessageAndEncodesTheChunkAgain) {
    // A chunk's output larger than the file's buffer fails at once on a full disk.
    MessageBoxCatcher catcher;
    ASSERT_EQ(0, open(16, kFullDisk));
    // The double's own sizes apply here: 1152 frames are one stereo chunk of 2304 samples, and
    // their echo is 4608 bytes.
    const std::vector<uint32_t> chunk = numberedFrames(1152);
    EXPECT_EQ(4, write(chunk));
    // The pending chunk is encoded and written again first and fails again, so none of these ten
    // frames is taken. The close below meets the same full disk and also returns 4.
    EXPECT_EQ(4, write(numberedFrames(10, 5000)));
    EXPECT_TRUE(catcher.boxes().empty()) << "a write failure showed a message";
    const std::vector<FakeCall> encodes = callsOf(kFakeEncodeChunk);
    ASSERT_EQ(2u, encodes.size());
    EXPECT_EQ(2304u, encodes[1].sampleCount);
    EXPECT_EQ(interleaved(chunk), encodedSamples(1)) << "the retry is not the same chunk";
    EXPECT_EQ(4, closeStream());
}

TEST_F(SampleIntake, OutputDoesNotDependOnBlockSizes) {
    // writeBlocks repeats a list until the frames run out and shortens the last block, so {100000}
    // passes all 10000 frames in one call.
    const std::vector<std::vector<size_t>> cuts = {
        {1}, {kFramesPerSector}, {7, 13, 1, 1000}, {100000}};
    const uint8_t flush[] = {0xF1, 0xF2, 0xF3};
    std::vector<uint32_t> frames;
    uint32_t noise = 12345;
    for (int i = 0; i < 10000; ++i) {
        // The seed is fixed and unsigned overflow wraps, so the frames are the same on each run
        // and for each way of cutting.
        noise = noise * 1103515245u + 12345u;
        frames.push_back(noise);
    }
    for (int32_t format : {16, 17}) {
        std::vector<uint8_t> first;
        for (const std::vector<size_t>& sizes : cuts) {
            fake.reset();
            fake.setFlushOutput(flush, sizeof flush);
            ASSERT_EQ(0, open(format));
            ASSERT_EQ(0, writeBlocks(frames, sizes)) << "format " << format;
            ASSERT_EQ(0, closeStream()) << "format " << format;
            const std::vector<uint8_t> bytes = outputBytes();
            // The first way of cutting supplies the reference bytes for this format, and the later
            // ones are compared with it.
            if (first.empty())
                first = bytes;
            EXPECT_EQ(first, bytes) << "format " << format << ", first block of " << sizes[0];
        }
        // Everything went through: all samples, then the flush and the tag.
        const size_t sampleBytes = frames.size() * (format % 2 ? 2 : 4);
        EXPECT_EQ(sampleBytes + sizeof flush + 128, first.size()) << "format " << format;
    }
}

TEST_F(SampleIntake, StreamsOpenAtOnceKeepTheirOwnSamplesAndFiles) {
    fake.setInitOutputs(8, 16);
    const std::string otherOutput = folder.file("other.mp3");
    StreamHandle other = nullptr;
    ASSERT_EQ(0, open(16));
    ASSERT_EQ(0, api().initStream(otherOutput.c_str(), 0, 17, settings.key(), &tags, &other));
    ASSERT_NE(slot, other);
    // Six frames fill one stereo chunk of 8 samples and leave 2 frames over, while in the mono
    // stream they do not fill a chunk. Both streams therefore hold unencoded samples at the same
    // time, which shared buffers would mix up.
    const std::vector<uint32_t> first = numberedFrames(6);
    const std::vector<uint32_t> second = numberedFrames(6, 50);
    ASSERT_EQ(0, write(first));
    ASSERT_EQ(0, api().writeBuffer(&other, static_cast<int32_t>(second.size()), second.data()));
    // The second stream is closed first, while the other still has frames waiting. That close must
    // release only its own stream, or the one after it would fail or lose samples.
    EXPECT_EQ(0, api().closeStream(&other));
    EXPECT_EQ(0, closeStream());
    EXPECT_EQ(pcmBytes(interleaved(first)), withoutTag(outputBytes()));
    std::vector<int16_t> mixed;
    for (uint32_t frame : second)
        mixed.push_back(oracle::monoMix(static_cast<int16_t>(frame & 0xFFFF),
                                        static_cast<int16_t>(frame >> 16)));
    EXPECT_EQ(pcmBytes(mixed), withoutTag(readFileBytes(otherOutput)));
    EXPECT_EQ(0u, fake.openStreams());
}

} // namespace
