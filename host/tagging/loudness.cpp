/*
 * Measures PCM with libebur128 while counting its 400 ms blocks by loudness, and turns the results
 * into tag values or a line of text. LoudnessMeter::add does the counting, result copies the
 * counts out, and albumLufs gates the counts of several tracks together. loudnessLine and
 * readLoudnessLine must agree on their format, as one reads what the other wrote.
 */
#include "tagging/loudness.h"

#include <ebur128.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <sstream>

namespace {

constexpr unsigned kRate = 44100;
constexpr size_t kStepFrames = kRate / 10; // a gating block starts every 100 ms
constexpr size_t kBlockSteps = 4;          // and lasts 400 ms
constexpr double kReference = -18.0;       // ReplayGain 2.0's, in LUFS
constexpr double kAbsoluteGate = -70.0;    // LUFS
constexpr double kRelativeGate = -10.0;    // LU below the blocks' mean

// Loudness is averaged as energy, never in LUFS: equal blocks at -10 and -20 average to about
// -12.6, not -15. This and lufsOf undo each other, so the 0.691 must be the same in both.
double energyOf(double lufs) {
    return std::pow(10.0, (lufs + 0.691) / 10.0);
}

double lufsOf(double energy) {
    return 10.0 * std::log10(energy) - 0.691;
}

} // namespace

struct LoudnessMeter::State {
    // Null when ebur128_init failed; the meter's methods then do nothing or report silence.
    ebur128_state* meter = nullptr;
    size_t inStep = 0; // frames of the 100 ms step now being fed
    // Whole steps since the start, needed only to tell when the first block is full.
    size_t steps = 0;
    std::map<int, uint64_t> blocks;
};

LoudnessMeter::LoudnessMeter() : state_(new State) {
    state_->meter =
        ebur128_init(2, kRate, EBUR128_MODE_M | EBUR128_MODE_I | EBUR128_MODE_SAMPLE_PEAK);
}

LoudnessMeter::~LoudnessMeter() {
    if (state_->meter != nullptr)
        ebur128_destroy(&state_->meter);
}

bool LoudnessMeter::usable() const {
    return state_->meter != nullptr;
}

void LoudnessMeter::add(const uint32_t* frames, size_t count) {
    State& s = *state_;
    if (s.meter == nullptr)
        return;
    // A frame in memory is the left sample then the right (little-endian),
    // as libebur128 takes interleaved shorts.
    static_assert(sizeof(uint32_t) == 2 * sizeof(short));
    const auto* samples = reinterpret_cast<const short*>(frames);
    // Fed up to each 100 ms boundary, where the last 400 ms are one block
    // of libebur128's own gating: its loudness is kept for the album.
    while (count > 0) {
        // Calls need not match the steps, as inStep carries over. With 588 frames a call, a step
        // of 4410 ends in the middle of the eighth: 294 frames complete it and the other 294 begin
        // the next.
        const size_t take = std::min(count, kStepFrames - s.inStep);
        ebur128_add_frames_short(s.meter, samples, take);
        samples += 2 * take;
        count -= take;
        s.inStep += take;
        if (s.inStep < kStepFrames)
            continue;
        s.inStep = 0;
        // The first block needs four steps; after that each step completes one, overlapping the
        // last by 300 ms. Ten seconds are 100 steps and give 97 blocks.
        if (++s.steps < kBlockSteps)
            continue;
        double block = 0;
        // The gate also keeps the minus infinity of a silent block away from lround. A block of
        // -14.237 LUFS is counted under -1424.
        if (ebur128_loudness_last_block(s.meter, &block) == EBUR128_SUCCESS &&
            block > kAbsoluteGate)
            ++s.blocks[static_cast<int>(std::lround(block * 100))];
    }
}

