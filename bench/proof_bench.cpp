// Proof benchmark: what a track's checksums (Copy CRCs, AccurateRip v1 and
// v2) add to its rip. Not a test; run by scripts/bench-proof.
//
//   proof_bench DISC.cue [--rounds R]
//
// Every track of the sheet, through the host's own code, five ways in turn:
//   rip     encodeToFile with the track's checksums, as rip makes it
//   plain   encodeToFile of the same job without them
//   sums    passPcm with the checksums and nothing after (verify's pass)
//   offsets the same pass keeping what v1 at other read offsets needs
//           (verify --accuraterip's), and after the round every track's v1
//           at every offset within 2939 frames worked out from it
//   read    passPcm with neither: the reading alone
// in an order that alternates from track to track (rip plain read sums
// offsets, then plain rip offsets sums read), so that both sides of each pair
// meet the machine alike. Each call is timed on its own, in wall time and in the process's CPU
// time. The checksums' cost is sums - read, put against plain's time: their
// work, whichever thread does it (the PCM pass reads and checksums on a
// thread of its own, beside the encode). Rip against plain shows the same on
// the whole, with LAME's own noise in it (several percent from call to call).
// Both encodes must give the same bytes.
#include "bench_clock.h"
#include "encode_paths.h"
#include "files/cue_input.h"
#include "proof/accuraterip_offsets.h"
#include "session/encode_job.h"
#include "session/pcm_pass.h"
#include "session/plugin_library.h"
#include "support/scratch_folder.h"
#include "support/scratch_registry_key.h"
#include "support/test_paths.h"

#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Wall and thread CPU seconds, summed over calls.
struct Cost {
    double wall = 0;
    double cpu = 0;
};

// The process's: the PCM pass reads and checksums on a thread of its own.
double cpuSeconds() {
    FILETIME created, ended, kernel, user;
    GetProcessTimes(GetCurrentProcess(), &created, &ended, &kernel, &user);
    const auto seconds = [](const FILETIME& time) {
        return static_cast<double>(uint64_t{time.dwHighDateTime} << 32 | time.dwLowDateTime) * 1e-7;
    };
    return seconds(kernel) + seconds(user);
}

template <typename Work> bool timed(Cost& cost, Work work) {
    const double wall = secondsNow(), cpu = cpuSeconds();
    const bool ok = work();
    cost.wall += secondsNow() - wall;
    cost.cpu += cpuSeconds() - cpu;
    return ok;
}

struct Disc {
    CueInput input;
    std::vector<std::vector<PcmSource>> tracks;
    uint64_t frames = 0;
};

bool openDisc(const std::string& cuePath, Disc& disc) {
    const Outcome opened = openCueInput(cuePath, disc.input);
    if (!opened.ok) {
        std::fprintf(stderr, "proof_bench: %s\n", opened.error.c_str());
        return false;
    }
    for (const PlannedTrack& planned : disc.input.plan.tracks) {
        disc.tracks.push_back(trackSources(disc.input, planned));
        disc.frames += planned.frameCount;
    }
    return true;
}

// The plug-in with our BLADEENC.DLL beside it, as the host program loads them.
bool startPlugIn(PlugInLibrary& plugIn) {
    SetDllDirectoryA(binFolder().c_str());
    Outcome started = plugIn.load(vantrelDllPath());
    if (started.ok)
        started = plugIn.initialise();
    if (!started.ok)
        std::fprintf(stderr, "proof_bench: %s\n", started.error.c_str());
    return started.ok;
}

struct Round {
    Cost rip, plain, sums, offsets, read;
};

// What a pass keeps.
enum class Kept { Nothing, Sums, OffsetWindows };

class TrackRuns {
  public:
    TrackRuns(const PlugInLibrary& plugIn, HKEY settings, const ScratchFolder& out)
        : plugIn_(plugIn), settings_(settings), out_(out) {}

    bool encode(const std::vector<PcmSource>& sources, DiscEdges edges, bool withSums, Cost& cost) {
        EncodeJob job;
        job.outputPath = out_.file(withSums ? "rip.mp3" : "plain.mp3");
        job.overwrite = true;
        job.formatIndex = kBenchFormatIndex;
        job.tags.recordSize = kTrackTagInfoSize;
        std::strcpy(job.tags.title, "Proof benchmark");
        job.sources = sources;
        if (withSums)
            job.checksumEdges = edges;
        EncodeOutcome outcome;
        timed(cost, [&] {
            outcome = encodeToFile(plugIn_.exports(), settings_, job, "");
            return outcome.result.ok;
        });
        if (!outcome.result.ok)
            std::fprintf(stderr, "proof_bench: %s\n", outcome.result.error.c_str());
        return outcome.result.ok;
    }

    static bool pass(const std::vector<PcmSource>& sources, DiscEdges edges, Kept kept, Cost& cost,
                     TrackChecksums* sums = nullptr) {
        TrackChecksummer checksummer(totalFrames(sources), edges, kept == Kept::OffsetWindows);
        ProgressBar progress("", totalFrames(sources));
        uint64_t done = 0;
        Outcome passed;
        if (timed(cost, [&] {
                passed = passPcm(sources, kept == Kept::Nothing ? nullptr : &checksummer, nullptr,
                                 progress, done);
                return passed.ok;
            })) {
            if (sums != nullptr)
                *sums = checksummer.result();
            return true;
        }
        std::fprintf(stderr, "proof_bench: %s\n", passed.error.c_str());
        return false;
    }

    bool sameFiles() const {
        return readFileBytes(out_.file("rip.mp3")) == readFileBytes(out_.file("plain.mp3"));
    }

