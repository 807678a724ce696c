/*
 * Checks one host call in three stages, the result first, then the message boxes, then the encoder
 * calls, and stops at the first mismatch. Each checker returns true on agreement or goes through
 * fail(), which stores the reason that story() later prints. The member logged_ links successive
 * calls: it is the index of the first entry in the double's call log that has not been compared
 * yet. It moves forward only when a call agrees completely, and returns to 0 when the library is
 * loaded afresh or no double is bound. compare() therefore has to follow each host call before the
 * next one is made.
 */
#include "reliability/model_comparator.h"

#include "support/message_box_expectation.h"
#include "support/oracle.h"
#include "support/plugin_under_test.h"

#include <cstdio>
#include <cstring>
#include <sstream>

ModelComparator::ModelComparator(uint64_t seed, MessageBoxCatcher& catcher, ModelTotals& totals)
    : seed_(seed), catcher_(catcher), totals_(totals) {}

// Asks for the control interface again on each use, because the library can be released and loaded
// between two host calls. When the library is not loaded, the && skips fakeControl, so fake_ must
// not be used after a false return.
bool ModelComparator::bindDouble() {
    return PlugInUnderTest::encoderLibraryLoaded() && PlugInUnderTest::fakeControl(fake_);
}

bool ModelComparator::compare(const Expectation& expected, int32_t result) {
    // Counted before the checks, so a call that disagrees is included in the total.
    ++totals_.hostCalls;
    // With resultAnyNonZero set, 5 and -1 both pass and only 0 fails; otherwise the value must
    // match exactly.
    if (expected.resultAnyNonZero ? result == 0 : result != expected.result)
        return fail("result " + std::to_string(result) + ", expected " +
                    (expected.resultAnyNonZero ? std::string("non-zero")
                                               : std::to_string(expected.result)));
    if (!compareBoxes(expected.boxes))
        return false;
    return compareCalls(expected.calls);
}

bool ModelComparator::compareBoxes(const std::vector<std::string>& expected) {
    const std::vector<CaughtMessageBox> caught = catcher_.boxes();
    // Cleared before any check can return, so boxes from this call cannot be counted against the
    // next one.
    catcher_.clear();
    if (caught.size() != expected.size())
        return fail(std::to_string(caught.size()) + " message boxes, expected " +
                    std::to_string(expected.size()) +
                    (caught.empty() ? "" : "; the first says \"" + caught[0].text + "\""));
    for (size_t i = 0; i < caught.size(); ++i) {
        const CaughtMessageBox& box = caught[i];
        const ::testing::AssertionResult shape = isPlugInMessage(box, expected[i]);
        if (!shape)
            return fail(shape.message());
    }
    totals_.boxes += caught.size();
    return true;
}

bool ModelComparator::compareCalls(const std::vector<ExpectedCall>& expected) {
    // Without a bound double there is no log to read, so the model must expect no calls. Setting
    // logged_ to 0 makes the next load start at the beginning of its new log.
    if (!bindDouble()) {
        logged_ = 0;
        if (!expected.empty())
            return fail("no complete encoder double is loaded, expected " +
                        std::to_string(expected.size()) + " calls to it");
        return true;
    }
    const uint32_t count = fake_.callCount();
    // The log grows over many host calls, so only the part after logged_ belongs to this one. With
    // logged_ 5 and a count of 7, two calls are new, at indices 5 and 6.
    if (count - logged_ != expected.size())
        return fail(std::to_string(count - logged_) + " encoder calls, expected " +
                    std::to_string(expected.size()) + describeCalls(count));
    for (size_t i = 0; i < expected.size(); ++i) {
        const uint32_t index = logged_ + static_cast<uint32_t>(i);
        FakeCall call{};
        fake_.getCall(index, &call);
        const ExpectedCall& want = expected[i];
        std::ostringstream why;
        // The config or the samples are compared only once kind, result, handle and byte count
        // agree, so the message names the most basic difference.
        if (call.kind != want.kind || call.result != want.result || call.handle != want.handle ||
            call.bytesWritten != want.bytesWritten)
            why << "call " << i << ": kind " << call.kind << " result " << call.result << " handle "
                << call.handle << " bytes " << call.bytesWritten << ", expected kind " << want.kind
                << " result " << want.result << " handle " << want.handle << " bytes "
                << want.bytesWritten;
        else if (want.kind == kFakeInitStream &&
                 std::memcmp(&call.config, &want.config, sizeof call.config) != 0)
            why << "beInitStream got mode " << int{call.config.mode} << " bitrate "
                << call.config.bitrate << " flags " << call.config.copyrightBit
                << call.config.crcEnabled << call.config.originalBit << call.config.privateBit
                << ", expected mode " << int{want.config.mode} << " bitrate " << want.config.bitrate
                << " flags " << want.config.copyrightBit << want.config.crcEnabled
                << want.config.originalBit << want.config.privateBit;
        else if (want.kind == kFakeEncodeChunk)
            samplesMatch(index, call, want.samples, why);
        if (!why.str().empty())
            return fail(why.str());
    }
    // Left unchanged on a mismatch, because describeCalls() starts from the old value to list the
    // new calls.
    logged_ = count;
    totals_.encoderCalls += expected.size();
    if (fake_.contractViolations() != 0)
        return fail("the double saw " + std::to_string(fake_.contractViolations()) +
                    " calls outside the library's contract");
    return true;
}

