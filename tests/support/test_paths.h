// Where the build put what the tests load: found from the test program's own
// folder (build/tests), so nothing depends on where the tree was checked out.
#pragma once

#include <string>

std::string testProgramFolder(); // build\tests\, with a trailing backslash
// build\bin\, with a trailing backslash: Vantrel.dll, our BLADEENC.DLL and
// vantrel-host.exe, as they ship.
std::string binFolder();
std::string vantrelDllPath();         // build\bin\Vantrel.dll
std::string realEncoderLibraryPath(); // build\bin\BLADEENC.DLL
// build\fakes\<variant>\: "complete", "without-beVersion", ..., "missing".
std::string fakeEncoderFolder(const std::string& variant);
