#include "dialogs/bounded_format.h"

void formatBounded(char* destination, int destinationSize, const char* format, va_list arguments) {
    // wvsprintfA itself writes up to 1024 characters and the NUL, whatever
    // the destination's size: it gets room for all of them, and the result is
    // cut to the destination afterwards.
    char unbounded[1025];
    wvsprintfA(unbounded, format, arguments);
    unbounded[sizeof unbounded - 1] = '\0';
    lstrcpynA(destination, unbounded, destinationSize);
}
