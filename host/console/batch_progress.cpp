/*
 * Draws a status line over itself with carriage returns, sent through printTo, with the speed
 * averaged since construction. The width on screen is state shared by update() and clear(): the
 * first pads a shorter line up to it, the second blanks that many columns and sets it to zero. The
 * destructor clears too, so no half-old line stays behind.
 */
#include "console/batch_progress.h"

#include "console/console_messages.h"
#include "cd_audio.h"

#include <windows.h>

#include <cstdio>
#include <io.h>

namespace {

constexpr double kRedrawSeconds = 0.25;

double secondsNow() {
    LARGE_INTEGER now, frequency;
    QueryPerformanceCounter(&now);
    QueryPerformanceFrequency(&frequency);
    return static_cast<double>(now.QuadPart) / static_cast<double>(frequency.QuadPart);
}

} // namespace

std::string formatClock(double seconds) {
    // Rounded to the nearest second before it is split up, so 3599.6 becomes 3600 and prints as
    // 1:00:00, not as 59:60; a negative time counts as 0.
    const auto whole = static_cast<unsigned long>(seconds < 0 ? 0 : seconds + 0.5);
    char text[32];
    if (whole >= 3600)
        std::snprintf(text, sizeof text, "%lu:%02lu:%02lu", whole / 3600, whole / 60 % 60,
                      whole % 60);
    else
        std::snprintf(text, sizeof text, "%lu:%02lu", whole / 60, whole % 60);
    return text;
}

BatchProgress::BatchProgress(std::string noun, size_t files, uint64_t totalFrames)
    : noun_(std::move(noun)), files_(files), totalFrames_(totalFrames),
      shown_(_isatty(_fileno(stderr)) != 0), started_(secondsNow()) {}

void BatchProgress::countGroups(std::string groupNoun, size_t groups) {
    groupNoun_ = std::move(groupNoun);
    groups_ = groups;
}

BatchProgress::~BatchProgress() {
    clear();
}

void BatchProgress::clear() {
    if (drawnWidth_ == 0)
        return;
    // An empty string padded to the drawn width gives the blanks; the second carriage return
    // leaves the cursor at the line's start for whatever is printed next.
    printTo(stderr, "\r%*s\r", static_cast<int>(drawnWidth_), "");
    drawnWidth_ = 0;
    lastDrawn_ = -1;
}

void BatchProgress::update(size_t filesDone, uint64_t framesDone, size_t groupsDone) {
    if (!shown_)
        return;
    const double now = secondsNow();
    // A negative lastDrawn_ means that nothing is on screen, so the first update and the one after
    // clear() are drawn without waiting.
    if (filesDone == lastFilesDone_ && lastDrawn_ >= 0 && now - lastDrawn_ < kRedrawSeconds)
        return;
    lastFilesDone_ = filesDone;
    lastDrawn_ = now;
    const double elapsed = now - started_;
    const double audioDone = static_cast<double>(framesDone) / kCdSampleRate;
    const double audioTotal = static_cast<double>(totalFrames_) / kCdSampleRate;
    std::string line = groupNoun_.empty() ? std::string()
                                          : std::to_string(groupsDone) + "/" +
                                                std::to_string(groups_) + " " + groupNoun_ + ", ";
    line += std::to_string(filesDone) + "/" + std::to_string(files_) + " " + noun_ + ", " +
            formatClock(audioDone) + " of " + formatClock(audioTotal);
    // Too early a speed would be wild, and a speed of zero could not be divided by. With 600 of
    // 2400 seconds done in 15, the speed is 40.0x and 1800 / 40 gives "0:45 left".
    if (elapsed > 0.5 && audioDone > 0) {
        const double speed = audioDone / elapsed;
        char figures[64];
        std::snprintf(figures, sizeof figures, ", %.1fx real time, ", speed);
        line += figures + formatClock((audioTotal - audioDone) / speed) + " left";
    }
    // Padded over whatever the previous line left.
    const size_t width = line.size();
    if (width < drawnWidth_)
        line.append(drawnWidth_ - width, ' ');
    printTo(stderr, "\r%s", line.c_str());
    drawnWidth_ = width > drawnWidth_ ? width : drawnWidth_;
}
