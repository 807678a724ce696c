// Encoder benchmark: what the plug-in costs on top of BLADEENC.DLL, and how
// fast the pair is. Not a test; run by scripts/bench-encoder.
//
//   encode_bench abba [--minutes M] [--rounds R]
//       (a) through Vantrel.dll and (b) straight into BLADEENC.DLL, both
//       streams open at once, each 588-frame block fed to a then b, the next
//       to b then a, and so on: every call timed on its own.
//   encode_bench plugin IN.wav OUT.mp3
//       (a) once on a WAV file; prints the seconds from set-up to close.
//   encode_bench wav OUT.wav [--minutes M]
//       writes the benchmark's audio, for encoders outside this process.
#include "bench_audio.h"
#include "cd_audio.h"
#include "encode_paths.h"
#include "encoder/entry_points.h"
#include "support/plugin_under_test.h"
#include "support/scratch_folder.h"
#include "support/test_paths.h"

#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

double optionValue(int argc, char** argv, const char* name, double fallback) {
    for (int i = 0; i + 1 < argc; ++i) {
        if (std::strcmp(argv[i], name) == 0)
            return std::atof(argv[i + 1]);
    }
    return fallback;
}

// The plug-in with the real library, as a host sets it up, and a settings
// key of the benchmark's own (no values: joint stereo, no header flags).
class BenchPlugIn {
  public:
    bool open() {
        if (!plugIn_.loaded()) {
            std::fprintf(stderr, "encode_bench: %s\n", plugIn_.error().c_str());
            return false;
        }
        if (plugIn_.api().initPlugInDll() != 1) {
            std::fprintf(stderr, "encode_bench: the plug-in could not load BLADEENC.DLL\n");
            return false;
        }
        initialised_ = true;
        if (RegCreateKeyExA(HKEY_CURRENT_USER, kKeyPath, 0, nullptr, REG_OPTION_VOLATILE,
                            KEY_ALL_ACCESS, nullptr, &key_, nullptr) != ERROR_SUCCESS) {
            std::fprintf(stderr, "encode_bench: cannot create HKCU\\%s\n", kKeyPath);
            return false;
        }
        return true;
    }
    ~BenchPlugIn() {
        if (key_ != nullptr) {
            RegCloseKey(key_);
            RegDeleteKeyA(HKEY_CURRENT_USER, kKeyPath);
        }
        if (initialised_)
            plugIn_.api().closePlugInDll();
    }

    const PlugInExports& exports() const { return plugIn_.api(); }
    HKEY key() const { return key_; }

    // The BLADEENC.DLL that the plug-in loaded, for path (b).
    bool encoderEntryPoints(EncoderEntryPoints& encoder) const {
        const HMODULE module = GetModuleHandleA(kEncoderLibraryName);
        return module != nullptr && bindEncoderEntryPoints(module, encoder);
    }

  private:
    static constexpr const char* kKeyPath = "Software\\Vantrel\\EncoderBenchmark";
    PlugInUnderTest plugIn_{""}; // the real BLADEENC.DLL beside it in build\\bin
    bool initialised_ = false;
    HKEY key_ = nullptr;
};

// Both paths must have encoded the same: (a)'s file is (b)'s plus the tag.
bool sameAudio(const std::string& viaPlugIn, const std::string& straight) {
    const std::vector<uint8_t> a = readFileBytes(viaPlugIn);
    const std::vector<uint8_t> b = readFileBytes(straight);
    return a.size() == b.size() + 128 && std::equal(b.begin(), b.end(), a.begin());
}

// One round: both streams open at once, each block fed to both in turn (a b,
// then b a for the next block), so that both paths meet the same machine.
bool runRound(PlugInPath& a, StraightPath& b, const std::vector<uint32_t>& frames,
              const std::string& outputA, const std::string& outputB) {
    if (!a.open(outputA) || !b.open(outputB))
        return false;
    bool aFirst = true;
    for (size_t at = 0; at < frames.size(); at += kBenchBlockFrames) {
        const auto count =
            static_cast<int32_t>(std::min<size_t>(kBenchBlockFrames, frames.size() - at));
        EncodePath& first = aFirst ? static_cast<EncodePath&>(a) : b;
        EncodePath& second = aFirst ? static_cast<EncodePath&>(b) : a;
        if (!first.feed(&frames[at], count) || !second.feed(&frames[at], count))
            return false;
        aFirst = !aFirst;
    }
    return a.finish() && b.finish();
}

