// Workers and parents of a parallel run ended outright, as a crash, Task
// Manager or kill -9 ends them, at many moments: a file counts only when its
// worker proved it finished, and no worker outlives its parent or keeps the
// caller's output open. Each test starts the host as a child process from a
// scratch install, with the echoing encoder double.
#include "host/expected_output.h"
#include "host/host_install.h"
#include "host/paced_encoder.h"
#include "host/worker_processes.h"
#include "support/wav_builder.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

// Ten seconds a track, each chunk of it slowed in the encoder double, so
// that a worker takes a good part of a second and can be caught in the
// middle of its track.
constexpr size_t kTrackSectors = 10 * 75;
constexpr char kChunkPaceMs[] = "2";
constexpr size_t kTracks = 4;
constexpr uint64_t kMidway = 1 << 19; // bytes of a temporary
// The bound within which every process of a run must have ended.
constexpr DWORD kEndBoundMs = 5000;

std::string trackName(size_t i) {
    return "0" + std::to_string(i + 1) + " - Long " + std::to_string(i + 1) + ".mp3";
}

// `tracks` tracks over one BINARY file; returns each track's expected file.
std::vector<Bytes> writeLongDisc(const HostInstall& host, size_t tracks = kTracks) {
    std::vector<Bytes> expected;
    Bytes image;
    std::string sheet = "PERFORMER \"Band\"\nTITLE \"Record\"\nFILE \"disc.bin\" BINARY\n";
    for (size_t i = 0; i < tracks; ++i) {
        const Bytes pcm = numberedPcm(kTrackSectors * kSector, static_cast<uint16_t>(40 + i));
        image = image + pcm;
        sheet += cueTrack(i + 1, "Long " + std::to_string(i + 1), i * kTrackSectors);
        expected.push_back(pcm + tag("Long " + std::to_string(i + 1), "Band", "Record", kNoGenre));
    }
    writeFileBytes(host.file("disc.bin"), image);
    writeFileBytes(host.file("disc.cue"), textBytes(sheet));
    return expected;
}

bool isTemporary(const std::string& name) {
    return name.rfind(".vantrel-host-", 0) == 0 && name.size() > 8 &&
           name.compare(name.size() - 8, 8, ".partial") == 0;
}

uint64_t sizeOf(const std::string& path) {
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (!GetFileAttributesExA(path.c_str(), GetFileExInfoStandard, &data))
        return 0;
    return (uint64_t{data.nFileSizeHigh} << 32) | data.nFileSizeLow;
}

// The process that made a temporary: its id is in the name.
DWORD makerOf(const std::string& temporary) {
    return static_cast<DWORD>(std::stoul(temporary.substr(sizeof ".vantrel-host-" - 1)));
}

// Which workers a test may end: by their process id.
using WorkerFilter = std::function<bool(DWORD)>;

// The first temporary in `folder` holding at least `bytes` (of a worker that
// `fits`, when given), or "".
std::string temporaryWith(const std::string& folder, uint64_t bytes,
                          const WorkerFilter& fits = nullptr) {
    for (const std::string& name : filesIn(folder))
        if (isTemporary(name) && sizeOf(folder + "\\" + name) >= bytes &&
            (!fits || fits(makerOf(name))))
            return name;
    return std::string();
}

bool terminate(DWORD processId, UINT exitCode) {
    const HANDLE process = OpenProcess(PROCESS_TERMINATE, FALSE, processId);
    const bool ended = process != nullptr && TerminateProcess(process, exitCode);
    if (process != nullptr)
        CloseHandle(process);
    return ended;
}

// When a run's process is to be ended, as the run's parent and folder show it.
enum class Moment {
    TemporaryMade, // a worker has created its temporary
    Midway,        // a worker's temporary holds kMidway bytes
};

const char* nameOf(Moment moment) {
    switch (moment) {
    case Moment::TemporaryMade:
        return "once a temporary is made";
    case Moment::Midway:
        return "midway";
    }
    return "";
}

