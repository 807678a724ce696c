// The global new and delete of this module, over the C runtime's heap.
//
// libstdc++'s own operator new drags the static winpthreads into the module,
// and winpthreads takes a TLS slot when the module is loaded that it never
// gives back when the module is unloaded. A host that loads and releases a
// module again and again (every MVR_InitPlugInDLL / MVR_ClosePlugInDLL pair
// loads and releases BLADEENC.DLL) runs out of the process's 1088 TLS slots
// after about a thousand rounds and is aborted by the runtime. Defining the
// operators here keeps libstdc++'s, and with them winpthreads, out of the link.
//
// A failed allocation gives null: the modules are built without exceptions
// and test every allocation they make.
#include <cstdlib>
#include <new>

namespace {
void* allocate(std::size_t size) {
    return std::malloc(size != 0 ? size : 1);
}
} // namespace

void* operator new(std::size_t size) {
    return allocate(size);
}
void* operator new[](std::size_t size) {
    return allocate(size);
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    return allocate(size);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
    return allocate(size);
}
void operator delete(void* block) noexcept {
    std::free(block);
}
void operator delete[](void* block) noexcept {
    std::free(block);
}
void operator delete(void* block, std::size_t) noexcept {
    std::free(block);
}
void operator delete[](void* block, std::size_t) noexcept {
    std::free(block);
}
void operator delete(void* block, const std::nothrow_t&) noexcept {
    std::free(block);
}
void operator delete[](void* block, const std::nothrow_t&) noexcept {
    std::free(block);
}
