// ReplayGain 2.0: a track's loudness measured by libebur128 (EBU R 128,
// integrated, gated) as its PCM goes to the encoder, its sample peak, and an
// album's loudness from its tracks' measurements together; the gains against
// the reference of -18 LUFS.
//
// An album is gated as one programme: each track keeps the loudness of its
// 400 ms blocks (every 100 ms) in steps of 0.01 LU, which a worker hands to
// its parent as text, so that the parent gates the disc's blocks together
// without the audio.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

struct TrackLoudness {
    double lufs = 0;                // integrated loudness; -inf for silence
    double peak = 0;                // the largest sample, 1.0 for full scale
    std::map<int, uint64_t> blocks; // block loudness in 0.01 LU -> blocks, those above -70 LUFS
};

// Fed CD audio (16-bit stereo frames at 44100 Hz, as the plug-in takes them).
class LoudnessMeter {
  public:
    LoudnessMeter();
    ~LoudnessMeter();
    LoudnessMeter(const LoudnessMeter&) = delete;
    LoudnessMeter& operator=(const LoudnessMeter&) = delete;

    bool usable() const;
    void add(const uint32_t* frames, size_t count);
    TrackLoudness result() const;

  private:
    struct State;
    std::unique_ptr<State> state_;
};

// The tracks' blocks gated together; -inf when none is above the gate.
double albumLufs(const std::vector<const TrackLoudness*>& tracks);

// "-6.20 dB", "0.988251": the values of the TXXX frames. No gain for silence.
std::optional<std::string> gainText(double lufs);
std::string peakText(double peak);

// A measurement as one line of text for a worker's parent, and back.
std::string loudnessLine(const TrackLoudness& loudness);
bool readLoudnessLine(const std::string& line, TrackLoudness& loudness);
