/*
 * Copies the fake's recorded calls out by index and reshapes them for comparison. The filter by
 * kind and the letter string both build on the full copy from loggedCalls, so their results keep
 * the call order; samples are fetched separately, for one index.
 */
#include "support/fake_call_log.h"

std::vector<FakeCall> loggedCalls(const FakeEncoderControl& fake) {
    std::vector<FakeCall> all(fake.callCount());
    for (uint32_t i = 0; i < all.size(); ++i)
        fake.getCall(i, &all[i]);
    return all;
}

std::vector<FakeCall> loggedCallsOf(const FakeEncoderControl& fake, int32_t kind) {
    std::vector<FakeCall> matching;
    for (const FakeCall& call : loggedCalls(fake))
        if (call.kind == kind)
            matching.push_back(call);
    return matching;
}

// A first at or past the end of the log gives an empty result.
std::vector<int32_t> loggedCallKinds(const FakeEncoderControl& fake, size_t first) {
    std::vector<int32_t> kinds;
    const std::vector<FakeCall> all = loggedCalls(fake);
    for (size_t i = first; i < all.size(); ++i)
        kinds.push_back(all[i].kind);
    return kinds;
}

std::string loggedCallLetters(const FakeEncoderControl& fake) {
    static const char kLetters[kFakeCallKinds + 1] = "IEDCV";
    std::string letters;
    // The range check keeps an unknown kind from indexing outside kLetters.
    for (const int32_t kind : loggedCallKinds(fake))
        letters += kind >= 0 && kind < kFakeCallKinds ? kLetters[kind] : '?';
    return letters;
}

std::vector<int16_t> loggedSamples(const FakeEncoderControl& fake, uint32_t index) {
    FakeCall call{};
    // No buffer is sized from call when the lookup returns 0.
    if (fake.getCall(index, &call) == 0)
        return {};
    std::vector<int16_t> samples(call.sampleCount);
    fake.getCallSamples(index, samples.data(), call.sampleCount);
    return samples;
}
