/*
 * Builds the byte strings and cue sheet texts that tests feed to a program or compare with its
 * real output. The PCM helpers pass `Bytes` by value, so a test can cut an input with `frames`,
 * append a `tag` with `+` and compare the sum with a whole file. The functions share no state, and
 * `writeSilentWav` alone touches the disk.
 */
#include "host/expected_output.h"

#include "support/wav_builder.h"

#include "support/scratch_folder.h"

#include <windows.h>

#include <cstdio>

Bytes tag(const std::string& title, const std::string& artist, const std::string& album,
          uint8_t genre) {
    return oracle::id3v1Tag(title, artist, album, genre);
}

// `first + count` must not exceed the frames that `pcm` holds.
Bytes frames(const Bytes& pcm, size_t first, size_t count) {
    return Bytes(pcm.begin() + static_cast<long>(first * kBytesPerFrame),
                 pcm.begin() + static_cast<long>((first + count) * kBytesPerFrame));
}

Bytes operator+(Bytes a, const Bytes& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

Bytes textBytes(const std::string& text) {
    return Bytes(text.begin(), text.end());
}

Bytes cdWav(const Bytes& pcm) {
    return WavBuilder().fmt(1, kCdChannels, kCdSampleRate, 8 * kBytesPerSample).data(pcm).bytes();
}

// At 75 sectors a second, 160 sectors give 00:02:10.
std::string cueTime(size_t sectors) {
    const size_t seconds = sectors / kSectorsPerSecond;
    char text[32];
    std::snprintf(text, sizeof text, "%02zu:%02zu:%02zu", seconds / 60, seconds % 60,
                  sectors % kSectorsPerSecond);
    return text;
}

bool contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

// The search resumes one character on, so "aa" is found twice in "aaa".
size_t occurrences(const std::string& text, const std::string& part) {
    size_t count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++count;
    return count;
}

bool writeSilentWav(const std::string& path, uint32_t dataBytes) {
    const Bytes header = cdWavHeader(dataBytes);
    writeFileBytes(path, header);
    const HANDLE file =
        CreateFileW(widePath(path).c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    LARGE_INTEGER end;
    // Widened to 64 bits before the sum, so a size near 4 GiB does not wrap.
    end.QuadPart = static_cast<LONGLONG>(header.size()) + dataBytes;
    const bool extended = file != INVALID_HANDLE_VALUE &&
                          SetFilePointerEx(file, end, nullptr, FILE_BEGIN) && SetEndOfFile(file);
    if (file != INVALID_HANDLE_VALUE)
        CloseHandle(file);
    return extended;
}

std::string cueTrack(size_t number, const std::string& title, size_t firstSector) {
    char track[16];
    std::snprintf(track, sizeof track, "%02zu", number);
    return std::string("  TRACK ") + track + " AUDIO\n    TITLE \"" + title + "\"\n    INDEX 01 " +
           cueTime(firstSector) + "\n";
}
