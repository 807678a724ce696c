/*
 * Runs the steps of one output in order, each only if those before it succeeded, and returns the
 * first failure.
 */
#include "files/whole_file_output.h"

#include "files/output_name.h"
#include "files/temporary_file.h"

Outcome writeWholeFile(const std::string& path, const std::vector<uint8_t>& bytes, bool replace) {
    // Its destructor removes the partial file when a later step fails.
    TemporaryFile temporary;
    Outcome written = checkOutputPath(path);
    if (written.ok)
        written = checkOutputFree(path, replace);
    if (written.ok)
        written = temporary.create(path);
    if (written.ok)
        written = temporary.write(bytes);
    CompleteFile done;
    if (written.ok)
        written = temporary.putInPlace(path, replace, MeantContent::exactly(bytes.size()), done);
    return written;
}