// The temporary of a worker that is at `moment` now, or "".
std::string temporaryAt(Moment moment, const std::string& folder, const WorkerFilter& fits) {
    return temporaryWith(folder, moment == Moment::Midway ? kMidway : 0, fits);
}

// Every worker of the parent now running has made its temporary: none is
// still starting.
bool noWorkerStarting(DWORD parentId, const std::string& folder) {
    std::set<DWORD> makers;
    for (const std::string& name : filesIn(folder))
        if (isTemporary(name))
            makers.insert(makerOf(name));
    for (DWORD worker : childProcesses(parentId))
        if (makers.count(worker) == 0)
            return false;
    return true;
}

// Once a worker (that `fits`, when given) is at `moment`, with the whole run
// held still (the parent first, so that it starts no worker meanwhile), calls
// `end` with that worker and its temporary: one whose temporary is there
// while it is held has not finished, and cannot before it is ended. False
// while no worker is at the moment, one is starting, or `end` could not end
// it yet: look again.
bool endWorkerAt(Moment moment, DWORD parentId, const std::string& folder,
                 const std::function<bool(DWORD, const std::string&)>& end,
                 const WorkerFilter& fits = nullptr) {
    // A worker's temporary, not one of the parent's own (its log's, say).
    const WorkerFilter ofAWorker = [&](DWORD maker) {
        const std::vector<DWORD> workers = childProcesses(parentId);
        return std::find(workers.begin(), workers.end(), maker) != workers.end() &&
               (!fits || fits(maker));
    };
    if (temporaryAt(moment, folder, ofAWorker).empty() || !noWorkerStarting(parentId, folder))
        return false;
    const HeldProcess parent(parentId);
    if (!noWorkerStarting(parentId, folder))
        return false; // one began just now: let it go on
    const HeldProcess workers(childProcesses(parentId));
    const std::string temporary = temporaryAt(moment, folder, ofAWorker);
    return !temporary.empty() && end(makerOf(temporary), temporary);
}

// What the folder holds after a run in which one file failed: every other
// file complete (and the rip's log, when named), nothing else. Returns the
// index of the missing one.
size_t missingOne(const std::string& folder, const std::vector<std::string>& names,
                  const std::vector<Bytes>& expected, const std::string& ripLog = "") {
    size_t missing = names.size();
    std::vector<std::string> present;
    if (!ripLog.empty())
        present.push_back(ripLog);
    for (size_t i = 0; i < names.size(); ++i) {
        if (!fileExists(folder + "\\" + names[i])) {
            EXPECT_EQ(names.size(), missing) << "a second file missing: " << names[i];
            missing = i;
            continue;
        }
        present.push_back(names[i]);
        EXPECT_EQ(expected[i], readFileBytes(folder + "\\" + names[i])) << names[i];
    }
    std::sort(present.begin(), present.end());
    EXPECT_EQ(present, filesIn(folder)) << "no temporary or other file is left";
    return missing;
}

struct WorkerKill {
    Moment moment;
    bool fromLinux; // kill -9, else TerminateProcess(..., 0)
};

