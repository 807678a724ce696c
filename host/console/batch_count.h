// How a batch of files went (a disc's tracks, several WAV files), and the
// line that closes a batch that was not all done.
#pragma once

#include <cstddef>
#include <string>

struct BatchCount {
    size_t files = 0;
    size_t done = 0;
    size_t failed = 0;
    size_t notStarted = 0; // left when the batch was interrupted
    bool interrupted = false;

    bool allDone() const { return done == files; }
};

// Every file counted once: done + failed + notStarted == files. Says "2 of 6
// tracks failed", "interrupted: 1 of 6 tracks failed and 3 were not
// started" ("tracks" or "files" is the noun).
std::string batchFailureText(const BatchCount& count, const std::string& noun);
