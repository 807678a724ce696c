// vantrel-host in a console, as a user at a command prompt runs it: names
// shown with every character, and Ctrl+C in the middle of a file. The test
// program opens a console of its own, which the host's runs share.
#include "host/expected_output.h"
#include "host/host_install.h"
#include "host/three_track_disc.h"
#include "host/worker_processes.h"
#include "support/environment.h"
#include "support/wav_builder.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <cstdio>
#include <cwchar>
#include <thread>

namespace {

// A console for this program, with its standard handles on it while the
// object lives (AllocConsole puts them there; the children take them);
// Ctrl+C is swallowed here.
class OwnConsole {
  public:
    OwnConsole() {
        for (DWORD which : kStandard)
            saved_.push_back(GetStdHandle(which));
        FreeConsole();
        made_ = AllocConsole() != 0;
        output_ =
            CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE,
                        FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
        SetConsoleCtrlHandler(swallow, TRUE);
    }
    ~OwnConsole() {
        SetConsoleCtrlHandler(swallow, FALSE);
        CloseHandle(output_);
        FreeConsole();
        for (size_t i = 0; i < saved_.size(); ++i)
            SetStdHandle(kStandard[i], saved_[i]);
    }
    OwnConsole(const OwnConsole&) = delete;
    OwnConsole& operator=(const OwnConsole&) = delete;

    bool made() const { return made_ && output_ != INVALID_HANDLE_VALUE; }

    // Every line written so far, each ended by '\n', trailing blanks dropped.
    std::wstring text() const {
        CONSOLE_SCREEN_BUFFER_INFO info;
        GetConsoleScreenBufferInfo(output_, &info);
        std::wstring all;
        for (SHORT row = 0; row <= info.dwCursorPosition.Y; ++row) {
            std::wstring line(static_cast<size_t>(info.dwSize.X), L' ');
            DWORD got = 0;
            ReadConsoleOutputCharacterW(output_, &line[0], static_cast<DWORD>(line.size()),
                                        COORD{0, row}, &got);
            line.resize(got);
            line.erase(line.find_last_not_of(L' ') + 1);
            all += line + L"\n";
        }
        return all;
    }

