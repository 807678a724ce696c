// libebur128 as the host links it, whose stereo streams take a path of their
// own (SSE2, both channels at once): each 400 ms block and each channel's
// peak of a stereo stream against the library's one-channel path, each
// channel measured as a mono stream; each block's loudness as read after the
// frames that completed it against the momentary loudness it stands for.
#include <ebur128.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

namespace {

constexpr unsigned kRate = 44100;
constexpr size_t kStep = kRate / 10; // a block ends every 100 ms
constexpr double kPi = 3.14159265358979323846;

struct Meter {
    explicit Meter(unsigned channels)
        : state(ebur128_init(channels, kRate, EBUR128_MODE_I | EBUR128_MODE_SAMPLE_PEAK)) {}
    ~Meter() { ebur128_destroy(&state); }
    Meter(const Meter&) = delete;
    Meter& operator=(const Meter&) = delete;
    ebur128_state* state;
};

double energyOf(double lufs) {
    return std::pow(10.0, (lufs + 0.691) / 10.0);
}

// Channels unlike each other, so that a mix-up between them shows: a loud
// low tone over noise on the left; on the right a quiet high one, silent
// for a second, then with a peak of its own.
std::vector<short> twoChannels(size_t frames) {
    std::vector<short> samples(2 * frames);
    uint32_t noise = 12345;
    for (size_t i = 0; i < frames; ++i) {
        const double t = static_cast<double>(i) / kRate;
        noise = noise * 1664525u + 1013904223u;
        const double hiss = static_cast<double>(noise >> 16) / 65536.0 - 0.5;
        samples[2 * i] =
            static_cast<short>(std::lround(9000 * std::sin(2 * kPi * 55 * t) + 3000 * hiss));
        const bool silent = t >= 1.0 && t < 2.0;
        const double right = i == 3 * kRate ? -31000 : 700 * std::sin(2 * kPi * 5000 * t);
        samples[2 * i + 1] = silent ? 0 : static_cast<short>(std::lround(right));
    }
    return samples;
}

TEST(Ebur128Stereo, AgreesWithEachChannelMeasuredAlone) {
    const size_t frames = 5 * kRate;
    const std::vector<short> stereo = twoChannels(frames);
    std::vector<short> left(frames), right(frames);
    for (size_t i = 0; i < frames; ++i) {
        left[i] = stereo[2 * i];
        right[i] = stereo[2 * i + 1];
    }
    Meter both(2), leftAlone(1), rightAlone(1);
    ASSERT_TRUE(both.state && leftAlone.state && rightAlone.state);

    // Uneven pieces, each ending at the next 100 ms at the latest, so that
    // the filter's state is carried across calls of every length.
    const size_t pieces[] = {588, 1, 2000, 4410, 37};
    size_t at = 0, inStep = 0, blocks = 0;
    for (size_t n = 0; at < frames; ++n) {
        const size_t take = std::min({pieces[n % 5], kStep - inStep, frames - at});
        ebur128_add_frames_short(both.state, stereo.data() + 2 * at, take);
        ebur128_add_frames_short(leftAlone.state, left.data() + at, take);
        ebur128_add_frames_short(rightAlone.state, right.data() + at, take);
        at += take;
        inStep = (inStep + take) % kStep;
        if (inStep != 0 || at < 4 * kStep)
            continue;
        ++blocks;
        double block = 0, momentary = 0, l = 0, r = 0;
        ASSERT_EQ(EBUR128_SUCCESS, ebur128_loudness_last_block(both.state, &block));
        ASSERT_EQ(EBUR128_SUCCESS, ebur128_loudness_momentary(both.state, &momentary));
        // Its steps summed one at a time, the momentary loudness all at once.
        EXPECT_NEAR(momentary, block, 1e-12) << "at frame " << at;
        ebur128_loudness_momentary(leftAlone.state, &l);
        ebur128_loudness_momentary(rightAlone.state, &r);
        // Rounded otherwise (the feedback summed in another order, the
        // squares in several running sums): about 1e-11 apart for the low
        // tone, whose filter state is far larger than its output.
        const double alone = energyOf(l) + energyOf(r);
        EXPECT_NEAR(alone, energyOf(block), alone * 1e-10) << "at frame " << at;
    }
    EXPECT_EQ(47u, blocks);

    for (unsigned channel = 0; channel < 2; ++channel) {
        double peak = 0, alone = 0;
        ebur128_sample_peak(both.state, channel, &peak);
        ebur128_sample_peak(channel == 0 ? leftAlone.state : rightAlone.state, 0, &alone);
        EXPECT_EQ(alone, peak) << "channel " << channel;
    }
    double peak = 0;
    ebur128_sample_peak(both.state, 1, &peak);
    EXPECT_EQ(31000.0 / 32768, peak);
}

TEST(Ebur128Stereo, HasNoBlockBeforeTheFirst400ms) {
    Meter meter(2);
    const std::vector<short> samples = twoChannels(4 * kStep - 1);
    ebur128_add_frames_short(meter.state, samples.data(), 4 * kStep - 1);
    double block = 0;
    ASSERT_EQ(EBUR128_SUCCESS, ebur128_loudness_last_block(meter.state, &block));
    EXPECT_EQ(-HUGE_VAL, block);
}

} // namespace
