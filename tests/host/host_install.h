// vantrel-host.exe installed as a user would install it: a scratch folder
// holding the program, Vantrel.dll and (unless left out) the echoing test
// double as BLADEENC.DLL. Commands run in it as a child process, in that
// folder, with their settings under a scratch registry key.
#pragma once

#include "support/scratch_folder.h"
#include "support/scratch_registry_key.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

struct HostRun {
    unsigned long exitCode = 0xFFFFFFFF;
    std::string out;
    std::string err;
};

// How a run differs from a plain one.
struct RunOptions {
    std::string currentFolder; // "" for the install folder
    std::string pathFirst;     // a folder put in front of PATH, or ""
    std::function<void(unsigned long processId)> beforeStart; // while the child is suspended
    // Called every few milliseconds while the child runs, until it answers true.
    std::function<bool()> whileRunning;
    // The child writes into the test's console (out and err stay empty).
    bool onConsole = false;
    // The child writes into these inheritable handles, the test's own (out
    // and err stay empty); the test closes them once it has started.
    void* stdOutput = nullptr;
    void* stdError = nullptr;
};

// For failure messages: the exit code and both outputs.
std::string describeRun(const HostRun& run);

class HostInstall {
  public:
    explicit HostInstall(bool withEncoderLibrary = true);

    std::string file(const std::string& name) const { return folder_.file(name); }
    const ScratchRegistryKey& settings() const { return settings_; }

    // Arguments in UTF-8, handed over as the child's UTF-16 command line.
    HostRun run(const std::vector<std::string>& args, const RunOptions& options = {}) const;
    // Runs started together, each waited for; results in the order given.
    std::vector<HostRun> runTogether(const std::vector<std::vector<std::string>>& runs) const;
    // The same for a command that opens a dialog: once the child's dialog
    // window (class #32770) is up, posts it WM_COMMAND with `button`.
    HostRun runClosingDialog(const std::vector<std::string>& args, int button,
                             std::string* dialogCaption = nullptr) const;

  private:
    HostRun start(const std::vector<std::string>& args, int dialogButton,
                  std::string* dialogCaption, const RunOptions& options) const;

    ScratchFolder folder_;
    ScratchRegistryKey settings_;
};

// The file names in a folder (not "." and ".."), sorted, in UTF-8.
std::vector<std::string> filesIn(const std::string& folder);

// The file at `path` written over from the Linux side, from its first byte,
// as `cp` over it or a ripper extracting again to its name write it: the
// same file, whatever share modes its Windows readers hold. False if it
// could not be.
bool rewriteFromLinux(const std::string& path, const std::vector<uint8_t>& bytes);

// A symbolic link made on the Unix side (Wine's CreateSymbolicLinkW makes
// none): `link` (a Windows path) then points at `target`, as written
// (relative to the link's folder). Whatever is at the link's name when the
// object goes is removed there too (the scratch folder's removal neither
// sees a dangling link nor should follow a folder link): declare it after
// the HostInstall it lives in.
class SymbolicLink {
  public:
    SymbolicLink(const std::string& target, const std::string& link);
    ~SymbolicLink();
    SymbolicLink(const SymbolicLink&) = delete;
    SymbolicLink& operator=(const SymbolicLink&) = delete;
    bool made() const { return made_; }
    // What is at the link's name now points at, or "" when it is no link.
    std::string target() const;

  private:
    std::string link_;
    bool made_;
};

// A disk that fills up: a tmpfs of `bytes` mounted on the Unix side at
// `folder` (a Windows path, made here), where the machine lets the test
// mount one (as root). Unmounted, with whatever is on it, when the object
// goes: declare it after the HostInstall it lives in.
class SmallDisk {
  public:
    SmallDisk(const std::string& folder, uint32_t bytes);
    ~SmallDisk();
    SmallDisk(const SmallDisk&) = delete;
    SmallDisk& operator=(const SmallDisk&) = delete;
    // "" once mounted; else why not, for the skip message.
    const std::string& problem() const { return problem_; }
    // Takes all but about `bytes` of its free space with a file of its own
    // ("filler"); false if it cannot.
    bool fillLeaving(uint64_t bytes) const;

  private:
    std::string folder_;
    std::string unixFolder_;
    std::string problem_;
};
