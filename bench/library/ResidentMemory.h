#pragma once

#include <fstream>
#include <string>

// Resident memory of this process in MiB, from /proc.
inline double ResidentMiB() {
    std::ifstream status("/proc/self/status");
    std::string key;
    while (status >> key) {
        if (key == "VmRSS:") {
            double kib = 0;
            status >> kib;
            return kib / 1024;
        }
    }
    return 0;
}
