/*
 * Turns a running count into a whole percent and acts only when that percent changes, so update()
 * may be called often at little cost. A worker passes the count to its parent instead of drawing;
 * otherwise the bar is redrawn in place until the destructor blanks it. The summary line is
 * independent of the bar.
 */
#include "console/progress_bar.h"

#include "console/console_messages.h"
#include "console/worker_link.h"
#include "cd_audio.h"

#include <cstdio>
#include <io.h>

namespace {
constexpr int kBarWidth = 30;
}

ProgressBar::ProgressBar(std::string label, uint64_t total)
    : label_(std::move(label)), total_(total), shown_(_isatty(_fileno(stderr)) != 0) {}

ProgressBar::~ProgressBar() {
    if (shown_ && lastPercent_ >= 0) {
        // Around the label and the bar the drawn line has 8 more characters (blanks, brackets,
        // percentage), so 20 covers them with room to spare.
        printTo(stderr, "\r%*s\r", kBarWidth + 20 + static_cast<int>(label_.size()), "");
    }
}

void ProgressBar::update(uint64_t done) {
    if ((!shown_ && !runningAsWorker()) || total_ == 0)
        return;
    // Rounded down, so 100 shows only once everything is done: 999 of 1000 is still 99.
    const int percent = static_cast<int>(done >= total_ ? 100 : done * 100 / total_);
    if (percent == lastPercent_)
        return;
    lastPercent_ = percent;
    if (runningAsWorker()) {
        reportWorkerProgress(done); // the parent draws one line for all
        return;
    }
    char bar[kBarWidth + 1];
    const int filled = percent * kBarWidth / 100;
    for (int i = 0; i < kBarWidth; ++i)
        bar[i] = i < filled ? '#' : '-';
    bar[kBarWidth] = '\0';
    printTo(stderr, "\r%s [%s] %3d%%", label_.c_str(), bar, percent);
}

void printFileSummary(const std::string& name, uint64_t frames, uint64_t bytes,
                      double elapsedSeconds) {
    const double seconds = static_cast<double>(frames) / kCdSampleRate;
    const double speed = elapsedSeconds > 0 ? seconds / elapsedSeconds : 0.0;
    // Decimal units: 4900000 bytes print as 4.9 MB, 850000 as 850.0 kB.
    const bool large = bytes >= 1000000;
    printOut("%s: %s, %.1f %s, %.1fx real time\n", name.c_str(), formatDuration(frames).c_str(),
             static_cast<double>(bytes) / (large ? 1e6 : 1e3), large ? "MB" : "kB", speed);
}
