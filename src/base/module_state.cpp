/*
 * Holds the single state object, zeroed before its first use.
 */
#include "base/module_state.h"

ModuleState& moduleState() {
    static ModuleState state{};
    return state;
}
