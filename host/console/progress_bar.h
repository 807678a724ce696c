// A progress bar for long work, drawn on stderr only when stderr is a
// terminal (never into a pipe or a log), and the one-line summary per file.
#pragma once

#include "core/duration_text.h"

#include <cstdint>
#include <string>

class ProgressBar {
  public:
    ProgressBar(std::string label, uint64_t total);
    ~ProgressBar(); // clears the bar's line
    ProgressBar(const ProgressBar&) = delete;
    ProgressBar& operator=(const ProgressBar&) = delete;

    void update(uint64_t done);

  private:
    std::string label_;
    uint64_t total_;
    bool shown_;
    int lastPercent_ = -1;
};

// "name: 3:25.40, 4.9 MB, 42.1x real time" on stdout.
void printFileSummary(const std::string& name, uint64_t frames, uint64_t bytes,
                      double elapsedSeconds);
