// vantrel-host.exe installed as a user would install it: a scratch folder
// holding the program, Vantrel.dll and (unless left out) the echoing test
// double as BLADEENC.DLL. Commands run in it as a child process, in that
// folder, with their settings under a scratch registry key.
#pragma once

#include "support/scratch_folder.h"
#include "support/scratch_registry_key.h"

#include <cstdint>
#include <string>
#include <vector>

struct HostRun {
    unsigned long exitCode = 0xFFFFFFFF;
    std::string out;
    std::string err;
};

// For failure messages: the exit code and both outputs.
std::string describeRun(const HostRun& run);

class HostInstall {
  public:
    explicit HostInstall(bool withEncoderLibrary = true);

    std::string file(const std::string& name) const { return folder_.file(name); }
    const ScratchRegistryKey& settings() const { return settings_; }

    HostRun run(const std::vector<std::string>& args) const;
    // The same for a command that opens a dialog: once the child's dialog
    // window (class #32770) is up, posts it WM_COMMAND with `button`.
    HostRun runClosingDialog(const std::vector<std::string>& args, int button,
                             std::string* dialogCaption = nullptr) const;

  private:
    HostRun start(const std::vector<std::string>& args, int dialogButton,
                  std::string* dialogCaption) const;

    ScratchFolder folder_;
    ScratchRegistryKey settings_;
};

// The file names in a folder (not "." and ".."), sorted.
std::vector<std::string> filesIn(const std::string& folder);
