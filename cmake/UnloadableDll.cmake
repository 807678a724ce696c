# For every DLL of ours that a process may load and release many times. The
# static winpthreads takes a TLS slot when such a module is loaded and never
# returns it on unload, so it must stay out of the link: our own heap
# operators replace libstdc++'s (cmake/heap_operators.cpp), and function
# statics are built without the thread-safe guards, whose libstdc++ code
# locks with winpthreads. These modules are called from one thread at a time.
function(vantrel_unloadable_dll target)
    target_sources(${target} PRIVATE ${CMAKE_SOURCE_DIR}/cmake/heap_operators.cpp)
    target_compile_options(${target} PRIVATE $<$<COMPILE_LANGUAGE:CXX>:-fno-threadsafe-statics>)
endfunction()
