// What a sheet read from outside bytes and its split into tracks must
// satisfy, whatever the bytes were: the checks the reader fuzzers share.
// Each returns "" or what is wrong.
#pragma once

#include "sheets/cue_sheet.h"
#include "sheets/rip_plan.h"

#include <cstdint>
#include <string>
#include <vector>

// A sheet the reader accepted holds together: tracks in order, audio tracks
// with INDEX 01, modes with their sizes, every FILE index in range. A sheet
// of a decoded image (FLAC, WavPack) has 2352 bytes of samples in every
// sector of a known mode.
std::string checkCue(const Outcome& result, const CueSheet& sheet, bool decodedImage = false);

// The split of a sound sheet's image, for files of the given sizes: each
// audio track's segments lie in files that are read, inside them, in whole
// frames; data tracks are never ripped.
std::string checkPlan(const CueSheet& sheet, const std::vector<bool>& read,
                      const std::vector<uint64_t>& fileBytes, bool planned, const RipPlan& plan,
                      const std::string& error);
