// One progress line for a whole disc or batch of files encoded at once:
// the discs done (in a batch of several), files done, audio done, the speed
// as a multiple of real time and an estimate of the time left. Drawn in
// place on stderr only when stderr is a terminal, never into a pipe or a log.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

class BatchProgress {
  public:
    BatchProgress(std::string noun, size_t files, uint64_t totalFrames);
    // The files make up `groups` ("discs"), counted first on the line.
    void countGroups(std::string groupNoun, size_t groups);
    ~BatchProgress(); // clears the line
    BatchProgress(const BatchProgress&) = delete;
    BatchProgress& operator=(const BatchProgress&) = delete;

    // Redrawn at most a few times a second, and whenever `filesDone` moves.
    void update(size_t filesDone, uint64_t framesDone, size_t groupsDone = 0);
    // Takes the line away so that other lines can be printed; the next
    // update draws it again.
    void clear();

  private:
    std::string noun_;
    size_t files_;
    std::string groupNoun_; // "" when the files are not counted in groups
    size_t groups_ = 0;
    uint64_t totalFrames_;
    bool shown_;
    size_t drawnWidth_ = 0;
    size_t lastFilesDone_ = 0;
    double lastDrawn_ = -1;
    double started_;
};

// m:ss (h:mm:ss from an hour on) for a number of seconds.
std::string formatClock(double seconds);
