/*
 * Drives a decoder through one run of frames: read() calls readOn(), which calls the derived
 * class's start() once, decode() until the buffer is full or the run ends, and then finish() once.
 * The first error is stored and fails every later read.
 */
#include "decoders/decoded_run.h"

#include "core/duration_text.h"

DecodedRun::DecodedRun(std::string path, uint64_t firstFrame, uint64_t frameCount)
    : path_(std::move(path)), firstFrame_(firstFrame), endFrame_(firstFrame + frameCount),
      position_(firstFrame) {}

DecodedRun::~DecodedRun() = default;

bool DecodedRun::fail(const std::string& what, uint64_t frame) {
    return failWith(path_ + " cannot be decoded at " + samplePosition(frame) + ": " + what);
}

bool DecodedRun::failWith(std::string error) {
    error_ = std::move(error);
    return false;
}

bool DecodedRun::fitsIn(uint64_t fileFrames) {
    if (endFrame_ <= fileFrames)
        return true;
    // Places the error at the first frame the file lacks.
    return fail("the run ends at frame " + std::to_string(endFrame_) +
                    ", but the file says it holds " + std::to_string(fileFrames),
                fileFrames);
}

std::string DecodedRun::endedEarly(uint64_t fileFrames) {
    return "the file ends there, before the " + std::to_string(fileFrames) +
           " frames it says it holds (it is cut short)";
}

const char* DecodedRun::signatureMismatch() {
    return "its audio does not match the MD5 signature the file keeps of it (the audio is "
           "damaged)";
}

Outcome DecodedRun::read(uint32_t* frames, size_t capacity, size_t& got) {
    got = 0;
    // start(), decode() and finish() must store an error through fail() or failWith() before
    // returning false, since only a stored error stops the next read.
    if (!error_.empty() || !readOn(frames, capacity, got)) {
        got = 0;
        return Outcome::failure(error_);
    }
    return Outcome::success();
}

bool DecodedRun::readOn(uint32_t* frames, size_t capacity, size_t& got) {
    if (!started_) {
        started_ = true;
        if (!start())
            return false;
    }
    while (got < capacity && position_ < endFrame_) {
        size_t wanted = capacity - got;
        if (wanted > endFrame_ - position_)
            wanted = static_cast<size_t>(endFrame_ - position_);
        size_t decoded = 0;
        if (!decode(frames + got, wanted, decoded))
            return false;
        // Without this check, a decoder that gives nothing would keep the loop running forever.
        if (decoded == 0)
            return fail("the decoder gives no more frames", position_);
        got += decoded;
        position_ += decoded;
    }
    // The last frames are given only once the checks at the end have passed.
    if (position_ == endFrame_ && !finished_) {
        // Ten frames read four at a time come as 4, 4 and 2: finish() runs inside the third read,
        // and its failure turns that 2 into 0.
        finished_ = true;
        if (!finish(signatureChecked_))
            return false;
    }
    return true;
}
