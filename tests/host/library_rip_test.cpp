// rip --recurse over a library of small discs in folders of their own, as a
// child process through the echoing encoder double: the layout kept with
// %folder%, and one library split between runs with --shard.
#include "host/expected_output.h"
#include "host/host_install.h"
#include "support/wav_builder.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <functional>
#include <map>

namespace {

// A disc of the library: its sheet below lib\, and its tracks' lengths.
struct LibraryDisc {
    const char* sheet;
    std::vector<size_t> trackSectors;
};

const LibraryDisc kLibrary[] = {
    {"Rock\\Band\\Album\\disc.cue", {3, 5}},
    {"Rock\\Band\\Live\\disc.cue", {2, 2, 4}},
    {"Rock\\Other\\first.cue", {6}},
    {"Jazz\\Trio\\trio.cue", {1, 7}},
    {"loose.cue", {4, 1}},
};

std::string folderOf(const std::string& path) {
    const size_t slash = path.find_last_of('\\');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// Each disc's BIN and sheet below `root`, every folder made; each track's
// audio numbered from a seed of its own.
void writeLibrary(const HostInstall& host, const std::string& root) {
    uint16_t seed = 1;
    for (const LibraryDisc& disc : kLibrary) {
        const std::string sheet = root + "\\" + disc.sheet;
        for (size_t end = 0; (end = sheet.find('\\', end + 1)) != std::string::npos;)
            CreateDirectoryA(host.file(sheet.substr(0, end)).c_str(), nullptr);
        const std::string name = sheet.substr(folderOf(sheet).size());
        const std::string bin = name.substr(0, name.size() - 4) + ".bin";
        std::string text =
            "TITLE \"" + std::string(disc.sheet) + "\"\r\nFILE \"" + bin + "\" BINARY\r\n";
        Bytes image;
        size_t start = 0;
        for (size_t t = 0; t < disc.trackSectors.size(); ++t) {
            text += cueTrack(t + 1, "Song " + std::to_string(t + 1), start);
            image = image + numberedPcm(disc.trackSectors[t] * kSector, seed++);
            start += disc.trackSectors[t];
        }
        writeFileBytes(host.file(folderOf(sheet) + bin), image);
        writeFileBytes(host.file(sheet), textBytes(text));
    }
}

// The names of every file below `folder` (a path below it, '\\' between folders).
std::vector<std::string> namesBelow(const std::string& folder, const std::string& below = "") {
    std::vector<std::string> names;
    for (const std::string& name : filesIn(folder + "\\" + below)) {
        const std::string path = below + name;
        const DWORD attributes = GetFileAttributesA((folder + "\\" + path).c_str());
        if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY)) {
            const std::vector<std::string> inside = namesBelow(folder, path + "\\");
            names.insert(names.end(), inside.begin(), inside.end());
        } else {
            names.push_back(path);
        }
    }
    return names;
}

// Every file below `folder` and its bytes.
std::map<std::string, Bytes> filesBelow(const std::string& folder) {
    std::map<std::string, Bytes> files;
    for (const std::string& name : namesBelow(folder))
        files[name] = readFileBytes(folder + "\\" + name);
    return files;
}

std::vector<std::string> namesOf(const std::map<std::string, Bytes>& files) {
    std::vector<std::string> names;
    for (const auto& [name, bytes] : files)
        names.push_back(name);
    return names;
}

// The MP3s alone: the logs say when they were written.
std::map<std::string, Bytes> mp3sOf(const std::map<std::string, Bytes>& files) {
    std::map<std::string, Bytes> mp3s;
    for (const auto& [name, bytes] : files)
        if (name.size() > 4 && name.compare(name.size() - 4, 4, ".mp3") == 0)
            mp3s[name] = bytes;
    return mp3s;
}

constexpr char kMirror[] = "%folder%/%track% - %title%";

} // namespace

