#include "encode_job.h"

#include "file_identity.h"
#include "interrupt.h"
#include "progress_bar.h"
#include "result_names.h"
#include "safe_file_name.h"
#include "system_path.h"
#include "temporary_file.h"
#include "unicode_text.h"
#include "worker_link.h"
#include "plugin/result_code.h"

namespace {

constexpr size_t kBlocksPerRead = 64;

double secondsSince(const LARGE_INTEGER& start) {
    LARGE_INTEGER now, frequency;
    QueryPerformanceCounter(&now);
    QueryPerformanceFrequency(&frequency);
    return static_cast<double>(now.QuadPart - start.QuadPart) /
           static_cast<double>(frequency.QuadPart);
}

// Feeds every frame of the job to an open stream; false with `error` set.
bool feedFrames(const PlugInExports& api, StreamHandle& stream, const EncodeJob& job,
                ProgressBar& progress, uint64_t& framesDone, std::string& error) {
    PcmReader reader(job.sources);
    std::vector<uint32_t> frames(kFramesPerBlock * kBlocksPerRead);
    for (;;) {
        size_t got = 0;
        if (!reader.read(frames.data(), frames.size(), got)) {
            error = reader.error();
            return false;
        }
        if (got == 0)
            return true;
        if (interrupted()) {
            error = "interrupted";
            return false;
        }
        for (size_t offset = 0; offset < got; offset += kFramesPerBlock) {
            const size_t count = got - offset < kFramesPerBlock ? got - offset : kFramesPerBlock;
            const int32_t result =
                api.writeBuffer(&stream, static_cast<int32_t>(count), frames.data() + offset);
            if (result != Ok) {
                error = "MVR_WriteBuffer failed: " + describeResult(result);
                return false;
            }
            framesDone += count;
        }
        progress.update(framesDone);
    }
}

} // namespace

bool checkOutputPath(const std::string& outputPath, std::string& error) {
    if (!pathNamesDevice(outputPath))
        return true;
    error = "the output " + outputPath +
            " names a device of Windows, not a file (CON, PRN, AUX, NUL, COM1-9 and LPT1-9 are "
            "devices with any extension): choose another name";
    return false;
}

bool checkOutputFree(const std::string& outputPath, bool overwrite, std::string& error) {
    const DWORD attributes = GetFileAttributesW(systemPath(outputPath).c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES)
        return true;
    if (attributes & FILE_ATTRIBUTE_DIRECTORY) {
        error = "cannot write " + outputPath + ": it is a folder";
        return false;
    }
    if (!overwrite) {
        error = outputPath + " already exists and was left as it is: give --overwrite to "
                             "replace it";
        return false;
    }
    return true;
}

EncodeOutcome encodeToFile(const PlugInExports& api, HKEY settingsKey, const EncodeJob& job,
                           const std::string& progressLabel) {
    EncodeOutcome outcome;
    if (interrupted()) {
        outcome.error = "interrupted";
        return outcome;
    }
    TemporaryFile temporary;
    std::string plugInPath;
    if (!checkOutputPath(job.outputPath, outcome.error) ||
        !checkOutputFree(job.outputPath, job.overwrite, outcome.error) ||
        !temporary.create(job.outputPath, outcome.error) ||
        !temporary.plugInPath(plugInPath, outcome.error))
        return outcome;
    reportWorkerTemporary(temporary.path());

    LARGE_INTEGER start;
    QueryPerformanceCounter(&start);
    StreamHandle stream = nullptr;
    const int32_t opened =
        api.initStream(plugInPath.c_str(), 0, job.formatIndex, settingsKey, &job.tags, &stream);
    if (opened != Ok) {
        outcome.error = "MVR_InitStream failed: " + describeResult(opened);
        return outcome;
    }

    {
        ProgressBar progress(progressLabel, totalFrames(job.sources));
        outcome.ok = feedFrames(api, stream, job, progress, outcome.frames, outcome.error);
    }
    // The stream is closed whatever happened: that releases the plug-in's
    // encoder stream and closes its file so the temporary can go.
    const int32_t closed = api.closeStream(&stream);
    if (outcome.ok && closed != Ok) {
        outcome.ok = false;
        outcome.error = "MVR_CloseStream failed: " + describeResult(closed);
    }
    outcome.bytes = temporary.size();
    // A worker proves its file to its parent by the identity it had while it
    // was still surely this run's own.
    FinishedFile finished{job.outputPath, outcome.bytes, {}};
    if (outcome.ok && runningAsWorker() &&
        !identifyFile(utf8Of(temporary.path()), finished.identity)) {
        outcome.ok = false;
        outcome.error = "cannot identify the finished file " + utf8Of(temporary.path());
    }
    if (outcome.ok && !temporary.putInPlace(job.outputPath, job.overwrite, outcome.error))
        outcome.ok = false;
    if (outcome.ok)
        reportWorkerFinished(finished);
    outcome.elapsedSeconds = secondsSince(start);
    return outcome;
}