void ModelComparator::samplesMatch(uint32_t index, const FakeCall& call,
                                   const std::vector<int16_t>& want, std::ostringstream& why) {
    // The counts must agree first, since the buffer below is sized from the expected samples.
    if (call.sampleCount != want.size()) {
        why << "beEncodeChunk got " << call.sampleCount << " samples, expected " << want.size();
        return;
    }
    std::vector<int16_t> got(want.size());
    fake_.getCallSamples(index, got.data(), static_cast<uint32_t>(got.size()));
    for (size_t i = 0; i < want.size(); ++i)
        if (got[i] != want[i]) {
            why << "beEncodeChunk sample " << i << " is " << got[i] << ", expected " << want[i];
            return;
        }
}

std::string ModelComparator::describeCalls(uint32_t count) {
    std::string text = " (kinds:";
    // Lists at most eight of the new calls, each as kind/result, to keep the message short.
    for (uint32_t i = logged_; i < count && i < logged_ + 8; ++i) {
        FakeCall call{};
        fake_.getCall(i, &call);
        text += " " + std::to_string(call.kind) + "/" + std::to_string(call.result);
    }
    return text + ")";
}

bool ModelComparator::checkDoubleIsClean() {
    // Passes when no double is bound. It has to run before the call that releases the library,
    // because the double's count is out of reach afterwards.
    if (bindDouble() && fake_.openStreams() != 0)
        return fail(std::to_string(fake_.openStreams()) +
                    " encoder streams left open before the library is released");
    return true;
}

bool ModelComparator::plugInInfoIsRight(const PlugInInfo& info) {
    if (info.leadingWord != 1 || info.formatCount != 28 || info.trailingWord != 1 ||
        std::strcmp(info.displayName, "BladeEnc MP3 PlugIn for Movrane") != 0 ||
        std::strcmp(info.fileTypeName, "MP3 Audio file") != 0)
        return fail(std::string("PlugInInfo holds \"") + info.displayName + "\", \"" +
                    info.fileTypeName + "\"");
    return true;
}

bool ModelComparator::formatInfoIsRight(int32_t index, const FormatInfo& info) {
    const std::string description = std::to_string(oracle::bitrateOf(index)) + " kBit/sec, " +
                                    (index % 2 == 0 ? "Stereo" : "Mono");
    // Comparing four bytes includes the terminating zero, so a longer extension that merely starts
    // with MP3 fails. The rate is checked as kBit/sec times 128: a 128 kBit/sec format must report
    // 16384.
    if (description != info.description || std::memcmp(info.extension, "MP3", 4) != 0 ||
        info.bytesPerSecond != oracle::bitrateOf(index) * 128)
        return fail(std::string("FormatInfo for ") + std::to_string(index) + " holds \"" +
                    info.description + "\", " + std::to_string(info.bytesPerSecond));
    return true;
}

// Relies on the caller having filled the whole record with 0xA5 before the query, and reports the
// first byte that differs.
bool ModelComparator::untouched(const void* record, size_t size) {
    for (size_t i = 0; i < size; ++i)
        if (static_cast<const uint8_t*>(record)[i] != 0xA5)
            return fail("a refused query wrote byte " + std::to_string(i) + " of its record");
    return true;
}

void ModelComparator::note(const std::string& what) {
    // Flushed after each line, so the trace is still visible if a later call crashes or hangs.
    if (printTrace_)
        std::printf("  %s\n", what.c_str()), std::fflush(stdout);
    trace_.push_back(what);
    // Keeps the latest twelve notes by dropping the oldest.
    if (trace_.size() > 12)
        trace_.erase(trace_.begin());
}

bool ModelComparator::fail(const std::string& why) {
    why_ = why;
    return false;
}

std::string ModelComparator::story() const {
    std::string text = "sequence seed " + std::to_string(seed_) + ": " + why_ +
                       "\n  replay: VANTREL_MODEL_SEED=" + std::to_string(seed_) +
                       " VANTREL_MODEL_SEQUENCES=1\n  last calls:";
    for (const std::string& step : trace_)
        text += "\n    " + step;
    return text;
}
