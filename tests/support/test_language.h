// The UI language a test program runs in, as ctest registered it.
#pragma once

#include <cstdlib>
#include <cstring>

inline bool testRunsInGerman() {
    const char* language = std::getenv("VANTREL_TEST_LANGUAGE");
    return language != nullptr && std::strcmp(language, "de") == 0;
}
