// The UI language a test program runs in, as ctest registered it.
#pragma once

#include "support/environment.h"

inline bool testRunsInGerman() {
    return fromEnvironment("VANTREL_TEST_LANGUAGE") == "de";
}
