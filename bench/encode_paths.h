// The two ways the benchmark encodes the same frames, each fed in blocks of
// one CD sector (588 frames) as the host program feeds the plug-in, each
// writing its MP3 to a file. Every call is timed on its own, so that both
// paths can be fed the same block in turn and share the machine's moods.
#pragma once

#include "bench_clock.h"
#include "cd_audio.h"
#include "encoder/entry_points.h"
#include "plugin/exports.h"

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

constexpr int32_t kBenchBlockFrames = kFramesPerSector;
constexpr int32_t kBenchFormatIndex = 16; // 128 kbit/s stereo; joint stereo by default

// Each path: open(), feed() per block, finish(); false after printing what
// failed. seconds() sums the time spent inside the three.
class EncodePath {
  public:
    virtual ~EncodePath() = default;
    virtual bool open(const std::string& outputPath) = 0;
    virtual bool feed(const uint32_t* frames, int32_t count) = 0;
    virtual bool finish() = 0;
    double seconds() const { return seconds_; }

  protected:
    double seconds_ = 0;
};

// (a) Vantrel.dll: MVR_InitStream, MVR_WriteBuffer per block, MVR_CloseStream.
class PlugInPath : public EncodePath {
  public:
    PlugInPath(const PlugInExports& plugIn, HKEY settingsKey)
        : plugIn_(plugIn), settingsKey_(settingsKey) {}
    bool open(const std::string& outputPath) override;
    bool feed(const uint32_t* frames, int32_t count) override;
    bool finish() override;

  private:
    const PlugInExports& plugIn_;
    HKEY settingsKey_;
    StreamHandle stream_ = nullptr;
};

// (b) BLADEENC.DLL directly: blocks gathered into the library's chunks, the
// output written with the C library as the plug-in writes it.
class StraightPath : public EncodePath {
  public:
    explicit StraightPath(const EncoderEntryPoints& encoder) : encoder_(encoder) {}
    ~StraightPath() override;
    bool open(const std::string& outputPath) override;
    bool feed(const uint32_t* frames, int32_t count) override;
    bool finish() override;

  private:
    bool encodeHeld();
    bool write(uint32_t bytes);

    const EncoderEntryPoints& encoder_;
    EncoderStreamHandle stream_ = 0;
    std::vector<int16_t> chunk_;
    std::vector<uint8_t> output_;
    uint32_t held_ = 0;
    FILE* file_ = nullptr;
};

// Runs one path alone over all frames; its seconds, or a negative value.
double encodeAlone(EncodePath& path, const std::vector<uint32_t>& frames,
                   const std::string& outputPath);
