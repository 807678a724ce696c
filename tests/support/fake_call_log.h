// Reading the encoder double's call log.
#pragma once

#include "fakes/fake_encoder_control.h"

#include <cstdint>
#include <string>
#include <vector>

std::vector<FakeCall> loggedCalls(const FakeEncoderControl& fake);
std::vector<FakeCall> loggedCallsOf(const FakeEncoderControl& fake, int32_t kind);
// The kinds of the calls from index first on, in order.
std::vector<int32_t> loggedCallKinds(const FakeEncoderControl& fake, size_t first = 0);
// The calls as letters, in order: I(nit), E(ncode), D(einit), C(lose), V(ersion).
std::string loggedCallLetters(const FakeEncoderControl& fake);
// The samples that call index (a beEncodeChunk) was given.
std::vector<int16_t> loggedSamples(const FakeEncoderControl& fake, uint32_t index);
