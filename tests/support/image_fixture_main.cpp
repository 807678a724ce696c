// main() of a test program whose tests read the images of image_fixtures.h:
// it writes their sources when asked, and otherwise runs the tests, which
// need the images with_image_fixtures.py made from those sources.
#include "support/image_fixtures.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

int main(int argc, char** argv) {
    if (argc == 3 && std::string(argv[1]) == "--write-image-sources")
        return writeImageSources(argv[2]) ? 0 : 1;
    if (imageFixturePath("").empty()) {
        std::fprintf(stderr,
                     "%s reads images that tests/support/with_image_fixtures.py makes: "
                     "run it through ctest\n",
                     argv[0]);
        return 1;
    }
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
