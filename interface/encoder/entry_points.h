// The five entry points of BLADEENC.DLL by name, written once: the library's
// .def file, the test double and its variants without one entry point, and
// every binder (the plug-in, the tests, the benchmarks) come from this list.
#pragma once

#include "encoder/encoder_library.h"
#include "entry_point_lookup.h"

// X(exported name, function type)
#define VANTREL_ENCODER_ENTRY_POINTS(X)                                                            \
    X(beInitStream, BeInitStreamFn)                                                                \
    X(beEncodeChunk, BeEncodeChunkFn)                                                              \
    X(beDeinitStream, BeDeinitStreamFn)                                                            \
    X(beCloseStream, BeCloseStreamFn)                                                              \
    X(beVersion, BeVersionFn)

struct EncoderEntryPoints {
#define VANTREL_ENTRY_POINT_MEMBER(name, Fn) Fn name;
    VANTREL_ENCODER_ENTRY_POINTS(VANTREL_ENTRY_POINT_MEMBER)
#undef VANTREL_ENTRY_POINT_MEMBER
};

constexpr const char* const kEncoderEntryPointNames[] = {
#define VANTREL_ENTRY_POINT_NAME(name, Fn) #name,
    VANTREL_ENCODER_ENTRY_POINTS(VANTREL_ENTRY_POINT_NAME)
#undef VANTREL_ENTRY_POINT_NAME
};

// Looks up every name, in this order, even after one is missing; true when
// all five were found.
inline bool bindEncoderEntryPoints(HMODULE library, EncoderEntryPoints& entries) {
    bool complete = true;
#define VANTREL_BIND_ENTRY_POINT(name, Fn)                                                         \
    complete = lookUpEntryPoint(library, #name, entries.name) && complete;
    VANTREL_ENCODER_ENTRY_POINTS(VANTREL_BIND_ENTRY_POINT)
#undef VANTREL_BIND_ENTRY_POINT
    return complete;
}
