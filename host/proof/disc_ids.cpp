/*
 * Works out three disc IDs from one table of contents. discIds is the entry that gathers them: it
 * runs the three calculations, each of which returns false rather than guess, and turns the
 * failures into notes for the user. AccurateRip and FreeDB share the test that the lead-out is
 * known, and the AccurateRip result carries the FreeDB ID inside it. MusicBrainz has its own,
 * looser test, so it can succeed where the other two fail.
 */
#include "proof/disc_ids.h"

#include "core/hex_text.h"
#include "proof/sha1.h"
#include "cd_audio.h"

namespace {

constexpr int kMusicBrainzTrackSlots = 99;

// An offset as disc time, in whole seconds.
uint32_t startSecond(uint32_t offset) {
    return (offset + kTimeOfSectorZero) / kSectorsPerSecond;
}

uint32_t digitSum(uint32_t value) {
    uint32_t sum = 0;
    for (; value > 0; value /= 10)
        sum += value % 10;
    return sum;
}

// Besides the lead-out, this makes sure there is a first track, which freedbDiscId reads with
// front().
bool allKnown(const DiscToc& toc) {
    return !toc.tracks.empty() && toc.leadOutKnown();
}

// Base64 with the letters that fit a URL and a file name.
std::string musicBrainzBase64(const Sha1Digest& digest) {
    static const char kLetters[] =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789._";
    std::string text;
    for (size_t i = 0; i < digest.size(); i += 3) {
        // A SHA-1 digest has 20 bytes, so the last group holds two: it gives three letters and one
        // '-', 28 characters in total.
        const size_t left = digest.size() - i;
        const uint32_t group = uint32_t{digest[i]} << 16 |
                               (left > 1 ? uint32_t{digest[i + 1]} << 8 : 0) |
                               (left > 2 ? digest[i + 2] : 0);
        text += kLetters[group >> 18 & 63];
        text += kLetters[group >> 12 & 63];
        text += left > 1 ? kLetters[group >> 6 & 63] : '-';
        text += left > 2 ? kLetters[group & 63] : '-';
    }
    return text;
}

} // namespace

bool accurateRipDiscId(const DiscToc& toc, AccurateRipDiscId& id) {
    id = AccurateRipDiscId{};
    // The FreeDB ID is filled in here, before the audio tracks are counted, so it stays in `id`
    // even when the function then fails for want of audio.
    if (!allKnown(toc) || !freedbDiscId(toc, id.freedbId))
        return false;
    uint32_t number = 0;
    for (const TocTrack& track : toc.tracks) {
        if (!track.audio)
            continue;
        // Data tracks are skipped without using up a number. Audio at 0 and 100 with lead-out 250
        // gives id1 = 350 and id2 = 1*1 + 100*2 + 250*3 = 951.
        ++number;
        id.id1 += track.offset;
        id.id2 += (track.offset > 0 ? track.offset : 1) * number;
    }
    if (number == 0)
        return false;
    id.id1 += toc.leadOut;
    id.id2 += toc.leadOut * (number + 1);
    id.audioTracks = static_cast<int>(number);
    return true;
}

bool freedbDiscId(const DiscToc& toc, uint32_t& id) {
    if (!allKnown(toc))
        return false;
    uint32_t digits = 0;
    for (const TocTrack& track : toc.tracks)
        digits += digitSum(startSecond(track.offset));
    // Each end is cut to whole seconds before subtracting: from 1.9 s to 10.1 s counts as 10 - 1 =
    // 9, not 8.
    const uint32_t seconds = startSecond(toc.leadOut) - startSecond(toc.tracks.front().offset);
    id = (digits % 255) << 24 | seconds << 8 | static_cast<uint32_t>(toc.tracks.size());
    return true;
}

bool musicBrainzDiscId(const DiscToc& toc, std::string& id) {
    id.clear();
    // The first session: up to an enhanced CD's data session, which begins
    // a session gap after the first session's lead-out.
    size_t count = 0;
    while (count < toc.tracks.size() && toc.tracks[count].session == 1)
        ++count;
    // The last track's start is known only if no earlier track has an unknown length; its own
    // length may still be missing here.
    if (count == 0 || !toc.known(count - 1))
        return false;
    uint32_t leadOut = 0;
    if (count < toc.tracks.size()) {
        // The data track's start stands in for the lead-out, so a data track of unknown length
        // does no harm. The gap test keeps the unsigned subtraction below from wrapping.
        if (!toc.known(count) || toc.tracks[count].offset < kSessionGapSectors)
            return false;
        leadOut = toc.tracks[count].offset - kSessionGapSectors;
    } else if (toc.leadOutKnown()) {
        leadOut = toc.leadOut;
    } else {
        return false;
    }
    std::string text = upperHex(static_cast<uint32_t>(toc.tracks.front().number), 2) +
                       upperHex(static_cast<uint32_t>(toc.tracks[count - 1].number), 2) +
                       upperHex(leadOut + kTimeOfSectorZero, 8);
    uint32_t slots[kMusicBrainzTrackSlots] = {};
    for (size_t i = 0; i < count; ++i) {
        const int number = toc.tracks[i].number;
        if (number < 1 || number > kMusicBrainzTrackSlots)
            return false;
        // Slots go by track number, not position, and those without a track stay 0 yet are still
        // hashed.
        slots[number - 1] = toc.tracks[i].offset + kTimeOfSectorZero;
    }
    for (uint32_t slot : slots)
        text += upperHex(slot, 8);
    id = musicBrainzBase64(sha1(text));
    return true;
}

DiscIds discIds(const DiscToc& toc) {
    DiscIds ids;
    ids.accurateRipKnown = accurateRipDiscId(toc, ids.accurateRip);
    // Asked separately because a disc with data tracks only has a FreeDB ID but no AccurateRip ID.
    ids.freedbKnown = freedbDiscId(toc, ids.accurateRip.freedbId);
    musicBrainzDiscId(toc, ids.musicBrainz);
    if (ids.freedbKnown && !ids.accurateRipKnown)
        ids.notes.push_back("the disc has no audio track, so it has no AccurateRip ID");
    std::string missing;
    if (!ids.freedbKnown)
        missing = "AccurateRip and FreeDB IDs are";
    // musicBrainzDiscId leaves the string empty on failure, which is why its return value can be
    // ignored above.
    if (ids.musicBrainz.empty())
        missing = missing.empty() ? "MusicBrainz disc ID is"
                                  : "AccurateRip, FreeDB and MusicBrainz IDs are";
    if (!missing.empty()) {
        // The last reason covers what only MusicBrainz refuses, such as a track number outside 1
        // to 99.
        const std::string why =
            toc.tracks.empty() ? "the table of contents lists no track"
            : !toc.leadOutKnown()
                ? "the length of track " + std::to_string(toc.unknownLengthTrack) + " is not known"
                : "the table of contents does not hold together";
        ids.notes.push_back(why + ", so the " + missing + " not worked out");
    }
    return ids;
}
