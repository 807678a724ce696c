#include "commands/log_report.h"

#include "console/console_messages.h"

bool printLogComparison(const std::string& what, const LogComparison& comparison) {
    for (const std::string& warning : comparison.warnings)
        printWarning(what + ": " + warning);
    if (comparison.valuesCompared == 0)
        return true;
    if (comparison.agrees()) {
        printOut("  log: agrees (%d value%s)\n", comparison.valuesCompared,
                 comparison.valuesCompared == 1 ? "" : "s");
        return true;
    }
    for (const std::string& difference : comparison.differences)
        printOut("  log: differs: %s\n", difference.c_str());
    return false;
}
