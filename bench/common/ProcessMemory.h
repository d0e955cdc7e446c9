#pragma once

#include <cstdlib>
#include <fstream>
#include <string>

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
