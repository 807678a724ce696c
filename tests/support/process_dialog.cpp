/*
 * Walks the top-level windows with a callback that records the first match in a search record
 * passed through the context parameter.
 */
#include "process_dialog.h"

#include <cstring>

namespace {

struct DialogSearch {
    DWORD processId;
    HWND except;
    HWND found;
};

BOOL CALLBACK findDialog(HWND window, LPARAM context) {
    auto* search = reinterpret_cast<DialogSearch*>(context);
    DWORD owner = 0;
    GetWindowThreadProcessId(window, &owner);
    // A longer class name is cut to 15 characters and still cannot equal the six of "#32770".
    char className[16] = "";
    GetClassNameA(window, className, sizeof className);
    if (owner == search->processId && window != search->except &&
        std::strcmp(className, "#32770") == 0 && IsWindowVisible(window)) {
        search->found = window;
        // Stops the enumeration, so found keeps the first match.
        return FALSE;
    }
    return TRUE;
}

} // namespace

HWND visibleDialogOf(DWORD processId, HWND except) {
    DialogSearch search{processId, except, nullptr};
    EnumWindows(findDialog, reinterpret_cast<LPARAM>(&search));
    return search.found;
}
