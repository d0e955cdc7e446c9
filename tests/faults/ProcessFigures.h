#pragma once

#include <cstddef>
#include <cstdint>

// Figures of this process that the fault tests bound.

// Resident memory now, in bytes (VmRSS).
std::size_t ResidentBytes();
// CPU time that the calling thread has used, in nanoseconds; unlike wall time it does not grow
// while other programs load the machine.
std::int64_t ThreadCpuNanoseconds();