TrackLoudness LoudnessMeter::result() const {
    TrackLoudness loudness;
    loudness.lufs = -std::numeric_limits<double>::infinity();
    // Without a meter the result looks like silence, for which gainText gives no gain.
    if (state_->meter == nullptr)
        return loudness;
    ebur128_loudness_global(state_->meter, &loudness.lufs);
    for (unsigned channel = 0; channel < 2; ++channel) {
        double peak = 0;
        if (ebur128_sample_peak(state_->meter, channel, &peak) == EBUR128_SUCCESS)
            loudness.peak = std::max(loudness.peak, peak);
    }
    loudness.blocks = state_->blocks;
    return loudness;
}

// Example: 100 blocks at -20 and 100 at -40 average to about -22.97, so the gate is -32.97; the
// quiet ones drop out and the album is at -20. Blocks are weighted by their number, so a longer
// track counts for more.
double albumLufs(const std::vector<const TrackLoudness*>& tracks) {
    // Above the absolute gate (as every kept block is): their mean sets the
    // relative gate; the blocks above both give the loudness.
    double sum = 0;
    uint64_t count = 0;
    for (const TrackLoudness* track : tracks)
        for (const auto& [centiLufs, blocks] : track->blocks) {
            sum += energyOf(centiLufs / 100.0) * static_cast<double>(blocks);
            count += blocks;
        }
    // With no blocks the mean would be zero divided by zero.
    if (count == 0)
        return -std::numeric_limits<double>::infinity();
    const double gate = lufsOf(sum / static_cast<double>(count)) + kRelativeGate;
    sum = 0;
    count = 0;
    for (const TrackLoudness* track : tracks)
        for (const auto& [centiLufs, blocks] : track->blocks)
            if (centiLufs / 100.0 > gate) {
                sum += energyOf(centiLufs / 100.0) * static_cast<double>(blocks);
                count += blocks;
            }
    return count == 0 ? -std::numeric_limits<double>::infinity()
                      : lufsOf(sum / static_cast<double>(count));
}

std::optional<std::string> gainText(double lufs) {
    if (!std::isfinite(lufs))
        return std::nullopt;
    char text[32];
    // The sign is written for positive gains too: -11.8 LUFS gives "-6.20 dB", -20 gives "+2.00
    // dB".
    std::snprintf(text, sizeof text, "%+.2f dB", kReference - lufs);
    return std::string(text);
}

std::string peakText(double peak) {
    char text[32];
    std::snprintf(text, sizeof text, "%.6f", peak);
    return text;
}

// Gives, for example, "-14.25 0.5 -1425:12 -1424:3": loudness, peak, then each bin with its number
// of blocks. 17 digits bring a double back exactly.
std::string loudnessLine(const TrackLoudness& loudness) {
    std::ostringstream line;
    line.precision(17);
    // A stream cannot read an infinity back as a number, so -1000 stands for it; readLoudnessLine
    // turns it back.
    line << (std::isfinite(loudness.lufs) ? loudness.lufs : -1000.0) << ' ' << loudness.peak;
    for (const auto& [centiLufs, blocks] : loudness.blocks)
        line << ' ' << centiLufs << ':' << blocks;
    return line.str();
}

// A line without pairs is valid, as silence has no blocks. After false, loudness may be partly
// filled and must not be used.
bool readLoudnessLine(const std::string& line, TrackLoudness& loudness) {
    std::istringstream in(line);
    if (!(in >> loudness.lufs >> loudness.peak))
        return false;
    if (loudness.lufs <= -1000.0)
        loudness.lufs = -std::numeric_limits<double>::infinity();
    loudness.blocks.clear();
    std::string pair;
    while (in >> pair) {
        const size_t colon = pair.find(':');
        if (colon == std::string::npos)
            return false;
        char* end = nullptr;
        // strtol stops at the colon; the check below is for characters left after the count.
        const long bin = std::strtol(pair.c_str(), &end, 10);
        const unsigned long long blocks = std::strtoull(pair.c_str() + colon + 1, &end, 10);
        if (*end != '\0')
            return false;
        loudness.blocks[static_cast<int>(bin)] += blocks;
    }
    return true;
}
