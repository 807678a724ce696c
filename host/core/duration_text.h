// Times of CD audio as the host shows them: a length, or a place in a file
// for a message that says where something went wrong. No Windows calls.
#pragma once

#include <cstdint>
#include <string>

// m:ss.cc for a count of 44100 Hz frames.
std::string formatDuration(uint64_t frames);

// "sample 1234567 (0:27.99)": a frame's number and its time from the start.
std::string samplePosition(uint64_t frame);
