// What the system tells of the service's own process, for its operator: the CPU that it spent, its memory and its
// descriptors.
#pragma once

#include <cstdint>

namespace qv::service {

struct ProcessFigures {
    double cpuSeconds = 0;  // user and system, since the start
    uint64_t residentBytes = 0;
    uint64_t virtualBytes = 0;
    uint64_t openDescriptors = 0;
    uint64_t maxDescriptors = 0;  // the process's limit
};

ProcessFigures ReadProcessFigures();

}  // namespace qv::service