// %folder% mirrors the library below the output folder, through workers or
// not; a disc in the folder searched, and one named itself, get none.
TEST(LibraryRip, FolderMirrorsTheLibrary) {
    HostInstall host;
    writeLibrary(host, "lib");
    const std::vector<std::string> expected = {
        "01 - Song 1.mp3",
        "02 - Song 2.mp3",
        "Jazz\\Trio\\01 - Song 1.mp3",
        "Jazz\\Trio\\02 - Song 2.mp3",
        "Jazz\\Trio\\trio.vantrel.log",
        "Rock\\Band\\Album\\01 - Song 1.mp3",
        "Rock\\Band\\Album\\02 - Song 2.mp3",
        "Rock\\Band\\Album\\disc.vantrel.log",
        "Rock\\Band\\Live\\01 - Song 1.mp3",
        "Rock\\Band\\Live\\02 - Song 2.mp3",
        "Rock\\Band\\Live\\03 - Song 3.mp3",
        "Rock\\Band\\Live\\disc.vantrel.log",
        "Rock\\Other\\01 - Song 1.mp3",
        "Rock\\Other\\first.vantrel.log",
        "loose.vantrel.log",
    };
    std::map<std::string, Bytes> first;
    for (const char* jobs : {"1", "4"}) {
        SCOPED_TRACE(std::string("-j ") + jobs);
        const std::string out = std::string("out") + jobs;
        const HostRun run = host.run(
            {"rip", "--recurse", "lib", "--output-dir", out, "--name", kMirror, "-j", jobs});
        ASSERT_EQ(0u, run.exitCode) << describeRun(run);
        const std::map<std::string, Bytes> files = filesBelow(host.file(out));
        EXPECT_EQ(expected, namesOf(files));
        if (first.empty())
            first = mp3sOf(files);
        else
            EXPECT_TRUE(first == mp3sOf(files)) << "the workers' files are those of one process";
    }

    const HostRun named = host.run({"rip", "lib\\Rock\\Other\\first.cue", "--output-dir", "named",
                                    "--name", kMirror, "-j", "1"});
    ASSERT_EQ(0u, named.exitCode) << describeRun(named);
    EXPECT_EQ((std::vector<std::string>{"01 - Song 1.mp3", "first.vantrel.log"}),
              filesIn(host.file("named")));
}

// Three shares into one output folder make the whole library, each disc in
// one share alone; a share that is not K of N is refused before anything
// is read.
TEST(LibraryRip, SharesMakeTheWholeLibraryOnce) {
    HostInstall host;
    writeLibrary(host, "lib");
    const HostRun whole =
        host.run({"rip", "--recurse", "lib", "--output-dir", "whole", "--name", kMirror});
    ASSERT_EQ(0u, whole.exitCode) << describeRun(whole);

    size_t discs = 0;
    for (const char* share : {"1/3", "2/3", "3/3"}) {
        const HostRun run = host.run({"rip", "--recurse", "lib", "--output-dir", "shared", "--name",
                                      kMirror, "--shard", share});
        ASSERT_EQ(0u, run.exitCode) << share << ": " << describeRun(run);
        const std::string said = std::string("Share ") + share[0] + " of 3: ";
        const size_t at = run.out.find(said);
        ASSERT_NE(std::string::npos, at) << run.out;
        discs += std::stoul(run.out.substr(at + said.size()));
        EXPECT_TRUE(contains(run.out, " of the 5 discs")) << run.out;
    }
    EXPECT_EQ(5u, discs) << "each disc in one share";
    const std::map<std::string, Bytes> shared = filesBelow(host.file("shared"));
    const std::map<std::string, Bytes> expected = filesBelow(host.file("whole"));
    EXPECT_EQ(namesOf(expected), namesOf(shared));
    EXPECT_TRUE(mp3sOf(expected) == mp3sOf(shared));

    for (const char* share : {"0/3", "4/3", "x", "1/0", "2"}) {
        const HostRun run =
            host.run({"rip", "--recurse", "nowhere", "--output-dir", "refused", "--shard", share});
        EXPECT_EQ(2u, run.exitCode) << share << ": " << describeRun(run);
        EXPECT_TRUE(contains(run.err, "--shard")) << run.err;
        EXPECT_FALSE(contains(run.err, "nowhere")) << "nothing is read: " << run.err;
        EXPECT_FALSE(fileExists(host.file("refused")));
    }
}

