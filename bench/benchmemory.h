#pragma once

// Memory figures for the benchmark programs: the heap a piece of work keeps,
// and what the kernel reports of a process's resident memory.

#include <malloc.h>
#include <sys/types.h>

#include <cstdio>
#include <cstring>
#include <string>

namespace kt::bench {

// Bytes the C heap has handed out and not taken back, mapped blocks included.
inline long long heapInUse()
{
    const struct mallinfo2 m = mallinfo2();
    return (long long)(m.uordblks + m.hblkhd);
}

// A "Vm…" line of /proc/<pid>/status in bytes (VmHWM: peak resident set,
// VmRSS: resident now); -1 when the process or the line is not there.
inline long long procStatusBytes(pid_t pid, const char *key)
{
    const std::string path = "/proc/" + std::to_string(pid) + "/status";
    FILE *f = std::fopen(path.c_str(), "r");
    if (!f)
        return -1;
    char line[256];
    long long kb = -1;
    const size_t keyLength = std::strlen(key);
    while (std::fgets(line, sizeof line, f)) {
        if (std::strncmp(line, key, keyLength) == 0 && line[keyLength] == ':') {
            kb = std::atoll(line + keyLength + 1);
            break;
        }
    }
    std::fclose(f);
    return kb < 0 ? -1 : kb * 1024;
}

} // namespace kt::bench
