/*
 * Encodes a job's PCM sources to a temporary file through the plug-in and renames it to the target
 * on success. encodeToFile drives the sequence: checkWritable, initStream, feedFrames,
 * closeStream, rename. Each step runs only if the earlier ones succeeded, except closeStream,
 * which follows every successful initStream. The first failure sets the error text in the outcome,
 * and from initStream on a failed job also deletes the temporary file.
 */
#include "encode_job.h"

#include "interrupt.h"
#include "progress_bar.h"
#include "result_names.h"
#include "plugin/result_code.h"
#include "windows_error.h"

namespace {

// One read is up to 64 * 588 = 37632 frames, about 0.85 seconds of audio at 44100 Hz. Interruption
// and the progress bar are looked at once per read, so a larger value makes both respond more
// slowly.
constexpr size_t kBlocksPerRead = 64;

double secondsSince(const LARGE_INTEGER& start) {
    LARGE_INTEGER now, frequency;
    QueryPerformanceCounter(&now);
    QueryPerformanceFrequency(&frequency);
    return static_cast<double>(now.QuadPart - start.QuadPart) /
           static_cast<double>(frequency.QuadPart);
}

// A writable place for the output, checked before any encoding starts so the
// user hears the system's reason rather than only the plug-in's FileError.
bool checkWritable(const std::string& target, const std::string& temporary, std::string& error) {
    // The temporary name could be created even when the target is a folder, and the rename would
    // then fail after the whole encode.
    const DWORD attributes = GetFileAttributesA(target.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY)) {
        error = "cannot write " + target + ": it is a folder";
        return false;
    }
    // CREATE_ALWAYS empties a temporary file left by an earlier run. The share mode of 0 keeps
    // others from opening it while this handle is open.
    const HANDLE file = CreateFileA(temporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        error = "cannot write " + target + ": " + windowsErrorText(GetLastError()) +
                " (check that its folder exists and is writable)";
        return false;
    }
    // Must be closed before initStream is given the same path. The empty file stays behind for the
    // plug-in to write to.
    CloseHandle(file);
    return true;
}

uint64_t fileSize(const std::string& path) {
    WIN32_FILE_ATTRIBUTE_DATA data;
    // A size that cannot be read is reported as 0 and does not fail the finished encode.
    if (!GetFileAttributesExA(path.c_str(), GetFileExInfoStandard, &data))
        return 0;
    // Joins the two halves: high 1 and low 5 give 4294967296 + 5 = 4294967301.
    return uint64_t{data.nFileSizeHigh} << 32 | data.nFileSizeLow;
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
        // A successful read of no frames marks the end of the sources.
        if (got == 0)
            return true;
        if (interrupted()) {
            error = "interrupted";
            return false;
        }
        // Cuts the read into blocks of 588 with a shorter last one: 1500 frames go out as 588, 588
        // and 324.
        for (size_t offset = 0; offset < got; offset += kFramesPerBlock) {
            const size_t count = got - offset < kFramesPerBlock ? got - offset : kFramesPerBlock;
            const int32_t result =
                api.writeBuffer(&stream, static_cast<int32_t>(count), frames.data() + offset);
            if (result != Ok) {
                error = "MVR_WriteBuffer failed: " + describeResult(result);
                return false;
            }
            // Counted after the write succeeded, so on failure the total covers just the frames
            // the plug-in accepted.
            framesDone += count;
        }
        progress.update(framesDone);
    }
}

} // namespace

std::string temporaryOutputPath(const std::string& outputPath) {
    return outputPath + ".partial";
}

EncodeOutcome encodeToFile(const PlugInExports& api, HKEY settingsKey, const EncodeJob& job,
                           const std::string& progressLabel) {
    EncodeOutcome outcome;
    const std::string temporary = temporaryOutputPath(job.outputPath);
    if (!checkWritable(job.outputPath, temporary, outcome.error))
        return outcome;

    LARGE_INTEGER start;
    QueryPerformanceCounter(&start);
    StreamHandle stream = nullptr;
    // There is no stream to close when this fails, so that path deletes the temporary file and
    // returns.
    const int32_t opened =
        api.initStream(temporary.c_str(), 0, job.formatIndex, settingsKey, &job.tags, &stream);
    if (opened != Ok) {
        outcome.error = "MVR_InitStream failed: " + describeResult(opened);
        DeleteFileA(temporary.c_str());
        return outcome;
    }

    {
        // Lives in its own block so that the bar is destroyed before the stream is closed and any
        // error is reported.
        ProgressBar progress(progressLabel, totalFrames(job.sources));
        outcome.ok = feedFrames(api, stream, job, progress, outcome.frames, outcome.error);
    }
    // The stream is closed whatever happened: that releases the plug-in's
    // encoder stream and closes its file so the temporary can go.
    const int32_t closed = api.closeStream(&stream);
    // A close failure is recorded only when feeding went well; otherwise it would hide the earlier
    // error, which is the cause.
    if (outcome.ok && closed != Ok) {
        outcome.ok = false;
        outcome.error = "MVR_CloseStream failed: " + describeResult(closed);
    }
    // Comes after the close, since the file has to be complete and released before it can be
    // renamed. An existing target is replaced in this one step.
    if (outcome.ok &&
        !MoveFileExA(temporary.c_str(), job.outputPath.c_str(), MOVEFILE_REPLACE_EXISTING)) {
        outcome.ok = false;
        outcome.error = "cannot put the finished file in place as " + job.outputPath + ": " +
                        windowsErrorText(GetLastError());
    }
    if (!outcome.ok) {
        DeleteFileA(temporary.c_str());
        return outcome;
    }
    // The time includes closing and renaming, not just the encoding.
    outcome.elapsedSeconds = secondsSince(start);
    outcome.bytes = fileSize(job.outputPath);
    return outcome;
}
