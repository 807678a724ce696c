// The encoder double slowed for every process a test starts while the
// object lives: each chunk it is given takes `msPerChunk` more, so that a
// run can be caught in the middle of a track.
#pragma once

#include <windows.h>

class PacedEncoder {
  public:
    explicit PacedEncoder(const char* msPerChunk) {
        SetEnvironmentVariableA(kPaceVariable, msPerChunk);
    }
    ~PacedEncoder() { SetEnvironmentVariableA(kPaceVariable, nullptr); }
    PacedEncoder(const PacedEncoder&) = delete;
    PacedEncoder& operator=(const PacedEncoder&) = delete;

  private:
    static constexpr char kPaceVariable[] = "VANTREL_FAKE_ENCODER_MS_PER_CHUNK";
};
