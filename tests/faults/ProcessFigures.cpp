#include "ProcessFigures.h"

#include <ctime>
#include <fstream>
#include <string>

std::size_t ResidentBytes() {
    std::ifstream Status("/proc/self/status");
    std::string Field;
    while (Status >> Field) {
        if (Field == "VmRSS:") {
            std::size_t Kilobytes = 0;
            Status >> Kilobytes;
            return Kilobytes * 1024;
        }
    }
    return 0;
}

std::int64_t ThreadCpuNanoseconds() {
    timespec Now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &Now);
    return std::int64_t(Now.tv_sec) * 1'000'000'000 + Now.tv_nsec;
}
