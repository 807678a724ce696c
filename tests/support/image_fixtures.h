// FLAC and WavPack images made by Debian's flac, metaflac and wavpack (Linux
// programs, so run outside Wine) from the WAV builder's numbered PCM. A test
// program registered with IMAGE_FIXTURES is first run as
//   PROGRAM --write-image-sources DIR
// and writes the sources (WAV files, a cue sheet) into DIR with recipe.txt,
// the commands that make the images from them; with_image_fixtures.py runs
// those, then the program's tests with VANTREL_IMAGE_FIXTURES naming DIR.
#pragma once

#include "cd_audio.h"

#include <cstdint>
#include <string>
#include <vector>

// The disc most images hold: three tracks of numbered PCM (seed 1), track 2
// with a pregap (INDEX 00 at 2 s, INDEX 01 at 2 s 37 sectors), 7 s in all.
constexpr uint64_t kFixtureDiscFrames = 7 * kCdSampleRate;
constexpr uint16_t kFixtureDiscSeed = 1;
// The sheet of that disc: disc texts, titles for tracks 1 and 3 only.
extern const char* const kFixtureDiscSheet;
// Where each track's INDEX 01 lies in the disc, in sample frames.
extern const uint64_t kFixtureTrackStarts[3];
// Where track t (0 to 2) ends: the next one's INDEX 01, or the disc's end.
uint64_t fixtureTrackEnd(size_t t);

// Damage inside the last track's audio of every image (past 90 % of the
// file): one byte flipped, or the file cut short.
void flipLateByte(std::vector<uint8_t>& bytes);
void cutLate(std::vector<uint8_t>& bytes);

// The images and the tags they were given, as the recipe writes them:
//   block.flac    the sheet as a CUESHEET block; ALBUMARTIST "Block Band", ARTIST
//                 "Someone", ALBUM "Block Album", TITLE[1] "First",
//                 CUE_TRACK3_TITLE "Third", ARTIST[2] "Guest"
//   tagged.flac   the sheet as a CUESHEET comment; ARTIST "Tag Artist", ALBUM
//                 "Tag Album", GENRE "Jazz", DATE "2001", DISCNUMBER "2",
//                 CUE_TRACK02_TITLE "Two From Tags", TITLE[3] "Not Three"
//   noseek.flac   the disc without a seek table, sheet or tags
//   plain.flac    one second (seed 5), no sheet; TITLE "Only", ARTIST "Solo"
//   bits24.flac, mono.flac, rate48.flac   one second of 24-bit stereo 44100,
//                 16-bit mono 44100, 16-bit stereo 48000
//   disc.wv       lossless with its MD5; APEv2 Cuesheet (the sheet), Artist
//                 "WV Artist", Album "WV Album", Year "2002", Title[2] "Two From APE"
//   hybrid.wv with hybrid.wvc, lossy.wv   the disc at 256 kbit/s with its
//                 MD5, with and without its correction file
//   single.wv     one second (seed 5), lossless, no tag
//   ansi.wv       one second (seed 5); APEv2 Cuesheet in Windows-1252 (one
//                 track, TITLE "Caf\xE9"), Album "\xC3\x9C" "ber" (UTF-8, as APEv2 is)
//   track1.flac, track2.flac, track3.flac   the disc cut at each INDEX 01,
//                 one file a track (track 2's pregap at the end of track1)
//   disc.wav, disc.cue   the sources themselves
std::string imageFixturePath(const std::string& name);

// Writes the sources and recipe.txt into `folder` (a Windows path).
bool writeImageSources(const std::string& folder);
