#include "host/expected_output.h"

#include "support/wav_builder.h"

#include "support/scratch_folder.h"

#include <windows.h>

#include <algorithm>
#include <cstring>

Bytes tag(const std::string& title, const std::string& artist, const std::string& album,
          uint8_t genre) {
    return oracle::id3v1Tag(title, artist, album, genre);
}

Bytes frames(const Bytes& pcm, size_t first, size_t count) {
    return Bytes(pcm.begin() + static_cast<long>(first * 4),
                 pcm.begin() + static_cast<long>((first + count) * 4));
}

Bytes operator+(Bytes a, const Bytes& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

Bytes textBytes(const std::string& text) {
    return Bytes(text.begin(), text.end());
}

Bytes cdWav(const Bytes& pcm) {
    return WavBuilder().fmt(1, 2, 44100, 16).data(pcm).bytes();
}

bool contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

bool writeSilentWav(const std::string& path, uint32_t dataBytes) {
    const Bytes header = cdWavHeader(dataBytes);
    writeFileBytes(path, header);
    const HANDLE file =
        CreateFileW(widePath(path).c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    LARGE_INTEGER end;
    end.QuadPart = static_cast<LONGLONG>(header.size()) + dataBytes;
    const bool extended = file != INVALID_HANDLE_VALUE &&
                          SetFilePointerEx(file, end, nullptr, FILE_BEGIN) && SetEndOfFile(file);
    if (file != INVALID_HANDLE_VALUE)
        CloseHandle(file);
    return extended;
}