// A worker ended with exit code 0 (as TerminateProcess(..., 0) and, under
// Wine, every Linux signal end it) has not finished its file: that file
// fails, its temporary goes, the others are written, and the count says so.
TEST(WorkerEnded, ItsFileFailsAndTheOthersAreWritten) {
    HostInstall host;
    const PacedEncoder pace(kChunkPaceMs);
    const std::vector<Bytes> expected = writeLongDisc(host);
    std::vector<std::string> names;
    for (size_t i = 0; i < kTracks; ++i)
        names.push_back(trackName(i));
    // Only while no worker is starting: under Wine, a process ended then can
    // bring the wine server down (see ParentEnded below).
    const WorkerKill kills[] = {
        {Moment::TemporaryMade, false},
        {Moment::Midway, false},
        {Moment::TemporaryMade, true},
        {Moment::Midway, true},
    };
    int round = 0;
    for (const WorkerKill& kill : kills) {
        const std::string folder = "k" + std::to_string(round++);
        SCOPED_TRACE(std::string(nameOf(kill.moment)) + (kill.fromLinux ? ", kill -9" : ""));
        RunOptions options;
        bool killed = false;
        DWORD parentId = 0;
        options.beforeStart = [&parentId](unsigned long processId) { parentId = processId; };
        const std::string program = host.file("vantrel-host.exe");
        const std::string path = host.file(folder);
        options.whileRunning = [&] {
            return endWorkerAt(
                kill.moment, parentId, path, [&](DWORD worker, const std::string& temporary) {
                    // From Linux the worker is the one that
                    // holds its temporary open.
                    killed = kill.fromLinux
                                 ? signalLinuxProcess(linuxHolderOf(program, temporary), kSigKill)
                                 : terminate(worker, 0);
                    return killed;
                });
        };
        const HostRun run =
            host.run({"rip", "disc.cue", "--output-dir", folder, "-j", "4"}, options);
        ASSERT_TRUE(killed) << describeRun(run);
        EXPECT_EQ(1u, run.exitCode) << describeRun(run);
        const size_t missing = missingOne(path, names, expected, "disc.vantrel.log");
        ASSERT_LT(missing, kTracks);
        EXPECT_TRUE(contains(run.err, "the worker for track " + std::to_string(missing + 1) +
                                          " ended without finishing"))
            << run.err;
        EXPECT_TRUE(contains(run.err, "1 of 4 tracks failed")) << run.err;
    }
}

// The same for encode: the message names the input.
TEST(WorkerEnded, AnEncodeWorkerNamesItsInput) {
    HostInstall host;
    const PacedEncoder pace(kChunkPaceMs);
    std::vector<Bytes> expected;
    std::vector<std::string> args = {"encode"}, names;
    for (int i = 0; i < 3; ++i) {
        const Bytes pcm = numberedPcm(kTrackSectors * kSector, static_cast<uint16_t>(60 + i));
        writeFileBytes(host.file("in" + std::to_string(i) + ".wav"), cdWav(pcm));
        expected.push_back(pcm + tag("", "", "", kNoGenre));
        args.push_back("in" + std::to_string(i) + ".wav");
        names.push_back("in" + std::to_string(i) + ".mp3");
    }
    for (const char* extra : {"--output-dir", "out", "-j", "3"})
        args.push_back(extra);
    RunOptions options;
    bool killed = false;
    DWORD parentId = 0;
    options.beforeStart = [&parentId](unsigned long processId) { parentId = processId; };
    options.whileRunning = [&] {
        return endWorkerAt(
            Moment::Midway, parentId, host.file("out"),
            [&](DWORD worker, const std::string&) { return killed = terminate(worker, 0); });
    };
    const HostRun run = host.run(args, options);
    ASSERT_TRUE(killed) << describeRun(run);
    EXPECT_EQ(1u, run.exitCode) << describeRun(run);
    const size_t missing = missingOne(host.file("out"), names, expected);
    ASSERT_LT(missing, names.size());
    EXPECT_TRUE(contains(run.err, "the worker for in" + std::to_string(missing) +
                                      ".wav ended without finishing"))
        << run.err;
    EXPECT_TRUE(contains(run.err, "1 of 3 files failed")) << run.err;
}

