// The line that closes a run of discs: how many were ripped, up to date and
// failed, and how much audio it took how long to make.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

struct RunSummary {
    size_t discsDone = 0;
    size_t discsUpToDate = 0;
    size_t discsFailed = 0;
    size_t discsNotFinished = 0; // left by Ctrl+C
    size_t tracks = 0;           // put in place by this run
    uint64_t frames = 0;         // their audio
    double seconds = 0;          // the run's wall time
};

// "Done: 3 discs ripped, 2 up to date, 1 failed; 21 tracks, 61:02.45 of
// audio in 12.3 s, 297.7x real time"; "Stopped: ..., 2 not finished; ..."
// after Ctrl+C.
std::string runSummaryText(const RunSummary& summary);

// The wall time since it was made.
class WallClock {
  public:
    WallClock();
    double seconds() const;

  private:
    int64_t start_ = 0;
};
