// The comparing half of the model test: what Vantrel.dll did in one host
// call against what HostModel expects (the result, every message box, every
// call that reached the encoder double with its samples), and the story of
// the last calls for a failure's report.
#pragma once

#include "reliability/host_model.h"
#include "reliability/reliability_options.h"
#include "support/message_box_catcher.h"

#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

struct ModelTotals {
    uint64_t sequences = 0;
    uint64_t hostCalls = 0;
    uint64_t encoderCalls = 0;
    uint64_t boxes = 0;
    uint64_t fileBytes = 0;
    uint64_t streams = 0;
};

class ModelComparator {
  public:
    ModelComparator(uint64_t seed, MessageBoxCatcher& catcher, ModelTotals& totals);

    // One call's result, boxes and encoder calls against the model's.
    bool compare(const Expectation& expected, int32_t result);
    // No encoder stream is open before the library is released.
    bool checkDoubleIsClean();
    bool plugInInfoIsRight(const PlugInInfo& info);
    bool formatInfoIsRight(int32_t index, const FormatInfo& info);
    // A refused query left its record as the host filled it (0xA5 bytes).
    bool untouched(const void* record, size_t size);

    // The double's control interface in the copy that is loaded now, if any.
    bool bindDouble();
    FakeEncoderControl& fake() { return fake_; }
    // The library was loaded afresh: its call log starts again.
    void libraryReloaded() { logged_ = 0; }
    ModelTotals& totals() { return totals_; }

    // Remembers a call for the story (and prints it when tracing).
    void note(const std::string& what);
    // Records why the sequence failed; always false.
    bool fail(const std::string& why);
    // The failure, the line that replays it and the last calls.
    std::string story() const;

  private:
    bool compareBoxes(const std::vector<std::string>& expected);
    bool compareCalls(const std::vector<ExpectedCall>& expected);
    // Says in why how the samples differ, if they do.
    void samplesMatch(uint32_t index, const FakeCall& call, const std::vector<int16_t>& want,
                      std::ostringstream& why);
    std::string describeCalls(uint32_t count);

    uint64_t seed_;
    MessageBoxCatcher& catcher_;
    ModelTotals& totals_;
    FakeEncoderControl fake_{};
    uint32_t logged_ = 0;
    const bool printTrace_ = optionFromEnvironment("VANTREL_MODEL_TRACE", 0) != 0;
    std::vector<std::string> trace_;
    std::string why_;
};
