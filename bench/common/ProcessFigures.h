#pragma once

#include <cstdlib>
#include <fstream>
#include <string>
#include <sys/resource.h>

// A figure in KiB of one of this process's files under /proc/self, from its line that starts
// with Field ("VmRSS:" in status, "Pss:" in smaps_rollup); 0 when the kernel gives none.
inline long ProcessKilobytes(const char* file, const std::string& field) {
    std::ifstream figures(std::string("/proc/self/") + file);
    for (std::string line; std::getline(figures, line);) {
        if (line.compare(0, field.size(), field) == 0)
            return std::strtol(line.c_str() + field.size(), nullptr, 10);
    }
    return 0;
}

// Resident memory of this process in MiB.
inline double ResidentMiB() {
    return double(ProcessKilobytes("status", "VmRSS:")) / 1024;
}

// CPU time and context switches of all threads of this process so far. A thread that sleeps
// and is woken again counts one voluntary switch (a wake-up); a thread that the scheduler
// takes off its core for another, as a loaded machine does, one involuntary switch.
struct TUsage {
    long CpuMicroseconds = 0;
    long ContextSwitches = 0;
    long WakeUps = 0;
};

inline TUsage Usage() {
    rusage now{};
    getrusage(RUSAGE_SELF, &now);
    const auto microseconds = [](const timeval& time) {
        return long(time.tv_sec) * 1'000'000 + long(time.tv_usec);
    };
    return {microseconds(now.ru_utime) + microseconds(now.ru_stime), now.ru_nvcsw + now.ru_nivcsw,
            now.ru_nvcsw};
}
