#include "session/encode_job.h"

#include "console/interrupt.h"
#include "console/progress_bar.h"
#include "console/worker_link.h"
#include "files/output_name.h"
#include "files/temporary_file.h"
#include "session/pcm_pass.h"
#include "session/result_names.h"
#include "session/track_tags.h"
#include "plugin/result_code.h"

namespace {

double secondsSince(const LARGE_INTEGER& start) {
    LARGE_INTEGER now, frequency;
    QueryPerformanceCounter(&now);
    QueryPerformanceFrequency(&frequency);
    return static_cast<double>(now.QuadPart - start.QuadPart) /
           static_cast<double>(frequency.QuadPart);
}

// Feeds every frame of the job to an open stream, its checksums worked out
// on the way when the job asks; false with `error` set.
bool feedFrames(const PlugInExports& api, StreamHandle& stream, const EncodeJob& job,
                ProgressBar& progress, EncodeOutcome& outcome, std::string& error) {
    const PcmBlockSink toPlugIn = [&](const uint32_t* frames, size_t count, std::string& why) {
        const int32_t result = api.writeBuffer(&stream, static_cast<int32_t>(count), frames);
        if (result == Ok)
            return true;
        why = "MVR_WriteBuffer failed: " + describeResult(result);
        return false;
    };
    if (!job.checksumEdges)
        return passPcm(job.sources, nullptr, toPlugIn, progress, outcome.frames, error);
    TrackChecksummer checksummer(totalFrames(job.sources), *job.checksumEdges, job.offsetWindows);
    if (!passPcm(job.sources, &checksummer, toPlugIn, progress, outcome.frames, error))
        return false;
    outcome.checksums = checksummer.result();
    reportWorkerChecksums(*outcome.checksums);
    return !job.approve || job.approve(checksummer.result(), error);
}

} // namespace

EncodeOutcome encodeToFile(const PlugInExports& api, HKEY settingsKey, const EncodeJob& job,
                           const std::string& progressLabel) {
    EncodeOutcome outcome;
    Outcome& result = outcome.result;
    if (interrupted()) {
        result.error = "interrupted";
        return outcome;
    }
    TemporaryFile temporary;
    std::string plugInPath;
    if (!checkOutputPath(job.outputPath, result.error) ||
        !checkOutputFree(job.outputPath, job.overwrite, result.error) ||
        !temporary.create(job.outputPath, result.error) ||
        !temporary.plugInPath(plugInPath, result.error))
        return outcome;
    reportWorkerTemporary(temporary.path());

    LARGE_INTEGER start;
    QueryPerformanceCounter(&start);
    StreamHandle stream = nullptr;
    const int32_t opened =
        api.initStream(plugInPath.c_str(), 0, job.formatIndex, settingsKey, &job.tags, &stream);
    if (opened != Ok) {
        result.error = "MVR_InitStream failed: " + describeResult(opened);
        return outcome;
    }

    {
        ProgressBar progress(progressLabel, totalFrames(job.sources));
        result.ok = feedFrames(api, stream, job, progress, outcome, result.error);
    }
    // The stream is closed whatever happened: that releases the plug-in's
    // encoder stream and closes its file so the temporary can go. The close
    // adds the last frames and the tag to what is on disk already.
    const uint64_t beforeClose = temporary.size();
    const int32_t closed = api.closeStream(&stream);
    if (result.ok && closed != Ok) {
        result.ok = false;
        result.error = "MVR_CloseStream failed: " + describeResult(closed);
    }
    const Id3v1Tag tag = tagOf(job.tags);
    const auto* tagBytes = reinterpret_cast<const uint8_t*>(&tag);
    const MeantContent meant = MeantContent::endingWith(
        std::vector<uint8_t>(tagBytes, tagBytes + sizeof tag), beforeClose + sizeof tag);
    CompleteFile done;
    if (result.ok &&
        !temporary.putInPlace(job.outputPath, job.overwrite, meant, done, result.error))
        result.ok = false;
    outcome.bytes = done.bytes;
    outcome.identity = done.identity;
    // A worker's parent counts the file only on this report.
    if (result.ok)
        reportWorkerFinished(FinishedFile{job.outputPath, done.bytes, done.identity});
    outcome.elapsedSeconds = secondsSince(start);
    return outcome;
}
