#include "session/encode_job.h"

#include "console/interrupt.h"
#include "console/progress_bar.h"
#include "console/worker_link.h"
#include "files/output_name.h"
#include "files/temporary_file.h"
#include "formats/mp3_info_frame.h"
#include "session/loaded_encoder.h"
#include "session/pcm_pass.h"
#include "session/result_names.h"
#include "session/track_tags.h"
#include "tagging/gapless_info.h"
#include "tagging/id3v2_writer.h"
#include "plugin/result_code.h"

namespace {

// Ticks divided by ticks per second: 25,000,000 ticks at 10,000,000 a second give 2.5. The counter
// does not jump when the system clock is set.
double secondsSince(const LARGE_INTEGER& start) {
    LARGE_INTEGER now, frequency;
    QueryPerformanceCounter(&now);
    QueryPerformanceFrequency(&frequency);
    return static_cast<double>(now.QuadPart - start.QuadPart) /
           static_cast<double>(frequency.QuadPart);
}

// The plug-in's result of a call, as the host's answer.
Outcome plugInOutcome(const char* call, int32_t result) {
    if (result == Ok)
        return Outcome::success();
    return Outcome::failure(std::string(call) + " failed: " + describeResult(result));
}

// Feeds every frame of the job to an open stream, its checksums worked out
// on the way when the job asks and its loudness measured for the ID3v2
// tag.
Outcome feedFrames(const PlugInExports& api, StreamHandle& stream, const EncodeJob& job,
                   ProgressBar& progress, EncodeOutcome& outcome) {
    std::optional<LoudnessMeter> meter;
    if (job.tagSet == TagSet::Id3v2)
        meter.emplace();
    const PcmBlockSink toPlugIn = [&](const uint32_t* frames, size_t count) {
        return plugInOutcome("MVR_WriteBuffer",
                             api.writeBuffer(&stream, static_cast<int32_t>(count), frames));
    };
    std::optional<TrackChecksummer> checksummer;
    if (job.checksumEdges)
        checksummer.emplace(totalFrames(job.sources), *job.checksumEdges, job.offsetWindows);
    const Outcome passed = passPcm(job.sources, checksummer ? &*checksummer : nullptr,
                                   meter ? &*meter : nullptr, toPlugIn, progress, outcome.frames);
    if (!passed.ok)
        return passed;
    if (meter && meter->usable())
        outcome.loudness = meter->result();
    if (!checksummer)
        return passed;
    outcome.checksums = checksummer->result();
    reportWorkerChecksums(*outcome.checksums);
    return job.approve ? job.approve(*outcome.checksums) : passed;
}

// The LAME inside our own BLADEENC.DLL, as the Info frame names it; none
// for another program's library, which may hold any encoder, of another
// delay.
std::optional<std::string> lameOfOurEncoder() {
    LoadedEncoderLibrary library;
    if (!findLoadedEncoderLibrary(library) || !library.isVantrelBuild || !library.hasVersionEntry)
        return std::nullopt;
    return lameEncoderTag(library.version.engineMajorVersion, library.version.engineMinorVersion);
}

// What players read, put before the plug-in's frames: the ID3v2 tag and
// the Info frame, `added` bytes. Output that is not MPEG frames and the tag,
// or that another program's encoder library made, is left as it is.
Outcome addToPlugInFile(TemporaryFile& temporary, const EncodeJob& job,
                        const EncodeOutcome& outcome, uint64_t& added) {
    const std::optional<std::string> lame = lameOfOurEncoder();
    if (!lame)
        return Outcome::success();
    const uint64_t trackFrames = outcome.frames;
    const std::optional<std::vector<uint8_t>> info =
        gaplessInfoFrame(temporary, trackFrames, *lame);
    if (!info)
        return Outcome::success();
    UserTexts replayGain;
    if (outcome.loudness) {
        if (const std::optional<std::string> gain = gainText(outcome.loudness->lufs))
            replayGain.push_back({"REPLAYGAIN_TRACK_GAIN", *gain});
        replayGain.push_back({"REPLAYGAIN_TRACK_PEAK", peakText(outcome.loudness->peak)});
    }
    std::vector<uint8_t> head = id3v2TagBytes(job.texts, job.cover, replayGain);
    head.insert(head.end(), info->begin(), info->end());
    const Outcome inserted = temporary.insertAtStart(head);
    if (!inserted.ok)
        return Outcome::failure("the ID3v2 tag could not be put before the frames: " +
                                inserted.error);
    added = head.size();
    return inserted;
}

// Nothing in the way at the output's name, and a temporary of this run's
// own beside it, under a path the plug-in can open.
Outcome prepareOutput(const EncodeJob& job, TemporaryFile& temporary, std::string& plugInPath) {
    Outcome prepared = checkOutputPath(job.outputPath);
    if (prepared.ok)
        prepared = checkOutputFree(job.outputPath, job.overwrite);
    if (prepared.ok)
        prepared = temporary.create(job.outputPath);
    if (prepared.ok)
        prepared = temporary.plugInPath(plugInPath);
    return prepared;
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
    result = prepareOutput(job, temporary, plugInPath);
    if (!result.ok)
        return outcome;
    reportWorkerTemporary(temporary.path());

    LARGE_INTEGER start;
    QueryPerformanceCounter(&start);
    StreamHandle stream = nullptr;
    const int32_t opened =
        api.initStream(plugInPath.c_str(), 0, job.formatIndex, settingsKey, &job.tags, &stream);
    result = plugInOutcome("MVR_InitStream", opened);
    if (!result.ok)
        return outcome;

    {
        ProgressBar progress(progressLabel, totalFrames(job.sources));
        result = feedFrames(api, stream, job, progress, outcome);
    }
    // The stream is closed whatever happened: that releases the plug-in's
    // encoder stream and closes its file so the temporary can go. The close
    // adds the last frames and the tag to what is on disk already.
    const uint64_t beforeClose = temporary.size();
    const int32_t closed = api.closeStream(&stream);
    if (result.ok)
        result = plugInOutcome("MVR_CloseStream", closed);
    const Id3v1Tag tag = tagOf(job.tags);
    const auto* tagBytes = reinterpret_cast<const uint8_t*>(&tag);
    uint64_t added = 0;
    if (result.ok && job.tagSet == TagSet::Id3v2)
        result = addToPlugInFile(temporary, job, outcome, added);
    // The album's ReplayGain goes only where the track's did.
    if (added == 0)
        outcome.loudness.reset();
    else if (result.ok && outcome.loudness)
        reportWorkerLoudness(loudnessLine(*outcome.loudness));
    const MeantContent meant = MeantContent::endingWith(
        std::vector<uint8_t>(tagBytes, tagBytes + sizeof tag), beforeClose + sizeof tag + added);
    CompleteFile done;
    if (result.ok)
        result = temporary.putInPlace(job.outputPath, job.overwrite, meant, done);
    outcome.bytes = done.bytes;
    outcome.identity = done.identity;
    // A worker's parent counts the file only on this report.
    if (result.ok)
        reportWorkerFinished(FinishedFile{job.outputPath, done.bytes, done.identity});
    outcome.elapsedSeconds = secondsSince(start);
    return outcome;
}
