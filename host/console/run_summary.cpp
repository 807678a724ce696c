/*
 * Words the closing line of a run from its counts and times, and measures wall time with the
 * performance counter.
 */
#include "console/run_summary.h"

#include "cd_audio.h"
#include "core/duration_text.h"

#include <windows.h>

#include <cstdio>

namespace {

std::string counted(size_t count, const char* one, const char* many) {
    return std::to_string(count) + " " + (count == 1 ? one : many);
}

int64_t counterNow() {
    LARGE_INTEGER now;
    QueryPerformanceCounter(&now);
    return now.QuadPart;
}

} // namespace

std::string runSummaryText(const RunSummary& summary) {
    std::string text = summary.discsNotFinished > 0 ? "Stopped: " : "Done: ";
    text += counted(summary.discsDone, "disc", "discs") + " ripped, " +
            std::to_string(summary.discsUpToDate) + " up to date, " +
            std::to_string(summary.discsFailed) + " failed";
    if (summary.discsNotFinished > 0)
        text += ", " + std::to_string(summary.discsNotFinished) + " not finished";
    // Frames become seconds of audio at the CD rate of 44100 a second: 2646000 frames are 60 s,
    // and made in 2.0 s they give "30.0x real time".
    const double audioSeconds = static_cast<double>(summary.frames) / kCdSampleRate;
    char figures[96];
    // A run time of 0 shows as 0.0x instead of dividing by zero.
    std::snprintf(figures, sizeof figures, " of audio in %.1f s, %.1fx real time", summary.seconds,
                  summary.seconds > 0 ? audioSeconds / summary.seconds : 0.0);
    return text + "; " + counted(summary.tracks, "track", "tracks") + ", " +
           formatDuration(summary.frames) + figures;
}

WallClock::WallClock() : start_(counterNow()) {}

double WallClock::seconds() const {
    // Counter ticks mean nothing without this frequency. It is fixed while the system runs, so
    // asking at each call gives consistent times.
    LARGE_INTEGER frequency;
    QueryPerformanceFrequency(&frequency);
    return static_cast<double>(counterNow() - start_) / static_cast<double>(frequency.QuadPart);
}