// A worker takes one task after another, and no more run at once than -j
// says. One ended on its second task fails that task alone: the file of its
// first stays, and the tasks after it are still done (by the other worker, or
// one started in its place).
TEST(WorkerEnded, OnItsSecondTaskOnlyThatTaskFails) {
    HostInstall host;
    const PacedEncoder pace(kChunkPaceMs);
    constexpr size_t kManyTracks = 6;
    const std::vector<Bytes> expected = writeLongDisc(host, kManyTracks);
    std::vector<std::string> names;
    for (size_t i = 0; i < kManyTracks; ++i)
        names.push_back(trackName(i));
    RunOptions options;
    DWORD parentId = 0;
    options.beforeStart = [&parentId](unsigned long processId) { parentId = processId; };
    const std::string path = host.file("out");
    std::map<DWORD, std::set<std::string>> made; // each worker's temporaries seen
    std::set<DWORD> workers;
    size_t mostAtOnce = 0;
    bool killed = false;
    const auto onLaterTask = [&made](DWORD worker) { return made[worker].size() == 2; };
    options.whileRunning = [&] {
        const std::vector<DWORD> now = childProcesses(parentId);
        mostAtOnce = std::max(mostAtOnce, now.size());
        workers.insert(now.begin(), now.end());
        for (const std::string& name : filesIn(path))
            if (isTemporary(name))
                made[makerOf(name)].insert(name);
        return endWorkerAt(
            Moment::Midway, parentId, path,
            [&](DWORD worker, const std::string&) { return killed = terminate(worker, 0); },
            onLaterTask);
    };
    const HostRun run = host.run({"rip", "disc.cue", "--output-dir", "out", "-j", "2"}, options);
    ASSERT_TRUE(killed) << describeRun(run);
    EXPECT_EQ(1u, run.exitCode) << describeRun(run);
    const size_t missing = missingOne(path, names, expected, "disc.vantrel.log");
    ASSERT_LT(missing, kManyTracks);
    // Each worker's first task is one of the first two: the one ended was on
    // a later task, and at least one task came after it.
    EXPECT_LE(2u, missing) << "the worker was ended on its first task";
    EXPECT_GT(kManyTracks - 1, missing) << "no task came after the one that failed";
    EXPECT_TRUE(contains(run.err, "the worker for track " + std::to_string(missing + 1) +
                                      " ended without finishing"))
        << run.err;
    EXPECT_TRUE(contains(run.err, "1 of 6 tracks failed")) << run.err;
    EXPECT_EQ(2u, mostAtOnce) << "workers at once";
    EXPECT_GE(3u, workers.size()) << "workers started for 6 tracks";
}

// A pipe's read end, and whether its writers have all gone.
class WatchedPipe {
  public:
    WatchedPipe() {
        SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
        CreatePipe(&read_, &write_, &inherit, 1 << 16);
        SetHandleInformation(read_, HANDLE_FLAG_INHERIT, 0);
    }
    ~WatchedPipe() {
        closeWriteEnd();
        CloseHandle(read_);
    }
    WatchedPipe(const WatchedPipe&) = delete;
    WatchedPipe& operator=(const WatchedPipe&) = delete;

    HANDLE writeEnd() const { return write_; }
    void closeWriteEnd() {
        if (write_ != nullptr)
            CloseHandle(write_);
        write_ = nullptr;
    }
    // Reads what comes until the last writer has gone, for up to timeoutMs.
    bool closesWithin(DWORD timeoutMs) {
        const DWORD start = GetTickCount();
        while (take()) {
            if (GetTickCount() - start > timeoutMs)
                return false;
            Sleep(10);
        }
        return GetLastError() == ERROR_BROKEN_PIPE;
    }

  private:
    // What is waiting; false once the pipe cannot be read (its writers gone).
    bool take() {
        DWORD waiting = 0;
        while (PeekNamedPipe(read_, nullptr, 0, nullptr, &waiting, nullptr)) {
            if (waiting == 0)
                return true;
            std::string chunk(waiting, '\0');
            DWORD got = 0;
            if (!ReadFile(read_, &chunk[0], waiting, &got, nullptr))
                return false;
            text_.append(chunk, 0, got);
        }
        return false;
    }

    HANDLE read_ = nullptr;
    HANDLE write_ = nullptr;
    std::string text_;
};

// When the parent of a run is ended, as its output, its workers and its
// folder show it.
enum class ParentMoment {
    WorkersSeen, // so many workers are there
    TemporaryMade,
    Midway,
    TrackDone, // a track's file is in place
};

