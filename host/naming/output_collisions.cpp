/*
 * Maps each planned path to a key and stops at the first key already taken, so that the error can
 * name both writers.
 */
#include "naming/output_collisions.h"

#include "naming/file_paths.h"

#include <map>

std::string asciiNameKey(const std::string& path) {
    std::string key = !path.empty() && isPathSeparator(path[0]) ? "\\" : "";
    std::string part;
    // Runs one step past the end, so that the last part is added as if a separator followed it.
    for (size_t i = 0; i <= path.size(); ++i) {
        if (i < path.size() && !isPathSeparator(path[i])) {
            const char c = path[i];
            part += c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
            continue;
        }
        // "a\\.\\b" and "a\\\\b" name "a\\b".
        if (!part.empty() && part != ".")
            key += (key.empty() || key == "\\" ? "" : "\\") + part;
        part.clear();
    }
    return key;
}

Outcome checkOutputsDistinct(const std::vector<PlannedOutput>& outputs, NameKey key) {
    std::map<std::string, size_t> seen;
    for (size_t i = 0; i < outputs.size(); ++i) {
        // emplace leaves an existing entry alone, so on a clash the map still gives the index of
        // the earlier output.
        const auto placed = seen.emplace(key(outputs[i].path), i);
        if (placed.second)
            continue;
        const PlannedOutput& first = outputs[placed.first->second];
        return Outcome::failure(
            first.writer + " and " + outputs[i].writer + " would both be written to " + first.path +
            (first.path == outputs[i].path ? "" : " (as " + outputs[i].path + ")") +
            "; give --name a template that tells them apart");
    }
    return Outcome::success();
}
