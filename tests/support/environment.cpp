/*
 * Reads a process environment variable, with unset and empty giving the same result.
 */
#include "support/environment.h"

#include <cstdlib>

std::string fromEnvironment(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr ? value : "";
}
