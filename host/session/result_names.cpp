/*
 * Maps the plug-in's stream result codes to a name with a short explanation, ready to be appended
 * to an error message.
 */
#include "session/result_names.h"

#include "plugin/result_code.h"

std::string describeResult(int32_t result) {
    switch (result) {
    case Ok:
        return "Ok";
    case Failed:
        return "Failed (the plug-in refused or could not set up the stream)";
    case BadFormat:
        return "BadFormat (the encoder library refused the format)";
    case FileError:
        return "FileError (the output file could not be created)";
    case WriteError:
        return "WriteError (encoding or writing the file failed)";
    }
    // An unlisted code keeps its number in the text, so the message still shows what came back.
    return "result " + std::to_string(result) + " (not one the plug-in should give)";
}
