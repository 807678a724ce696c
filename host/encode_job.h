// One output file made through the plug-in as Movrane makes it:
// MVR_InitStream, MVR_WriteBuffer with blocks of 588 frames (one CD sector),
// MVR_CloseStream. The plug-in writes to a temporary name beside the target,
// which takes the final name only once the file is complete, so a failure
// never leaves a half-written file under the name the user asked for.
#pragma once

#include "pcm_reader.h"
#include "plugin_library.h"

#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

struct EncodeJob {
    std::string outputPath;
    int32_t formatIndex = 16;
    TrackTagInfo tags{};
    std::vector<PcmSource> sources;
};

struct EncodeOutcome {
    bool ok = false;
    std::string error; // what went wrong, for the user
    uint64_t frames = 0;
    uint64_t bytes = 0; // size of the finished file
    double elapsedSeconds = 0;
};

constexpr int32_t kFramesPerBlock = 588;

// The name the file is written under until it is complete.
std::string temporaryOutputPath(const std::string& outputPath);

EncodeOutcome encodeToFile(const PlugInExports& api, HKEY settingsKey, const EncodeJob& job,
                           const std::string& progressLabel);