struct ParentKill {
    ParentMoment moment;
    size_t workers;            // for WorkersSeen
    bool fromLinux;            // kill -9 rather than TerminateProcess
    bool inCallersJob = false; // the parent started in a job of its caller's
};

std::string describe(const ParentKill& kill) {
    static const char* const kNames[] = {"once every worker is there", "once a temporary is made",
                                         "midway", "once a track is done"};
    std::string text = kNames[static_cast<int>(kill.moment)];
    if (kill.moment == ParentMoment::WorkersSeen)
        text += " (" + std::to_string(kill.workers) + ")";
    return text + (kill.fromLinux ? ", kill -9" : ", TerminateProcess") +
           (kill.inCallersJob ? ", in its caller's job" : "");
}

// A job of the test's own, as a shell, a service manager or a build system
// runs what it starts in one: without kill-on-close, so that closing it
// ends nothing. The host it holds must still tie its workers to itself.
class CallersJob {
  public:
    CallersJob() : job_(CreateJobObjectW(nullptr, nullptr)) {}
    ~CallersJob() { CloseHandle(job_); }
    CallersJob(const CallersJob&) = delete;
    CallersJob& operator=(const CallersJob&) = delete;

    // For RunOptions::beforeStart: the process, still suspended, into the job.
    bool take(unsigned long processId) {
        const HANDLE process = OpenProcess(PROCESS_SET_QUOTA | PROCESS_TERMINATE, FALSE, processId);
        const bool taken = process != nullptr && AssignProcessToJobObject(job_, process);
        if (process != nullptr)
            CloseHandle(process);
        return taken;
    }

  private:
    HANDLE job_;
};

// A run started in a job of its caller's: every file is written, with no
// word that the workers could not be tied to their parent.
TEST(ParentEnded, InItsCallersJobTheRunIsWhole) {
    HostInstall host;
    const std::vector<Bytes> expected = writeLongDisc(host);
    CallersJob job;
    bool taken = false;
    RunOptions options;
    options.beforeStart = [&](unsigned long processId) { taken = job.take(processId); };
    const HostRun run = host.run({"rip", "disc.cue", "--output-dir", "j", "-j", "4"}, options);
    ASSERT_TRUE(taken);
    EXPECT_EQ(0u, run.exitCode) << describeRun(run);
    EXPECT_FALSE(contains(run.err, "cannot be tied")) << run.err;
    for (size_t i = 0; i < kTracks; ++i)
        EXPECT_EQ(expected[i], readFileBytes(host.file("j\\" + trackName(i)))) << trackName(i);
}

