// Loudness benchmark: what ReplayGain's measurement (LoudnessMeter, add and
// result) costs on one core, in times real time of the thread's CPU time.
// Not a test; run by scripts/bench-loudness.
//
//   loudness_bench [--rounds R] [--minutes M] [--lines] [WAV ...]
//
// Each WAV file (16-bit stereo at 44100 Hz), or M minutes of the synthesised
// stand-in when none is given, is fed a sector (588 frames) at a time, as a
// rip feeds it, R times over; their mean counts (Wine's thread times come in
// steps of 10 ms or so, too coarse for one round). Each file's line gives its
// values at full precision, so that two builds of the meter can be compared
// on the same audio, and the last line the album gated from all of them;
// --lines adds each file's measurement as a worker hands it on, blocks and
// all.
#include "bench_audio.h"
#include "tagging/loudness.h"

#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr size_t kSectorFrames = 588;
constexpr double kFramesPerSecond = 44100;

// Times real time; 0 where the clock saw no time pass (too short to time).
double speed(double audioSeconds, double cpuSeconds) {
    return cpuSeconds > 0 ? audioSeconds / cpuSeconds : 0;
}

double threadCpuSeconds() {
    FILETIME created, ended, kernel, user;
    GetThreadTimes(GetCurrentThread(), &created, &ended, &kernel, &user);
    const auto seconds = [](const FILETIME& time) {
        return static_cast<double>(uint64_t{time.dwHighDateTime} << 32 | time.dwLowDateTime) * 1e-7;
    };
    return seconds(kernel) + seconds(user);
}

TrackLoudness measure(const std::vector<uint32_t>& frames) {
    LoudnessMeter meter;
    for (size_t at = 0; at < frames.size(); at += kSectorFrames)
        meter.add(frames.data() + at, std::min(kSectorFrames, frames.size() - at));
    return meter.result();
}

struct Input {
    std::string name;
    std::vector<uint32_t> frames;
};

} // namespace

int main(int argc, char** argv) {
    int rounds = 20;
    bool lines = false;
    double minutes = 10;
    std::vector<Input> inputs;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--rounds") == 0 && i + 1 < argc) {
            rounds = std::max(1, std::atoi(argv[++i]));
        } else if (std::strcmp(argv[i], "--minutes") == 0 && i + 1 < argc) {
            minutes = std::atof(argv[++i]);
        } else if (std::strcmp(argv[i], "--lines") == 0) {
            lines = true;
        } else {
            Input input{argv[i], readWavFile(argv[i])};
            if (input.frames.empty()) {
                std::fprintf(stderr, "loudness_bench: %s is no 16-bit stereo WAV file\n", argv[i]);
                return 1;
            }
            inputs.push_back(std::move(input));
        }
    }
    if (inputs.empty())
        inputs.push_back({"synthesised", synthesiseBenchAudio(minutes)});
    if (!LoudnessMeter().usable()) {
        std::fprintf(stderr, "loudness_bench: no meter\n");
        return 1;
    }

    double audioSeconds = 0, cpuSeconds = 0;
    std::vector<TrackLoudness> tracks;
    for (const Input& input : inputs) {
        const double start = threadCpuSeconds();
        TrackLoudness loudness;
        for (int round = 0; round < rounds; ++round)
            loudness = measure(input.frames);
        const double cpu = (threadCpuSeconds() - start) / rounds;
        const double seconds = static_cast<double>(input.frames.size()) / kFramesPerSecond;
        audioSeconds += seconds;
        cpuSeconds += cpu;
        std::printf("%s: %.1f s of audio, %.4f s CPU, %.0fx real time; %.17g LUFS, peak %.17g, "
                    "%s, %zu block bins\n",
                    input.name.c_str(), seconds, cpu, speed(seconds, cpu), loudness.lufs,
                    loudness.peak, gainText(loudness.lufs).value_or("no gain").c_str(),
                    loudness.blocks.size());
        if (lines)
            std::printf("%s\n", loudnessLine(loudness).c_str());
        tracks.push_back(std::move(loudness));
    }
    std::vector<const TrackLoudness*> album;
    for (const TrackLoudness& track : tracks)
        album.push_back(&track);
    const double albumLoudness = albumLufs(album);
    std::printf("all: %.1f s of audio, %.4f s CPU, %.0fx real time; album %.17g LUFS, %s\n",
                audioSeconds, cpuSeconds, speed(audioSeconds, cpuSeconds), albumLoudness,
                gainText(albumLoudness).value_or("no gain").c_str());
    return 0;
}
