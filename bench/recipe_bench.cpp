// LAME build recipes side by side: one BLADEENC.DLL per recipe, all loaded in
// this process, all streams open at once and each 588-frame block fed to
// every library in turn (forwards for one block, backwards for the next: A B,
// B A, ... for two), every call timed on its own. Whole runs one after the
// other are no use for a few percent: LAME's speed moves by more than that
// with where its working memory falls on the heap. Not a test; run by
// scripts/bench-lame, which also judges the output.
//
//   recipe_bench IN.wav OUT_PREFIX ROUNDS LIBRARY.DLL...
//
// Prints "round R library I SECONDS" per round and library; the last round's
// MP3 data of library I is left in OUT_PREFIX.I.mp3.
#include "bench_audio.h"
#include "encode_paths.h"

#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace {

bool loadLibrary(const char* path, EncoderEntryPoints& encoder) {
    const HMODULE module = LoadLibraryA(path);
    if (module == nullptr) {
        std::fprintf(stderr, "recipe_bench: cannot load %s (error %lu)\n", path, GetLastError());
        return false;
    }
    if (bindEncoderEntryPoints(module, encoder))
        return true;
    std::fprintf(stderr, "recipe_bench: %s lacks an entry point\n", path);
    return false;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 5) {
        std::fputs("usage: recipe_bench IN.wav OUT_PREFIX ROUNDS LIBRARY.DLL...\n", stderr);
        return 2;
    }
    const std::vector<uint32_t> frames = readWavFile(argv[1]);
    if (frames.empty()) {
        std::fprintf(stderr, "recipe_bench: cannot read %s\n", argv[1]);
        return 1;
    }
    const std::string outputPrefix = argv[2];
    const int rounds = std::atoi(argv[3]);
    // Each library is loaded from its own path: the copies keep their own
    // LAME tables, so no recipe shares state with another.
    std::vector<EncoderEntryPoints> libraries(static_cast<size_t>(argc - 4));
    for (size_t i = 0; i < libraries.size(); ++i)
        if (!loadLibrary(argv[4 + i], libraries[i]))
            return 1;

    for (int round = 1; round <= rounds; ++round) {
        std::vector<std::unique_ptr<StraightPath>> paths;
        for (size_t i = 0; i < libraries.size(); ++i) {
            paths.push_back(std::make_unique<StraightPath>(libraries[i]));
            if (!paths.back()->open(outputPrefix + "." + std::to_string(i) + ".mp3"))
                return 1;
        }
        bool forwards = (round % 2) == 1;
        for (size_t at = 0; at < frames.size(); at += kBenchBlockFrames) {
            const auto count = static_cast<int32_t>(
                frames.size() - at < kBenchBlockFrames ? frames.size() - at : kBenchBlockFrames);
            for (size_t k = 0; k < paths.size(); ++k) {
                StraightPath& path = *paths[forwards ? k : paths.size() - 1 - k];
                if (!path.feed(&frames[at], count))
                    return 1;
            }
            forwards = !forwards;
        }
        for (size_t i = 0; i < paths.size(); ++i) {
            if (!paths[i]->finish())
                return 1;
            std::printf("round %d library %zu %.4f\n", round, i, paths[i]->seconds());
        }
        std::fflush(stdout);
    }
    return 0;
}