// The parent ended outright at moments of its work, many rounds: within the bound no worker of the
// run is alive and every pipe the caller gave it is closed (its stdout and stderr, and a handle it
// merely inherited, as it inherits a test runner's log), so a reader of the output never waits on
// an orphan. A worker is ended with its parent, so it may leave its temporary (under its
// recognisable name); no file is left incomplete under a track's name.
//
// Only once it has started every worker (there are as many as tracks):
// under Wine 8 a parent ended while it creates a worker can leave that
// worker outside its job's reach (created after the job ended its
// processes), or bring the wine server down (a process ended while it
// starts). And then only at the first look at which every worker is past
// its own start, the parent held still for that look.
TEST(ParentEnded, NoWorkerOutlivesIt) {
    HostInstall host;
    const PacedEncoder pace(kChunkPaceMs);
    const std::vector<Bytes> expected = writeLongDisc(host);
    const std::string program = host.file("vantrel-host.exe");
    std::vector<ParentKill> kills;
    for (int repeat = 0; repeat < 3; ++repeat)
        for (bool fromLinux : {false, true})
            for (ParentMoment moment : {ParentMoment::WorkersSeen, ParentMoment::TemporaryMade,
                                        ParentMoment::Midway, ParentMoment::TrackDone})
                kills.push_back({moment, kTracks, fromLinux});
    // In a job of its caller's, where the parent's own job is one inside it.
    for (bool fromLinux : {false, true})
        kills.push_back({ParentMoment::Midway, kTracks, fromLinux, true});
    int round = 0;
    size_t leftInWine = 0;
    for (const ParentKill& kill : kills) {
        const std::string folder = "p" + std::to_string(round++);
        SCOPED_TRACE(describe(kill));
        WatchedPipe out, err, inherited;
        CallersJob job;
        bool taken = !kill.inCallersJob;
        HANDLE parent = nullptr; // held, so that no other process takes its id
        DWORD parentId = 0;
        RunOptions options;
        options.stdOutput = out.writeEnd();
        options.stdError = err.writeEnd();
        options.beforeStart = [&](unsigned long processId) {
            parentId = processId;
            parent = OpenProcess(PROCESS_TERMINATE | SYNCHRONIZE, FALSE, processId);
            if (kill.inCallersJob)
                taken = job.take(processId);
            out.closeWriteEnd();
            err.closeWriteEnd();
            inherited.closeWriteEnd(); // the parent holds its copy now
        };
        const std::string path = host.file(folder);
        const auto atMoment = [&] {
            switch (kill.moment) {
            case ParentMoment::WorkersSeen:
                return childProcesses(parentId).size() >= kill.workers;
            case ParentMoment::TemporaryMade:
                return !temporaryWith(path, 0).empty();
            case ParentMoment::Midway:
                return !temporaryWith(path, kMidway).empty();
            case ParentMoment::TrackDone:
                for (size_t i = 0; i < kTracks; ++i)
                    if (fileExists(path + "\\" + trackName(i)))
                        return true;
                return false;
            }
            return false;
        };
        bool reached = false, killed = false;
        options.whileRunning = [&] {
            reached = reached || atMoment();
            // Never held while a worker starts: a parent held in the middle of
            // creating one can leave that worker beyond its job's reach.
            if (!reached || !noWorkerStarting(parentId, path))
                return false;
            const HeldProcess held(parentId); // no worker is started meanwhile
            if (!noWorkerStarting(parentId, path))
                return false; // one began just now: let it go on, and look again
            killed = kill.fromLinux
                         ? killFromLinux(program, {"rip", "disc.cue", "--output-dir", folder})
                         : TerminateProcess(parent, 9) != 0;
            return true;
        };
        const HostRun run =
            host.run({"rip", "disc.cue", "--output-dir", folder, "-j", "4"}, options);
        EXPECT_TRUE(taken) << "the parent was not put in the test's job";
        EXPECT_TRUE(killed) << "the parent was not ended: " << describeRun(run);
        EXPECT_EQ(std::vector<DWORD>(), childrenLeftAfter(parentId, kEndBoundMs))
            << "workers alive after their parent ended (exit code " << run.exitCode << ")";
        EXPECT_TRUE(out.closesWithin(kEndBoundMs)) << "the parent's stdout is still open";
        EXPECT_TRUE(err.closesWithin(kEndBoundMs)) << "the parent's stderr is still open";
        EXPECT_TRUE(inherited.closesWithin(kEndBoundMs)) << "a handle it inherited is still open";
        leftInWine += endLeftoversFromLinux(program);
        for (size_t i = 0; i < kTracks; ++i) {
            const std::string track = path + "\\" + trackName(i);
            if (fileExists(track)) {
                EXPECT_EQ(expected[i], readFileBytes(track)) << trackName(i) << " is incomplete";
            }
        }
        // The rip's log, too, is only ever there complete: the parent may
        // have finished every track before it was ended.
        for (const std::string& name : filesIn(path))
            EXPECT_TRUE(isTemporary(name) || name.find(" - Long ") != std::string::npos ||
                        name == "disc.vantrel.log")
                << name;
        if (parent != nullptr)
            CloseHandle(parent);
    }
    if (leftInWine > 0)
        std::printf("note: Wine left %zu processes stuck on the Linux side (unseen by Windows); "
                    "the test ended them\n",
                    leftInWine);
}

} // namespace
