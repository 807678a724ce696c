// A DLL's export table as a host that binds by name sees it, read from the
// PE headers of the file mapped as an image (nothing of it runs).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct ModuleExports {
    bool mapped = false;            // false when the file cannot be mapped
    std::vector<std::string> names; // sorted
    uint32_t functionCount = 0;     // named or not: more than names when some go by ordinal only
};

ModuleExports readModuleExports(const std::string& path);