  private:
    const PlugInLibrary& plugIn_;
    HKEY settings_;
    const ScratchFolder& out_;
};

// Every track's v1 at every offset, as verify works them out for tracks
// that match nowhere at offset 0 (here all of them).
bool shiftAll(const std::vector<TrackChecksums>& sums, Cost& cost) {
    std::vector<const TrackChecksums*> disc;
    for (const TrackChecksums& track : sums)
        disc.push_back(&track);
    return timed(cost, [&] {
        size_t known = 0;
        for (size_t t = 0; t < disc.size(); ++t)
            for (const std::optional<uint32_t>& v1 : shiftedAccurateRipV1(disc, t))
                known += v1 ? 1 : 0;
        return known == disc.size() * (2 * kMostAccurateRipOffset + 1);
    });
}

bool runRound(TrackRuns& runs, const Disc& disc, bool forwards, Round& round) {
    const size_t count = disc.tracks.size();
    std::vector<TrackChecksums> kept(count);
    for (size_t t = 0; t < count; ++t) {
        const DiscEdges edges{t == 0, t + 1 == count};
        const std::vector<PcmSource>& sources = disc.tracks[t];
        const bool ripFirst = forwards == (t % 2 == 0);
        const auto sums = [&] { return TrackRuns::pass(sources, edges, Kept::Sums, round.sums); };
        const auto offsets = [&] {
            return TrackRuns::pass(sources, edges, Kept::OffsetWindows, round.offsets, &kept[t]);
        };
        const auto read = [&] {
            return TrackRuns::pass(sources, edges, Kept::Nothing, round.read);
        };
        const bool ok = ripFirst ? runs.encode(sources, edges, true, round.rip) &&
                                       runs.encode(sources, edges, false, round.plain) && read() &&
                                       sums() && offsets()
                                 : runs.encode(sources, edges, false, round.plain) &&
                                       runs.encode(sources, edges, true, round.rip) && offsets() &&
                                       sums() && read();
        if (!ok)
            return false;
        if (!runs.sameFiles()) {
            std::fprintf(stderr,
                         "proof_bench: track %zu encoded with and without its checksums "
                         "differs\n",
                         t + 1);
            return false;
        }
    }
    if (!shiftAll(kept, round.offsets)) {
        std::fputs("proof_bench: a track's v1 not known at every offset\n", stderr);
        return false;
    }
    return true;
}

void printRound(const char* name, const Round& round) {
    const auto share = [](double sumsCost, double plain) { return 100.0 * sumsCost / plain; };
    std::printf("%-6s wall: rip %8.3f s, plain %8.3f s, rip/plain %.4f; sums %6.3f s, read "
                "%6.3f s, (sums - read)/plain %.2f %%\n",
                name, round.rip.wall, round.plain.wall, round.rip.wall / round.plain.wall,
                round.sums.wall, round.read.wall,
                share(round.sums.wall - round.read.wall, round.plain.wall));
    std::printf("%-6s CPU:  rip %8.3f s, plain %8.3f s, rip/plain %.4f; sums %6.3f s, read "
                "%6.3f s, (sums - read)/plain %.2f %%\n",
                "", round.rip.cpu, round.plain.cpu, round.rip.cpu / round.plain.cpu, round.sums.cpu,
                round.read.cpu, share(round.sums.cpu - round.read.cpu, round.plain.cpu));
    std::printf("%-6s verify's pass with offset windows: wall %6.3f s against %6.3f s, "
                "+%.2f %%; CPU %6.3f s against %6.3f s, +%.2f %%\n",
                "", round.offsets.wall, round.sums.wall,
                share(round.offsets.wall - round.sums.wall, round.sums.wall), round.offsets.cpu,
                round.sums.cpu, share(round.offsets.cpu - round.sums.cpu, round.sums.cpu));
    std::fflush(stdout);
}

void add(Cost& total, const Cost& part) {
    total.wall += part.wall;
    total.cpu += part.cpu;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 2 || (argc != 2 && (argc != 4 || std::strcmp(argv[2], "--rounds") != 0))) {
        std::fputs("usage: proof_bench DISC.cue [--rounds R]\n", stderr);
        return 2;
    }
    const int rounds = argc == 4 ? std::atoi(argv[3]) : 2;
    Disc disc;
    PlugInLibrary plugIn;
    if (!openDisc(argv[1], disc) || !startPlugIn(plugIn))
        return 1;
    ScratchRegistryKey settings; // no values: the plug-in's defaults
    ScratchFolder out;
    TrackRuns runs(plugIn, settings.key(), out);
    std::printf("%zu tracks, %.1f min, %d round(s)\n", disc.tracks.size(),
                static_cast<double>(disc.frames) / kCdSampleRate / 60, rounds);

    Round total;
    for (int r = 0; r < rounds; ++r) {
        Round round;
        if (!runRound(runs, disc, r % 2 == 0, round))
            return 1;
        char name[16];
        std::snprintf(name, sizeof name, "round %d", r + 1);
        printRound(name, round);
        add(total.rip, round.rip);
        add(total.plain, round.plain);
        add(total.sums, round.sums);
        add(total.offsets, round.offsets);
        add(total.read, round.read);
    }
    printRound("all", total);
    const double audio = static_cast<double>(disc.frames) * rounds / kCdSampleRate;
    std::printf("plain rip %.1fx real time; checksums alone %.0fx real time (wall)\n",
                audio / total.plain.wall, audio / (total.sums.wall - total.read.wall));
    std::puts("every track's MP3 the same with and without its checksums");
    return 0;
}