  private:
    // Not SetConsoleCtrlHandler(nullptr, TRUE): the children would inherit that.
    static BOOL WINAPI swallow(DWORD) { return TRUE; }
    static constexpr DWORD kStandard[3] = {STD_INPUT_HANDLE, STD_OUTPUT_HANDLE, STD_ERROR_HANDLE};
    std::vector<HANDLE> saved_;
    HANDLE output_ = INVALID_HANDLE_VALUE;
    bool made_ = false;
};

bool shows(const std::wstring& screen, const std::wstring& part) {
    return screen.find(part) != std::wstring::npos;
}

std::string narrow(const std::wstring& text) {
    std::string bytes;
    for (wchar_t c : text)
        bytes += c < 0x80 ? static_cast<char>(c) : '?';
    return bytes;
}

TEST(ConsoleOutput, ShowsNamesWithEveryCharacter) {
    HostInstall host;
    OwnConsole console;
    ASSERT_TRUE(console.made());
    const std::string cyrillic = "\xD0\x9A\xD0\xB8\xD0\xBD\xD0\xBE"; // Кино
    const std::string japanese = "\xE5\xA4\x9C\xE3\x81\xAB";         // 夜に
    writeFileBytes(host.file(cyrillic + ".wav"), cdWav(numberedPcm(kSector)));
    RunOptions onConsole;
    onConsole.onConsole = true;

    HostRun run = host.run({"encode", cyrillic + ".wav", japanese + ".mp3"}, onConsole);
    EXPECT_EQ(0u, run.exitCode);
    run = host.run({"encode", cyrillic + ".wav", cyrillic + ".wav"}, onConsole);
    EXPECT_EQ(2u, run.exitCode);
    const std::wstring screen = console.text();
    EXPECT_TRUE(shows(screen, L"\u591C\u306B.mp3: 0:00.01, ")) << narrow(screen);
    EXPECT_TRUE(shows(screen, L"the output \u041A\u0438\u043D\u043E.wav is the input "
                              L"\u041A\u0438\u043D\u043E.wav"))
        << narrow(screen);
}

// Several discs ripped in workers: the one progress line counts the discs
// done as well as the tracks.
TEST(ConsoleOutput, TheBatchLineOfSeveralDiscsCountsDiscsAndTracks) {
    HostInstall host;
    OwnConsole console;
    ASSERT_TRUE(console.made());
    for (const std::string disc : {"a", "b"}) {
        // 60 MB of silence each, long enough to be seen in the middle.
        ASSERT_TRUE(writeSilentWav(host.file(disc + ".wav"), 60u << 20));
        writeFileBytes(host.file(disc + ".cue"),
                       textBytes("TITLE \"" + disc + "\"\nFILE \"" + disc + ".wav\" WAVE\n" +
                                 cueTrack(1, "One", 0) + cueTrack(2, "Two", 9000) +
                                 cueTrack(3, "Three", 18000)));
    }
    RunOptions options;
    options.onConsole = true;
    std::wstring line;
    options.whileRunning = [&] {
        const std::wstring screen = console.text();
        const size_t at = screen.find(L"/2 discs, ");
        if (at == std::wstring::npos)
            return false;
        const size_t start = screen.rfind(L'\n', at) + 1; // npos + 1 is 0
        line = screen.substr(start, screen.find(L'\n', at) - start);
        return true;
    };
    const HostRun run = host.run(
        {"rip", "a.cue", "b.cue", "--output-dir", "out", "--name", "%album%/%track%", "-j", "2"},
        options);
    EXPECT_EQ(0u, run.exitCode);
    ASSERT_FALSE(line.empty()) << "no line counting discs was seen: " << narrow(console.text());
    unsigned discs = 0, tracks = 0;
    EXPECT_EQ(2, std::swscanf(line.c_str(), L"%u/2 discs, %u/6 tracks, ", &discs, &tracks))
        << narrow(line);
    EXPECT_LE(discs, 2u) << narrow(line);
    EXPECT_LE(tracks, 6u) << narrow(line);
    EXPECT_LE(discs * 3, tracks) << "a disc is done only with all its tracks: " << narrow(line);
}

TEST(Interrupt, CtrlCEndsTheFileInProgressAndRemovesItsTemporary) {
    HostInstall host;
    OwnConsole console;
    ASSERT_TRUE(console.made());
    // 400 MB of silence: long enough to be caught in the middle.
    ASSERT_TRUE(writeSilentWav(host.file("long.wav"), 400u << 20));

    RunOptions options;
    options.onConsole = true;
    bool temporarySeen = false;
    options.whileRunning = [&] {
        for (const std::string& name : filesIn(host.file("")))
            temporarySeen |= name.compare(0, 14, ".vantrel-host-") == 0;
        if (temporarySeen)
            GenerateConsoleCtrlEvent(CTRL_C_EVENT, 0);
        return temporarySeen;
    };
    const HostRun run = host.run({"encode", "long.wav", "long.mp3"}, options);
    ASSERT_TRUE(temporarySeen) << "the run ended before its temporary was seen";
    EXPECT_EQ(1u, run.exitCode);
    EXPECT_TRUE(shows(console.text(), L"long.mp3 was not written: interrupted"))
        << narrow(console.text());
    EXPECT_EQ(
        (std::vector<std::string>{"BLADEENC.DLL", "Vantrel.dll", "long.wav", "vantrel-host.exe"}),
        filesIn(host.file("")))
        << "no temporary and no output are left";
}

// Ctrl+C in a parallel run: every worker stops and removes its temporary, no
// file is started after it, and the closing line counts every file once.
TEST(Interrupt, CtrlCStopsEveryWorkerAndTheCountAddsUp) {
    HostInstall host;
    OwnConsole console;
    ASSERT_TRUE(console.made());
    std::vector<std::string> args = {"encode"};
    for (int i = 0; i < 6; ++i) {
        const std::string name = "long" + std::to_string(i) + ".wav";
        ASSERT_TRUE(writeSilentWav(host.file(name), 100u << 20));
        args.push_back(name);
    }
    for (const char* extra : {"--output-dir", "out", "-j", "2"})
        args.push_back(extra);
    RunOptions options;
    options.onConsole = true;
    bool temporarySeen = false;
    options.whileRunning = [&] {
        for (const std::string& name : filesIn(host.file("out")))
            temporarySeen |= name.compare(0, 14, ".vantrel-host-") == 0;
        if (temporarySeen)
            GenerateConsoleCtrlEvent(CTRL_C_EVENT, 0);
        return temporarySeen;
    };
    const HostRun run = host.run(args, options);
    ASSERT_TRUE(temporarySeen) << "the run ended before a temporary was seen";
    EXPECT_EQ(1u, run.exitCode);
    const std::string screen = narrow(console.text());
    const size_t line = screen.find("interrupted: ");
    ASSERT_NE(std::string::npos, line) << screen;
    unsigned failed = 0, of = 0, notStarted = 0;
    ASSERT_EQ(3, std::sscanf(screen.c_str() + line, "interrupted: %u of %u files failed and %u w",
                             &failed, &of, &notStarted))
        << screen.substr(line);
    const std::vector<std::string> left = filesIn(host.file("out"));
    for (const std::string& name : left)
        EXPECT_EQ(std::string::npos, name.find(".partial")) << "a temporary is left: " << name;
    EXPECT_EQ(6u, of);
    EXPECT_LE(1u, notStarted) << "files were started after the Ctrl+C";
    EXPECT_EQ(6u, failed + notStarted + left.size()) << screen.substr(line);
}

size_t occurrences(const std::wstring& text, const std::wstring& part) {
    size_t count = 0;
    for (size_t at = text.find(part); at != std::wstring::npos; at = text.find(part, at + 1))
        ++count;
    return count;
}

// Ctrl+C once every track is done, while the database is asked about the
// first of two discs (by a server that never answers): the question is
// cancelled, neither disc is proved nor given its log (each keeps the log of
// its begun rip), and the run says it was interrupted.
TEST(Interrupt, CtrlCWhileTheDatabaseIsAskedEndsTheRun) {
    const std::string server = fromEnvironment("VANTREL_HTTP_URL");
    ASSERT_FALSE(server.empty()) << "run by with_http_server.py";
    HostInstall host;
    OwnConsole console;
    ASSERT_TRUE(console.made());
    writeThreeTrackDisc(host);
    const Bytes sheet = readFileBytes(host.file("disc.cue"));
    writeFileBytes(host.file("second.cue"), textBytes("TITLE \"Second\"\r\n") + sheet);
    for (const char* jobs : {"1", "3"}) {
        SCOPED_TRACE(jobs);
        const std::string out = std::string("out") + jobs;
        RunOptions options;
        options.onConsole = true;
        const size_t summariesBefore = occurrences(console.text(), L"  Copy CRC ");
        bool asked = false;
        options.whileRunning = [&] {
            if (occurrences(console.text(), L"  Copy CRC ") < summariesBefore + 6)
                return false;
            Sleep(300); // the question on its way
            asked = GenerateConsoleCtrlEvent(CTRL_C_EVENT, 0) != 0;
            return true;
        };
        const HostRun run = host.run({"rip", "disc.cue", "second.cue", "--output-dir", out,
                                      "--name", "%album%/%track%", "-j", jobs, "--accuraterip",
                                      "--accuraterip-url", server + "/silent"},
                                     options);
        ASSERT_TRUE(asked) << narrow(console.text());
        EXPECT_EQ(1u, run.exitCode) << narrow(console.text());
        // Each disc keeps the log of its begun rip, not complete: the next run rips it again.
        for (const auto& [folder, log] :
             {std::pair<std::string, std::string>{"Unknown Album", "disc"}, {"Second", "second"}}) {
            const std::string logName = log + ".vantrel.log";
            EXPECT_EQ((std::vector<std::string>{"01.mp3", "02.mp3", "03.mp3", logName}),
                      filesIn(host.file(out + "\\" + folder)));
            const Bytes logBytes = readFileBytes(host.file(out + "\\" + folder + "\\" + logName));
            const std::string logText(logBytes.begin(), logBytes.end());
            EXPECT_TRUE(contains(logText, "as the rip of the disc began: it has not finished"))
                << "no log of a disc not proved: " << logText;
            EXPECT_TRUE(contains(logText, "Complete:          no\r\n")) << logText;
        }
        EXPECT_TRUE(shows(console.text(), L"interrupted: ")) << narrow(console.text());
    }
}

// A worker held still from Linux (SIGSTOP: Wine cannot see it) does not
// heed the stop: it is ended by force, its track fails, and Ctrl+C ends the
// run all the same. Left stopped, the run would wait for it for good: it is
// let go after a while, so that a run that waits fails rather than hangs.
TEST(Interrupt, CtrlCEndsAWorkerThatIsHeldStill) {
    HostInstall host;
    OwnConsole console;
    ASSERT_TRUE(console.made());
    ASSERT_TRUE(writeSilentWav(host.file("long.wav"), 200u << 20));
    writeFileBytes(
        host.file("long.cue"),
        textBytes("FILE \"long.wav\" WAVE\n" + cueTrack(1, "One", 0) + cueTrack(2, "Two", 45000)));
    const std::string program = host.file("vantrel-host.exe");
    RunOptions options;
    options.onConsole = true;
    bool stopped = false;
    const HANDLE runOver = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    std::thread release;
    options.whileRunning = [&] {
        // The worker is the process that holds its temporary open.
        long worker = 0;
        for (const std::string& name : filesIn(host.file("out")))
            if (worker == 0 && name.compare(0, 14, ".vantrel-host-") == 0)
                worker = linuxHolderOf(program, name);
        if (!signalLinuxProcess(worker, kSigStop))
            return false;
        stopped = true;
        release = std::thread([&, worker] {
            WaitForSingleObject(runOver, 20000);
            signalLinuxProcess(worker, kSigCont);
        });
        Sleep(200);
        GenerateConsoleCtrlEvent(CTRL_C_EVENT, 0);
        return true;
    };
    const ULONGLONG start = GetTickCount64();
    const HostRun run = host.run({"rip", "long.cue", "--output-dir", "out", "-j", "2"}, options);
    const ULONGLONG took = GetTickCount64() - start;
    SetEvent(runOver);
    if (release.joinable())
        release.join();
    CloseHandle(runOver);
    endLeftoversFromLinux(program);
    ASSERT_TRUE(stopped) << narrow(console.text());
    EXPECT_EQ(1u, run.exitCode);
    const std::string screen = narrow(console.text());
    EXPECT_TRUE(shows(console.text(), L"the worker for track 1 did not stop within 2 s") ||
                shows(console.text(), L"the worker for track 2 did not stop within 2 s"))
        << screen;
    EXPECT_TRUE(shows(console.text(), L"interrupted: ")) << screen;
    EXPECT_LT(took, 20000u) << "the run waited for the stopped worker: " << screen;
    for (const std::string& name : filesIn(host.file("out")))
        EXPECT_EQ(std::string::npos, name.find(".partial")) << "a temporary is left: " << name;
}

} // namespace
