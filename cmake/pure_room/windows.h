// Found first by the host's pure rooms, which take bytes and make no Windows
// call: the calls belong in platform/ or a room above it.
#error "a pure room of the host includes <windows.h>"
