#include "console/worker_link.h"

#include "platform/unicode_text.h"

#include <cstdio>
#include <cstdlib>

namespace {

// Set once, from the command line: the same for every task of the worker.
HANDLE gStopEvent = nullptr;
HANDLE gParentProcess = nullptr;
HANDLE gEndedEvent = nullptr;
// Bytes read from stdin past the last task taken (the parent sends a task
// only once the one before has ended, so this is empty between tasks).
std::string gTaskInput;
// The worker's last text for the user left a line open on stdout: a report
// must not be taken for the end of that line.
bool gOutputMidLine = false;

// Each report is a line that starts with its word; what follows the word is
// the report's fields, the path last, so that it may hold blanks.
constexpr char kProgressWord[] = "@progress ";
constexpr char kTemporaryWord[] = "@temporary ";
constexpr char kFinishedWord[] = "@finished ";
constexpr char kChecksumsWord[] = "@checksums ";
constexpr char kLoudnessWord[] = "@loudness ";
constexpr char kSucceededWord[] = "@succeeded";
constexpr char kTaskEndedWord[] = "@ended ";

constexpr char kHexDigits[] = "0123456789abcdef";

// Takes the whole text as one nonzero decimal number; an empty text, "0" or "12x" is refused and
// leaves the handle untouched.
bool parseHandle(const std::string& text, HANDLE& handle) {
    char* end = nullptr;
    const unsigned long value = std::strtoul(text.c_str(), &end, 10);
    if (text.empty() || *end != '\0' || value == 0)
        return false;
    handle = reinterpret_cast<HANDLE>(static_cast<uintptr_t>(value));
    return true;
}

// unsigned long has 32 bits on Windows, which is enough: handle values have only 32 significant
// bits, even in a 64-bit process.
std::string handleText(HANDLE handle) {
    return std::to_string(static_cast<unsigned long>(reinterpret_cast<uintptr_t>(handle)));
}

// The report as one write, flushed at once: the parent acts on it even if
// this process is ended the moment after.
void report(const std::string& line) {
    std::fflush(stdout);
    if (gOutputMidLine)
        std::fputc('\n', stdout);
    gOutputMidLine = false;
    std::fwrite(line.data(), 1, line.size(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

// `rest` becomes the index just after the word whether or not the text matches, so it means
// something only when the result is true.
bool startsWith(const std::string& text, const char* word, size_t& rest) {
    rest = std::char_traits<char>::length(word);
    return text.compare(0, rest, word) == 0;
}

// A decimal number and the blank after it, from `at` on.
bool takeNumber(const std::string& text, size_t& at, uint64_t& value) {
    const char* start = text.c_str() + at;
    char* end = nullptr;
    value = std::strtoull(start, &end, 10);
    // strtoull would skip leading blanks and accept a sign, so the first character must be a
    // digit. The closing blank is required and stepped over: "12 34 " read from 0 gives 12 and
    // moves `at` to 3.
    if (end == start || *end != ' ' || *start < '0' || *start > '9')
        return false;
    at += static_cast<size_t>(end - start) + 1;
    return true;
}

// For 32-bit fields: reads through the 64-bit function above, which a uint64_t argument selects,
// and refuses a number that would be cut off, such as 4294967296.
template <typename Word> bool takeNumber(const std::string& text, size_t& at, Word& value) {
    static_assert(sizeof(Word) == 4, "a 32-bit field");
    uint64_t wide = 0;
    if (!takeNumber(text, at, wide) || wide > 0xFFFFFFFFu)
        return false;
    value = static_cast<Word>(wide);
    return true;
}

// A track's offset windows: their words as 8 hex digits each, "-" for none.
std::string wordsText(const std::vector<uint32_t>& words) {
    if (words.empty())
        return "-";
    std::string text(words.size() * 8, '0');
    for (size_t i = 0; i < words.size(); ++i)
        for (int digit = 0; digit < 8; ++digit)
            text[i * 8 + static_cast<size_t>(digit)] =
                kHexDigits[words[i] >> (28 - 4 * digit) & 0xF];
    return text;
}

int hexValue(char c) {
    return c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
}

// The words and the blank after them, from `at` on.
bool takeWords(const std::string& text, size_t& at, std::vector<uint32_t>& words) {
    const size_t end = text.find(' ', at);
    if (end == std::string::npos)
        return false;
    const std::string field = text.substr(at, end - at);
    at = end + 1;
    words.clear();
    if (field == "-")
        return true;
    if (field.empty() || field.size() % 8 != 0 || field.size() / 8 > kOffsetWindowFrames)
        return false;
    for (size_t i = 0; i < field.size(); i += 8) {
        uint32_t word = 0;
        for (size_t digit = i; digit < i + 8; ++digit) {
            const int value = hexValue(field[digit]);
            if (value < 0)
                return false;
            word = word << 4 | static_cast<uint32_t>(value);
        }
        words.push_back(word);
    }
    return true;
}

// A value the log may leave out: "-" for none.
template <typename Value> std::string optionalText(const std::optional<Value>& value) {
    return value ? std::to_string(*value) + " " : std::string("- ");
}

template <typename Value>
bool takeOptional(const std::string& text, size_t& at, std::optional<Value>& value) {
    if (text.compare(at, 2, "- ") == 0) {
        at += 2;
        value.reset();
        return true;
    }
    uint32_t number = 0;
    if (!takeNumber(text, at, number))
        return false;
    value = static_cast<Value>(number);
    return true;
}

// A task's argument as one word of its line: no blank, line end or control
// byte in it.
void appendEscaped(const std::string& argument, std::string& line) {
    for (const char c : argument) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte > ' ' && byte != 0x7F && c != '%') {
            line += c;
            continue;
        }
        line += '%';
        line += kHexDigits[byte >> 4];
        line += kHexDigits[byte & 0xF];
    }
}

// The arguments of a task's line (without its line end); false for an
// escape that does not parse.
bool splitTaskLine(const std::string& line, std::vector<std::string>& args) {
    args.assign(1, std::string());
    for (size_t at = 0; at < line.size(); ++at) {
        const char c = line[at];
        if (c == ' ') {
            args.emplace_back();
        } else if (c != '%') {
            args.back() += c;
        } else {
            const int high = at + 2 < line.size() ? hexValue(line[at + 1]) : -1;
            const int low = high >= 0 ? hexValue(line[at + 2]) : -1;
            if (low < 0)
                return false;
            args.back() += static_cast<char>(high << 4 | low);
            at += 2;
        }
    }
    return true;
}

} // namespace

bool takeWorkerArguments(std::vector<std::string>& args, bool& isWorker) {
    isWorker = !args.empty() && args[0] == kWorkerOption;
    if (!isWorker)
        return true;
    if (args.size() != 4 || !parseHandle(args[1], gStopEvent) ||
        !parseHandle(args[2], gParentProcess) || !parseHandle(args[3], gEndedEvent)) {
        gStopEvent = gParentProcess = gEndedEvent = nullptr;
        return false;
    }
    args.clear();
    return true;
}

bool runningAsWorker() {
    return gStopEvent != nullptr;
}

// A timeout of zero polls without blocking, so this can be asked often. WAIT_TIMEOUT from both
// handles means that the event is not set and the parent still runs.
bool parentWantsStop() {
    if (!runningAsWorker())
        return false;
    // A handle that no longer waits (closed, or never one) counts as a
    // parent gone: the worker must not run on unwatched.
    return WaitForSingleObject(gStopEvent, 0) != WAIT_TIMEOUT ||
           WaitForSingleObject(gParentProcess, 0) != WAIT_TIMEOUT;
}

void passWorkerText(std::FILE* stream, const std::string& utf8) {
    std::fwrite(utf8.data(), 1, utf8.size(), stream);
    std::fflush(stream);
    if (stream == stdout && !utf8.empty())
        gOutputMidLine = utf8.back() != '\n';
}

// Does not check for a worker itself, unlike the other reports: the caller must, or the line lands
// in the user's output.
void reportWorkerProgress(uint64_t frames) {
    report(kProgressWord + std::to_string(frames));
}

void reportWorkerTemporary(const std::wstring& path) {
    if (runningAsWorker())
        report(kTemporaryWord + utf8Of(path));
}

void reportWorkerFinished(const FinishedFile& file) {
    if (runningAsWorker())
        report(kFinishedWord + std::to_string(file.size) + " " +
               std::to_string(file.identity.volumeSerial) + " " +
               std::to_string(file.identity.indexHigh) + " " +
               std::to_string(file.identity.indexLow) + " " + file.path);
}

void reportWorkerChecksums(const TrackChecksums& sums) {
    if (runningAsWorker())
        report(kChecksumsWord + std::to_string(sums.copyCrc) + " " +
               std::to_string(sums.copyCrcWithoutNullSamples) + " " +
               std::to_string(sums.accurateRipV1) + " " + std::to_string(sums.accurateRipV2) + " " +
               std::to_string(sums.frames) + " " + std::to_string(sums.bytesWithoutNullSamples) +
               (sums.windows.kept
                    ? " " + std::to_string(sums.windows.countedSum) + " " +
                          wordsText(sums.windows.head) + " " + wordsText(sums.windows.tail)
                    : std::string()));
}

void reportWorkerLoudness(const std::string& measurement) {
    if (runningAsWorker())
        report(kLoudnessWord + measurement);
}

void reportWorkerSucceeded() {
    if (runningAsWorker())
        report(kSucceededWord);
}

void reportWorkerTaskEnded(int exitCode) {
    report(kTaskEndedWord + std::to_string(exitCode));
    SetEvent(gEndedEvent); // the parent need not wait for its next look
}

bool readWorkerTask(std::vector<std::string>& args) {
    const HANDLE input = GetStdHandle(STD_INPUT_HANDLE);
    size_t end;
    while ((end = gTaskInput.find('\n')) == std::string::npos) {
        char chunk[4096];
        DWORD got = 0;
        if (!ReadFile(input, chunk, sizeof chunk, &got, nullptr) || got == 0)
            return false;
        gTaskInput.append(chunk, got);
    }
    const std::string line = gTaskInput.substr(0, end);
    gTaskInput.erase(0, end + 1);
    return splitTaskLine(line, args);
}

std::string workerTaskLine(const std::vector<std::string>& args) {
    std::string line;
    for (size_t i = 0; i < args.size(); ++i) {
        if (i > 0)
            line += ' ';
        appendEscaped(args[i], line);
    }
    return line + "\n";
}

WorkerLine readWorkerLine(const std::string& text) {
    WorkerLine read;
    size_t at = 0;
    if (startsWith(text, kProgressWord, at)) {
        read.frames = std::strtoull(text.c_str() + at, nullptr, 10);
        read.kind = WorkerLine::Progress;
    } else if (startsWith(text, kTemporaryWord, at) && at < text.size()) {
        read.temporary = widen(text.substr(at));
        read.kind = WorkerLine::Temporary;
    } else if (text == kSucceededWord) {
        read.kind = WorkerLine::Succeeded;
    } else if (startsWith(text, kTaskEndedWord, at)) {
        const std::string code = text.substr(at);
        char* end = nullptr;
        const long value = std::strtol(code.c_str(), &end, 10);
        if (!code.empty() && *end == '\0' && value >= 0 && value <= 255) {
            read.exitCode = static_cast<int>(value);
            read.kind = WorkerLine::TaskEnded;
        }
    } else if (startsWith(text, kChecksumsWord, at)) {
        TrackChecksums& sums = read.checksums;
        // Each number is followed by a blank, the last by the line's end.
        const std::string fields = text + " ";
        if (takeNumber(fields, at, sums.copyCrc) &&
            takeNumber(fields, at, sums.copyCrcWithoutNullSamples) &&
            takeNumber(fields, at, sums.accurateRipV1) &&
            takeNumber(fields, at, sums.accurateRipV2) && takeNumber(fields, at, sums.frames) &&
            takeNumber(fields, at, sums.bytesWithoutNullSamples)) {
            // Then, when the track kept them, its offset windows.
            OffsetWindows& windows = sums.windows;
            windows.kept = at < fields.size();
            if (!windows.kept || (takeNumber(fields, at, windows.countedSum) &&
                                  takeWords(fields, at, windows.head) &&
                                  takeWords(fields, at, windows.tail) && at == fields.size()))
                read.kind = WorkerLine::Checksums;
        }
    } else if (startsWith(text, kLoudnessWord, at)) {
        read.loudness = text.substr(at);
        read.kind = WorkerLine::Loudness;
    } else if (startsWith(text, kFinishedWord, at)) {
        FinishedFile& file = read.finished;
        if (takeNumber(text, at, file.size) && takeNumber(text, at, file.identity.volumeSerial) &&
            takeNumber(text, at, file.identity.indexHigh) &&
            takeNumber(text, at, file.identity.indexLow) && at < text.size()) {
            file.path = text.substr(at);
            read.kind = WorkerLine::Finished;
        }
    }
    return read;
}

std::string loggedTrackText(const LoggedTrack& track) {
    const LoggedAccurateRip& said = track.accurateRip;
    return std::to_string(track.number) + " " + optionalText(track.copyCrc) +
           optionalText(track.copyCrcWithoutNullSamples) + optionalText(track.accurateRipV1) +
           optionalText(track.accurateRipV2) + std::to_string(static_cast<int>(said.verdict)) +
           " " + optionalText(said.confidence) + optionalText(said.databaseValue) + said.line;
}

bool readLoggedTrackText(const std::string& text, LoggedTrack& track) {
    track = LoggedTrack{};
    LoggedAccurateRip& said = track.accurateRip;
    size_t at = 0;
    uint32_t number = 0, verdict = 0;
    if (!takeNumber(text, at, number) || !takeOptional(text, at, track.copyCrc) ||
        !takeOptional(text, at, track.copyCrcWithoutNullSamples) ||
        !takeOptional(text, at, track.accurateRipV1) ||
        !takeOptional(text, at, track.accurateRipV2) || !takeNumber(text, at, verdict) ||
        verdict > static_cast<uint32_t>(AccurateRipVerdict::NotInDatabase) ||
        !takeOptional(text, at, said.confidence) || !takeOptional(text, at, said.databaseValue))
        return false;
    track.number = static_cast<int>(number);
    said.verdict = static_cast<AccurateRipVerdict>(verdict);
    said.line = text.substr(at);
    return true;
}

std::vector<std::string> workerArguments(HANDLE stopEvent, HANDLE parentProcess,
                                         HANDLE endedEvent) {
    return {kWorkerOption, handleText(stopEvent), handleText(parentProcess),
            handleText(endedEvent)};
}
