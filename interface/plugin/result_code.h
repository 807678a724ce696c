// Results of the three stream entry points.
#pragma once

#include <cstdint>

enum ResultCode : int32_t {
    Ok = 0,
    Failed = 1,     // refused by a guard, or the stream was not set up
    BadFormat = 2,  // the encoder library refused the format
    FileError = 3,  // the output file was not created
    WriteError = 4, // encoding or writing failed, or a foreign plug-in number
};
