// The ten exports of Vantrel.dll by name, written once: the module's .def
// file, the module-image test and every binder (the host program, the tests,
// the benchmarks) come from this list.
#pragma once

#include "entry_point_lookup.h"
#include "plugin/host_interface.h"

// X(exported name, function type, member of PlugInExports)
#define VANTREL_PLUGIN_EXPORTS(X)                                                                  \
    X(MVR_GetPlugInSupportInfo, MvrGetPlugInSupportInfoFn, getPlugInSupportInfo)                   \
    X(MVR_InitPlugInDLL, MvrInitPlugInDllFn, initPlugInDll)                                        \
    X(MVR_ClosePlugInDLL, MvrClosePlugInDllFn, closePlugInDll)                                     \
    X(MVR_GetPlugInInfo, MvrGetPlugInInfoFn, getPlugInInfo)                                        \
    X(MVR_DisplayAboutDlg, MvrDisplayAboutDlgFn, displayAboutDlg)                                  \
    X(MVR_GetFormatInfo, MvrGetFormatInfoFn, getFormatInfo)                                        \
    X(MVR_DisplayAdvancedConfigDlg, MvrDisplayAdvancedConfigDlgFn, displayAdvancedConfigDlg)       \
    X(MVR_InitStream, MvrInitStreamFn, initStream)                                                 \
    X(MVR_WriteBuffer, MvrWriteBufferFn, writeBuffer)                                              \
    X(MVR_CloseStream, MvrCloseStreamFn, closeStream)

struct PlugInExports {
#define VANTREL_EXPORT_MEMBER(name, Fn, member) Fn member;
    VANTREL_PLUGIN_EXPORTS(VANTREL_EXPORT_MEMBER)
#undef VANTREL_EXPORT_MEMBER
};

constexpr const char* const kPlugInExportNames[] = {
#define VANTREL_EXPORT_NAME(name, Fn, member) #name,
    VANTREL_PLUGIN_EXPORTS(VANTREL_EXPORT_NAME)
#undef VANTREL_EXPORT_NAME
};

// Looks up every export, in the list's order; returns the first name that is
// missing, or nullptr when the module has all ten.
inline const char* bindPlugInExports(HMODULE module, PlugInExports& exports) {
    const char* missing = nullptr;
#define VANTREL_BIND_EXPORT(name, Fn, member)                                                      \
    if (!lookUpEntryPoint(module, #name, exports.member) && missing == nullptr)                    \
        missing = #name;
    VANTREL_PLUGIN_EXPORTS(VANTREL_BIND_EXPORT)
#undef VANTREL_BIND_EXPORT
    return missing;
}
