// Extraction logs as rippers write them, in English: a track rip's and an
// image rip's log of the Windows ripper, and a log with CRC32 hashes and
// AccurateRip signatures of the macOS ripper, of an enhanced CD. The tests
// of the log reader and its fuzzer start from them.
#pragma once

#include <string>

// Three audio tracks at 0, 9000 and 22500, the lead-out at 30000. Track 1
// accurately ripped (confidence 12, v2 5D3E2F1A); track 2 not (its v2
// 11223344, the database's 55667788); track 3 not in the database. Copy CRCs
// 1A2B3C4D, 0BADF00D and CAFEBABE. CRLF line ends, as in the files.
extern const std::string kTrackModeLog;
// The same disc as one image: the range's Copy CRC 9E8D7C6B, and the
// AccurateRip summary: track 1 v2 5D3E2F1A (12), track 2 v1 6E4F3A2B (9),
// track 3 not accurate (v2 7F5A4B3C, the database's 01020304).
extern const std::string kImageModeLog;
// Audio tracks at 0 and 9000, the data track at 41400 to 46399. All tracks
// CRC32 3C2B1A09, without null samples 4D3C2B1A; track 1 CRC32 1A2B3C4D,
// skip zero 2B3C4D5E, v1 6F1A9E5B, v2 88A6E4D0, accurately ripped (3+14);
// track 2 CRC32 0BADF00D, skip zero 1CBE011E, v1 11223344, v2 55667788,
// may not be accurate. LF line ends.
extern const std::string kSignatureLog;
// The same three tracks as kTrackModeLog, in whipper's YAML: Copy CRCs
// 1A2B3C4D, 0BADF00D, CAFEBABE; track 1 exact by v1 (6F1A9E5B, 10) and v2
// (88A6E4D0, 15); track 2's v2 11223344 no exact match (the database's
// 55667788, confidence 3); track 3 not in the database. LF line ends.
extern const std::string kWhipperLog;