int runAbba(int argc, char** argv) {
    const double minutes = optionValue(argc, argv, "--minutes", 10.0);
    const int rounds = static_cast<int>(optionValue(argc, argv, "--rounds", 3));
    BenchPlugIn plugIn;
    EncoderEntryPoints encoder{};
    if (!plugIn.open() || !plugIn.encoderEntryPoints(encoder))
        return 1;
    const std::vector<uint32_t> frames = synthesiseBenchAudio(minutes);
    const double audioSeconds = static_cast<double>(frames.size()) / kCdSampleRate;
    const std::string outputA = testProgramFolder() + "encode_bench_a.mp3";
    const std::string outputB = testProgramFolder() + "encode_bench_b.mp3";

    // One short pass first, so that neither side pays for warming up.
    {
        const std::vector<uint32_t> warmUp(frames.begin(), frames.begin() + 10 * kCdSampleRate);
        PlugInPath a(plugIn.exports(), plugIn.key());
        StraightPath b(encoder);
        if (!runRound(a, b, warmUp, outputA, outputB))
            return 1;
    }

    std::printf("%.1f s of audio, %d round(s), blocks fed to a and b in turn\n", audioSeconds,
                rounds);
    double totalA = 0, totalB = 0;
    bool same = true;
    for (int round = 0; round < rounds; ++round) {
        PlugInPath a(plugIn.exports(), plugIn.key());
        StraightPath b(encoder);
        if (!runRound(a, b, frames, outputA, outputB))
            return 1;
        same = same && sameAudio(outputA, outputB);
        totalA += a.seconds();
        totalB += b.seconds();
        std::printf("  round %d: a %7.3f s, b %7.3f s, a/b %.4f\n", round + 1, a.seconds(),
                    b.seconds(), a.seconds() / b.seconds());
        std::fflush(stdout);
    }
    DeleteFileA(outputA.c_str());
    DeleteFileA(outputB.c_str());
    if (!same) {
        std::fprintf(stderr, "encode_bench: (a) and (b) produced different MP3 data\n");
        return 1;
    }
    std::printf("a (through Vantrel.dll) %.3f s a round, %.1fx real time\n", totalA / rounds,
                audioSeconds * rounds / totalA);
    std::printf("b (BLADEENC.DLL alone)  %.3f s a round, %.1fx real time\n", totalB / rounds,
                audioSeconds * rounds / totalB);
    std::printf("ratio a/b %.4f (target at most 1.02)\n", totalA / totalB);
    return 0;
}

int runPlugInOnce(const char* wavPath, const char* mp3Path) {
    const std::vector<uint32_t> frames = readWavFile(wavPath);
    if (frames.empty()) {
        std::fprintf(stderr, "encode_bench: cannot read %s\n", wavPath);
        return 1;
    }
    BenchPlugIn plugIn;
    if (!plugIn.open())
        return 1;
    PlugInPath path(plugIn.exports(), plugIn.key());
    const double seconds = encodeAlone(path, frames, mp3Path);
    if (seconds < 0)
        return 1;
    std::printf("setup-to-close-seconds %.4f\n", seconds);
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    if (argc >= 2 && std::strcmp(argv[1], "abba") == 0)
        return runAbba(argc, argv);
    if (argc >= 4 && std::strcmp(argv[1], "plugin") == 0)
        return runPlugInOnce(argv[2], argv[3]);
    if (argc >= 3 && std::strcmp(argv[1], "wav") == 0)
        return writeWavFile(argv[2], synthesiseBenchAudio(optionValue(argc, argv, "--minutes", 10)))
                   ? 0
                   : 1;
    std::fputs("usage: encode_bench abba [--minutes M] [--rounds R]\n"
               "       encode_bench plugin IN.wav OUT.mp3\n"
               "       encode_bench wav OUT.wav [--minutes M]\n",
               stderr);
    return 2;
}
