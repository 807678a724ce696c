// The environment the tests are run in (Wine passes the Unix one on): the
// knobs of the reliability tests, the fixtures' folders, the servers' URLs.
#pragma once

#include <string>

// A variable of the environment, "" when not set.
std::string fromEnvironment(const char* name);
