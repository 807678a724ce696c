// A Linux system call made by a Windows program under Wine, which is a Linux
// process: for what Wine does not do itself (symbolic links) or what a test
// does from the Linux side (kill -9).
#pragma once

inline long linuxCall(long number, long first, long second) {
    long result;
    asm volatile("int $0x80" : "=a"(result) : "a"(number), "b"(first), "c"(second) : "memory");
    return result;
}

constexpr long kLinuxKill = 37;
constexpr long kLinuxUnlink = 10;
constexpr long kLinuxSymlink = 83;
