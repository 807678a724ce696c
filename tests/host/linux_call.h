// A Linux system call made by a Windows program under Wine, which is a Linux
// process: for what Wine does not do itself (symbolic links, mounts) or what
// a test does from the Linux side (kill -9).
#pragma once

inline long linuxCall(long number, const void* first, const void* second,
                      const void* third = nullptr, long fourth = 0, const void* fifth = nullptr) {
    long result;
    asm volatile("int $0x80"
                 : "=a"(result)
                 : "a"(number), "b"(first), "c"(second), "d"(third), "S"(fourth), "D"(fifth)
                 : "memory");
    return result;
}

constexpr long kLinuxWrite = 4;
constexpr long kLinuxOpen = 5;
constexpr long kLinuxClose = 6;
constexpr long kLinuxUnlink = 10;
constexpr long kLinuxMount = 21;
constexpr long kLinuxKill = 37;
constexpr long kLinuxUmount2 = 52;
constexpr long kLinuxSymlink = 83;
constexpr long kLinuxReadlink = 85;
constexpr long kLinuxWriteOnly = 1; // O_WRONLY
