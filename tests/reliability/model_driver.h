// Seeded sequences of legal host calls against the real Vantrel.dll, each
// call checked against HostModel (model_comparator.h).
#pragma once

#include "reliability/host_model.h"
#include "reliability/model_comparator.h"
#include "support/message_box_catcher.h"
#include "support/plugin_under_test.h"
#include "support/scratch_folder.h"
#include "support/scratch_registry_key.h"

#include <cstdint>
#include <string>

// What the sequences of one run share: one loaded Vantrel.dll (every sequence
// leaves it Unloaded, as a fresh module is), the files, the settings key.
struct ModelWorld {
    ModelWorld();
    ~ModelWorld();
    ModelWorld(const ModelWorld&) = delete;
    ModelWorld& operator=(const ModelWorld&) = delete;

    PlugInUnderTest plugIn{"complete"};
    ScratchFolder folder;
    ScratchRegistryKey settingsKey;
    HKEY readOnlyKey;
    MessageBoxCatcher catcher;
    SettingsModel settings;
};

// Runs the sequence of this seed: 10 to 59 random calls, then every stream
// closed and the module released. False on the first disagreement, with the
// story (and the line that replays it) in failure.
bool runModelSequence(uint64_t seed, ModelWorld& world, ModelTotals& totals, std::string& failure);
