/*
 * Carries the program's messages to their stream in the encoding the receiver needs. The print
 * functions build UTF-8 text and hand it to writeText, which picks one of three ways: the parent's
 * pipe for a worker, the wide call for a console, or ANSI bytes for a file or pipe. The stream's
 * buffer is flushed before the handle is written directly, or earlier buffered output would come
 * out after later text. exitAfter turns a failed outcome into both a message and an exit code.
 */
#include "console/console_messages.h"

#include "console/worker_link.h"
#include "platform/unicode_text.h"

#include <windows.h>

#include <cstdarg>
#include <io.h>
#include <vector>

namespace {

// Formats twice, first to measure and then to fill. The measuring call uses up its va_list, hence
// the copy. An empty result and a formatting error both give "".
std::string formatted(const char* format, va_list args) {
    va_list copy;
    va_copy(copy, args);
    const int length = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    if (length <= 0)
        return std::string();
    // One byte more than the length, for the terminator vsnprintf writes; the returned string
    // leaves it out.
    std::vector<char> text(static_cast<size_t>(length) + 1);
    std::vsnprintf(text.data(), text.size(), format, args);
    return std::string(text.data(), static_cast<size_t>(length));
}

// The text in one write, with the C runtime's text-mode line ends (CR LF):
// its own writes to a character device (stdout sent to /dev/null) go a
// byte at a time under Wine, 9 ms for a track's two lines.
void writeWhole(HANDLE handle, const std::string& text) {
    std::string withLineEnds;
    withLineEnds.reserve(text.size() + text.size() / 16);
    for (const char c : text) {
        if (c == '\n')
            withLineEnds += '\r';
        withLineEnds += c;
    }
    // WriteFile may take only part of the text, so the rest is offered again. A write of 0 bytes
    // ends the loop, which would otherwise never finish.
    for (size_t done = 0; done < withLineEnds.size();) {
        DWORD written = 0;
        if (!WriteFile(handle, withLineEnds.data() + done,
                       static_cast<DWORD>(withLineEnds.size() - done), &written, nullptr) ||
            written == 0)
            return;
        done += written;
    }
}

} // namespace

void writeText(std::FILE* stream, const std::string& utf8) {
    if (stream == stderr)
        std::fflush(stdout); // errors after the lines they follow
    std::fflush(stream);
    // Must come before the console check: a worker's text goes through the link, which keeps track
    // of whether a line was left open.
    if (runningAsWorker()) {
        passWorkerText(stream, utf8);
        return;
    }
    const HANDLE handle = reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(stream)));
    DWORD mode = 0;
    // GetConsoleMode succeeds only on a console handle, which makes it the test for a redirected
    // stream.
    if (handle != INVALID_HANDLE_VALUE && GetConsoleMode(handle, &mode)) {
        const std::wstring wide = widen(utf8);
        DWORD written = 0;
        if (!wide.empty())
            WriteConsoleW(handle, wide.data(), static_cast<DWORD>(wide.size()), &written, nullptr);
        return;
    }
    if (handle != INVALID_HANDLE_VALUE)
        writeWhole(handle, utf8ToAnsi(utf8));
}

void printOut(const char* format, ...) {
    va_list args;
    va_start(args, format);
    writeText(stdout, formatted(format, args));
    va_end(args);
}

void printTo(std::FILE* stream, const char* format, ...) {
    va_list args;
    va_start(args, format);
    writeText(stream, formatted(format, args));
    va_end(args);
}

// The message is joined on, not used as a format, so a '%' in a path prints as it is.
void printError(const std::string& message) {
    writeText(stderr, "vantrel-host: " + message + "\n");
}

void printWarning(const std::string& message) {
    writeText(stderr, "vantrel-host: warning: " + message + "\n");
}

void printNote(const std::string& message) {
    writeText(stdout, "note: " + message + "\n");
}

void printNotices(const Outcome& outcome) {
    for (const std::string& warning : outcome.warnings)
        printWarning(warning);
    for (const std::string& note : outcome.notes)
        printNote(note);
}

int usageError(const std::string& message) {
    printError(message);
    writeText(stderr, "Run 'vantrel-host help' for the commands and their options.\n");
    return kExitUsage;
}

int refusal(const std::string& message) {
    printError(message);
    return kExitUsage;
}

int exitAfter(const Outcome& failed) {
    // Run faults leave the switch and end with kExitFailed; the two command line faults return
    // kExitUsage.
    switch (failed.fault) {
    case Outcome::Fault::Usage:
        return usageError(failed.error);
    case Outcome::Fault::Refusal:
        return refusal(failed.error);
    case Outcome::Fault::Run:
        break;
    }
    printError(failed.error);
    return kExitFailed;
}
