// One output file made through the plug-in as Movrane makes it:
// MVR_InitStream, MVR_WriteBuffer with blocks of 588 frames (one CD sector),
// MVR_CloseStream. The plug-in writes to a temporary of this run's own beside
// the target (temporary_file.h), which takes the final name only once the
// file is complete, so a failure never leaves a half-written file under the
// name the user asked for: it must end with the tag made from the job's
// texts, after all that was on disk before the close. What is at the output's
// name (output_name.h) is looked at before any encoding starts, so that the
// user hears at once what is in the way rather than after the whole file; an
// existing file is replaced only when the job says so, and then only by a
// complete new file.
#pragma once

#include "files/file_identity.h"
#include "files/pcm_source.h"
#include "core/outcome.h"
#include "proof/track_checksums.h"
#include "session/plugin_library.h"
#include "cd_audio.h"

#include <windows.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

struct EncodeJob {
    std::string outputPath; // UTF-8
    bool overwrite = false; // replace a file already at outputPath
    int32_t formatIndex = 16;
    TrackTagInfo tags{};
    std::vector<PcmSource> sources;
    // Set for a CD track: its checksums are worked out as it is encoded.
    std::optional<DiscEdges> checksumEdges;
    bool offsetWindows = false; // and what v1 at other read offsets needs
    // Asked, when set, once every frame is encoded and before the file takes
    // its name: a failure keeps the file out (a track whose bytes are not the
    // ones its extraction log vouches for).
    std::function<Outcome(const TrackChecksums& sums)> approve;
};

// Whether the file was written (if not, why), and what was written.
struct EncodeOutcome {
    Outcome result;
    uint64_t frames = 0;
    uint64_t bytes = 0;    // size of the finished file on disk, as checked
    FileIdentity identity; // which file it is, once in place
    double elapsedSeconds = 0;
    std::optional<TrackChecksums> checksums; // with checksumEdges, once every frame was read
};

constexpr int32_t kFramesPerBlock = kFramesPerSector;

EncodeOutcome encodeToFile(const PlugInExports& api, HKEY settingsKey, const EncodeJob& job,
                           const std::string& progressLabel);
