// rip --recurse over a library of small discs in folders of their own, as a
// child process through the echoing encoder double: the layout kept with
// %folder%, and one library split between runs with --shard.
#include "host/expected_output.h"
#include "host/host_install.h"
#include "support/wav_builder.h"

#include <gtest/gtest.h>

#include <windows.h>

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

// Every file below `folder` (a path below it, '\' between folders) and its bytes.
std::map<std::string, Bytes> filesBelow(const std::string& folder, const std::string& below = "") {
    std::map<std::string, Bytes> files;
    for (const std::string& name : filesIn(folder + "\\" + below)) {
        const std::string path = below + name;
        const DWORD attributes = GetFileAttributesA((folder + "\\" + path).c_str());
        if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY)) {
            const std::map<std::string, Bytes> inside = filesBelow(folder, path + "\\");
            files.insert(inside.begin(), inside.end());
        } else {
            files[path] = readFileBytes(folder + "\\" + path);
        }
    }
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
