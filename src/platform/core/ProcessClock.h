// Seconds since this process started, as the kernel counts it (from the fork that made it, so
// the dynamic loader's work is included). Linux only: the start is read from /proc/self/stat,
// in clock ticks (10 ms on most systems), and compared with the same boot-time clock.
//
// Header-only and standard-library-only, so that a bare program measured against the game (the
// bench's floor) counts its start exactly the same way.
#pragma once

#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace platform {

// Negative when the start cannot be read.
inline double SecondsSinceProcessStart() {
    std::FILE* f = std::fopen("/proc/self/stat", "r");
    if (!f) return -1;
    char buf[1024];
    size_t n = std::fread(buf, 1, sizeof buf - 1, f);
    std::fclose(f);
    buf[n] = '\0';
    // The command name (field 2) may hold spaces and parentheses: fields are counted after the
    // last ')'. The start time is field 22.
    const char* p = std::strrchr(buf, ')');
    if (!p) return -1;
    int field = 2;
    unsigned long long start_ticks = 0;
    bool found = false;
    for (++p; *p && !found;) {
        while (*p == ' ') ++p;
        if (!*p) break;
        if (++field == 22) {
            start_ticks = std::strtoull(p, nullptr, 10);
            found = true;
        }
        while (*p && *p != ' ') ++p;
    }
    long hz = sysconf(_SC_CLK_TCK);
    timespec now{};
    if (!found || hz <= 0 || clock_gettime(CLOCK_BOOTTIME, &now) != 0) return -1;
    return static_cast<double>(now.tv_sec) + now.tv_nsec / 1e9 -
           static_cast<double>(start_ticks) / static_cast<double>(hz);
}

}  // namespace platform
