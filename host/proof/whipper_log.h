// whipper's extraction logs: YAML, read through libyaml. "Log created by:
// whipper 0.9.0 ...", a "TOC:" map of numbered tracks (Start, Length, Start
// sector, End sector), "Tracks:" with each track's Test CRC, Copy CRC and
// "AccurateRip v1:"/"AccurateRip v2:" (Result, Confidence, Local CRC, Remote
// CRC), and a closing "SHA-256 hash".
#pragma once

#include "proof/extraction_log.h"
#include "core/outcome.h"

#include <string_view>

// The text (UTF-8) begins as whipper's logs do.
bool isWhipperLog(std::string_view text);

// Fails, saying why, for text that is no YAML or holds none of a log's
// values; warns of values that cannot be read.
Outcome readWhipperLog(std::string_view text, ExtractionLog& log);
