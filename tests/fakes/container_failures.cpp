// What the standard containers call when they cannot go on (out of memory, a
// size beyond max_size). libstdc++'s versions throw, and the exception
// machinery they bring along locks with the static winpthreads, which leaks a
// TLS slot each time the double is loaded and released: a test that loads
// the double a thousand times would be aborted for it. The double is built
// without exceptions, so these end the process at once instead.
#include <cstdlib>

namespace std {
[[noreturn]] void __throw_bad_alloc() {
    std::abort();
}
[[noreturn]] void __throw_bad_array_new_length() {
    std::abort();
}
[[noreturn]] void __throw_length_error(const char*) {
    std::abort();
}
[[noreturn]] void __throw_logic_error(const char*) {
    std::abort();
}
[[noreturn]] void __throw_out_of_range_fmt(const char*, ...) {
    std::abort();
}
} // namespace std
