/*
 * Reads both figures from Linux itself: resident memory by scanning the words of
 * /proc/self/status, thread time from the thread's own CPU clock.
 */
#include "ProcessFigures.h"

#include <ctime>
#include <fstream>
#include <string>

std::size_t ResidentBytes() {
    std::ifstream status("/proc/self/status");
    std::string field;
    while (status >> field) {
        if (field == "VmRSS:") {
            std::size_t kilobytes = 0;
            status >> kilobytes;
            return kilobytes * 1024;
        }
    }
    // A status file that does not open ends up here too.
    return 0;
}

std::int64_t ThreadCpuNanoseconds() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return std::int64_t(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
}