namespace {

// The run's closing line, "Done: ...".
std::string closingLine(const HostRun& run) {
    const size_t at = run.out.rfind("Done: ");
    return at == std::string::npos ? std::string()
                                   : run.out.substr(at, run.out.find('\r', at) - at);
}

std::string logText(const HostInstall& host, const std::string& path) {
    const Bytes bytes = readFileBytes(host.file(path));
    return std::string(bytes.begin(), bytes.end());
}

// The log's record of its first MP3 made to lie: its size one byte more, or
// its CRC's first digit another.
void lieInLog(const HostInstall& host, const std::string& path, bool aboutSize) {
    std::string text = logText(host, path);
    const size_t at = text.find(" bytes, CRC-32 ");
    ASSERT_NE(std::string::npos, at) << text;
    char& digit = aboutSize ? text[at - 1] : text[at + 15];
    digit = digit == '9' ? '0' : digit == 'F' ? 'E' : static_cast<char>(digit + 1);
    writeFileBytes(host.file(path), textBytes(text));
}

// A file's last write time a minute on, its bytes as they were.
void touch(const std::string& path) {
    const HANDLE file = CreateFileA(path.c_str(), FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ, nullptr,
                                    OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(INVALID_HANDLE_VALUE, file) << path;
    FILETIME written;
    GetFileTime(file, nullptr, nullptr, &written);
    ULARGE_INTEGER time{{written.dwLowDateTime, written.dwHighDateTime}};
    time.QuadPart += 60ull * 10000000;
    written = FILETIME{time.LowPart, time.HighPart};
    SetFileTime(file, nullptr, nullptr, &written);
    CloseHandle(file);
}

constexpr char kAlbumLog[] = "out\\Rock\\Band\\Album\\disc.vantrel.log";

} // namespace

// A run again encodes only the discs that changed: none when nothing did;
// a touched image's disc and one missing an MP3, whole; one whose log lies
// about a file's size or CRC; every disc with --force or another format.
// Their files are always those of the first run.
TEST(LibraryRip, ARunAgainDoesOnlyWhatChanged) {
    HostInstall host;
    writeLibrary(host, "lib");
    const std::vector<std::string> rip = {"rip", "--recurse", "lib",  "--output-dir",
                                          "out", "--name",    kMirror};
    const HostRun first = host.run(rip);
    ASSERT_EQ(0u, first.exitCode) << describeRun(first);
    EXPECT_EQ(0u,
              closingLine(first).find("Done: 5 discs ripped, 0 up to date, 0 failed; 10 tracks, "))
        << first.out;
    const std::map<std::string, Bytes> ripped = filesBelow(host.file("out"));

    const HostRun again = host.run(rip);
    ASSERT_EQ(0u, again.exitCode) << describeRun(again);
    EXPECT_EQ(0u,
              closingLine(again).find("Done: 0 discs ripped, 5 up to date, 0 failed; 0 tracks, "))
        << again.out;
    EXPECT_EQ(5u, occurrences(again.out, "Up to date: lib\\"));
    EXPECT_FALSE(contains(again.out, "Ripping")) << again.out;
    EXPECT_TRUE(ripped == filesBelow(host.file("out"))) << "not a byte changed, logs and all";

    // One image touched, one MP3 of another disc gone.
    touch(host.file("lib\\Jazz\\Trio\\trio.bin"));
    ASSERT_TRUE(DeleteFileA(host.file("out\\Rock\\Band\\Live\\02 - Song 2.mp3").c_str()));
    const struct {
        const char* what;
        std::function<void()> change;
        std::vector<std::string> more;
        std::vector<std::string> ripped; // the discs ripped again
    } cases[] = {
        {"changed", [] {}, {}, {"lib\\Jazz\\Trio\\trio.cue", "lib\\Rock\\Band\\Live\\disc.cue"}},
        {"a size that lies",
         [&] { lieInLog(host, kAlbumLog, true); },
         {},
         {"lib\\Rock\\Band\\Album\\disc.cue"}},
        {"a CRC that lies",
         [&] { lieInLog(host, kAlbumLog, false); },
         {},
         {"lib\\Rock\\Band\\Album\\disc.cue"}},
        {"--force", [] {}, {"--force"}, {"all"}},
        {"another format", [] {}, {"--format", "0"}, {"all"}},
        {"the first format again", [] {}, {}, {"all"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        c.change();
        std::vector<std::string> args = rip;
        args.insert(args.end(), c.more.begin(), c.more.end());
        const HostRun run = host.run(args);
        ASSERT_EQ(0u, run.exitCode) << describeRun(run);
        const size_t redone = c.ripped[0] == std::string("all") ? 5 : c.ripped.size();
        EXPECT_EQ(0u, closingLine(run).find("Done: " + std::to_string(redone) +
                                            (redone == 1 ? " disc" : " discs") + " ripped, " +
                                            std::to_string(5 - redone) + " up to date, 0 failed"))
            << run.out;
        EXPECT_EQ(5 - redone, occurrences(run.out, "Up to date: "));
        if (redone < 5) {
            for (const std::string& disc : c.ripped)
                EXPECT_TRUE(contains(run.out, "note: " + disc + " is ripped again: ")) << run.out;
        }
        if (c.more.empty()) {
            EXPECT_TRUE(mp3sOf(ripped) == mp3sOf(filesBelow(host.file("out"))));
        }
    }

    // A log that names another file than the one there: the disc is ripped
    // again, but the file it does not name is not its own, and stays.
    std::string otherName = logText(host, kAlbumLog);
    otherName.replace(otherName.rfind("Album\\01 - Song 1.mp3"), 21, "Album\\01 - Song X.mp3");
    writeFileBytes(host.file(kAlbumLog), textBytes(otherName));
    const std::string file = "out\\Rock\\Band\\Album\\01 - Song 1.mp3";
    writeFileBytes(host.file(file), textBytes("not the disc's own"));
    const HostRun refused = host.run(rip);
    EXPECT_EQ(1u, refused.exitCode) << describeRun(refused);
    EXPECT_TRUE(contains(refused.err, file)) << refused.err;
    EXPECT_EQ(textBytes("not the disc's own"), readFileBytes(host.file(file)));
    EXPECT_EQ(0u, closingLine(refused).find("Done: 0 discs ripped, 4 up to date, 1 failed"))
        << refused.out;
    // Still not the disc's own the next time: the log of the failed rip says
    // it was in the way. --overwrite replaces it.
    const HostRun stillRefused = host.run(rip);
    EXPECT_EQ(1u, stillRefused.exitCode) << describeRun(stillRefused);
    EXPECT_EQ(textBytes("not the disc's own"), readFileBytes(host.file(file)));
    const HostRun overwritten = host.run(
        {"rip", "--recurse", "lib", "--output-dir", "out", "--name", kMirror, "--overwrite"});
    EXPECT_EQ(0u, overwritten.exitCode) << describeRun(overwritten);
    EXPECT_TRUE(mp3sOf(ripped) == mp3sOf(filesBelow(host.file("out"))));
}

namespace {

bool endsWith(const std::string& text, const std::string& end) {
    return text.size() >= end.size() &&
           text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// A temporary of a run ended outright, under the name no other file takes.
bool isTemporary(const std::string& name) {
    return endsWith(name, ".partial");
}

std::vector<std::string> withoutTemporaries(const std::vector<std::string>& names) {
    std::vector<std::string> kept;
    for (const std::string& name : names)
        if (!isTemporary(name))
            kept.push_back(name);
    return kept;
}

// The logs below `folder` that record their disc's rip complete.
size_t completeLogs(const HostInstall& host, const std::string& folder) {
    size_t complete = 0;
    for (const std::string& name : namesBelow(host.file(folder)))
        if (endsWith(name, ".vantrel.log") &&
            endsWith(logText(host, folder + "\\" + name), "yes\r\n"))
            ++complete;
    return complete;
}

} // namespace

// A run ended outright (as kill -9 or a power cut ends it) at moments all
// through its work, then run again: the second run rips only the discs the
// first did not finish, and the files are those of one run that was never
// stopped, byte for byte (a temporary of the ended run aside, under its name
// that no output takes).
TEST(LibraryRip, ARunEndedOutrightIsFinishedByTheNext) {
    HostInstall host;
    writeLibrary(host, "lib");
    const std::vector<std::string> rip = {"rip",   "--recurse", "lib", "--name",
                                          kMirror, "-j",        "1",   "--output-dir"};
    std::vector<std::string> clean = rip;
    clean.push_back("clean");
    ASSERT_EQ(0u, host.run(clean).exitCode);
    const std::map<std::string, Bytes> expected = mp3sOf(filesBelow(host.file("clean")));
    const std::vector<std::string> expectedNames = namesBelow(host.file("clean"));

    // Ended once so many of its files (logs and MP3s) are there, or so many logs complete.
    struct Moment {
        size_t files;
        size_t completeLogs;
    };
    std::vector<Moment> moments;
    for (size_t files = 1; files < expectedNames.size(); ++files)
        moments.push_back({files, 0});
    for (size_t logs = 1; logs < 5; ++logs)
        moments.push_back({0, logs});
    size_t round = 0, endedRuns = 0;
    for (const Moment& moment : moments) {
        const std::string out = "killed" + std::to_string(round++);
        SCOPED_TRACE(out + ": ended at " + std::to_string(moment.files) + " files, " +
                     std::to_string(moment.completeLogs) + " logs complete");
        std::vector<std::string> args = rip;
        args.push_back(out);
        HANDLE process = nullptr;
        bool ended = false;
        RunOptions options;
        options.beforeStart = [&](unsigned long processId) {
            process = OpenProcess(PROCESS_TERMINATE, FALSE, processId);
        };
        options.whileRunning = [&] {
            if (!fileExists(host.file(out)))
                return false;
            const bool now =
                moment.files > 0
                    ? withoutTemporaries(namesBelow(host.file(out))).size() >= moment.files
                    : completeLogs(host, out) >= moment.completeLogs;
            if (now)
                ended = TerminateProcess(process, 9) != 0;
            return now;
        };
        host.run(args, options);
        if (process != nullptr)
            CloseHandle(process);
        if (!ended)
            continue; // it finished first
        ++endedRuns;
        const size_t finished = completeLogs(host, out);

        const HostRun again = host.run(args);
        ASSERT_EQ(0u, again.exitCode) << describeRun(again);
        EXPECT_EQ(0u,
                  closingLine(again).find("Done: " + std::to_string(5 - finished) +
                                          (5 - finished == 1 ? " disc" : " discs") + " ripped, " +
                                          std::to_string(finished) + " up to date, 0 failed"))
            << again.out;
        EXPECT_EQ(expectedNames, withoutTemporaries(namesBelow(host.file(out))));
        EXPECT_TRUE(expected == mp3sOf(filesBelow(host.file(out))));
    }
    EXPECT_GT(endedRuns, moments.size() / 2) << "most runs were ended before they finished";
}
