/*
 * Chains the steps with &&, so the first that fails has set the error and stops the rest: no
 * temporary is created until the path passes both checks.
 */
#include "files/whole_file_output.h"

#include "files/output_name.h"
#include "files/temporary_file.h"

bool writeWholeFile(const std::string& path, const std::vector<uint8_t>& bytes, bool replace,
                    std::string& error) {
    TemporaryFile temporary;
    CompleteFile done;
    return checkOutputPath(path, error) && checkOutputFree(path, replace, error) &&
           temporary.create(path, error) && temporary.write(bytes, error) &&
           temporary.putInPlace(path, replace, MeantContent::exactly(bytes.size()), done, error);
}
