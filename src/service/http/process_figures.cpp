/*
 * Asks the kernel afresh on each call for the process's CPU time, memory, open descriptors and
 * descriptor limit, and keeps no state between calls. A source that cannot be read leaves its
 * figures at 0 while the others are still filled, so a 0 may also mean not known.
 */
#include "service/http/process_figures.h"

#include <dirent.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>

namespace qv::service {

namespace {

double Seconds(const timeval& time) { return static_cast<double>(time.tv_sec) + time.tv_usec / 1e6; }

// The descriptors open now, less the one that reads their folder.
uint64_t OpenDescriptors() {
    DIR* folder = opendir("/proc/self/fd");
    if (!folder) return 0;
    uint64_t count = 0;
    while (const dirent* entry = readdir(folder)) count += entry->d_name[0] != '.';
    closedir(folder);
    // With 0, 1 and 2 open, opendir adds a fourth entry, so 4 - 1 gives 3.
    return count > 0 ? count - 1 : 0;
}

}  // namespace

ProcessFigures ReadProcessFigures() {
    ProcessFigures figures;
    rusage usage{};
    if (getrusage(RUSAGE_SELF, &usage) == 0) figures.cpuSeconds = Seconds(usage.ru_utime) + Seconds(usage.ru_stime);
    if (FILE* statm = std::fopen("/proc/self/statm", "r")) {
        unsigned long long pages = 0;
        unsigned long long resident = 0;
        // Both fields count pages: 2560 pages of 4096 bytes make 10,485,760 bytes.
        if (std::fscanf(statm, "%llu %llu", &pages, &resident) == 2) {
            const auto pageSize = static_cast<uint64_t>(sysconf(_SC_PAGESIZE));
            figures.virtualBytes = pages * pageSize;
            figures.residentBytes = resident * pageSize;
        }
        std::fclose(statm);
    }
    figures.openDescriptors = OpenDescriptors();
    rlimit limit{};
    if (getrlimit(RLIMIT_NOFILE, &limit) == 0) figures.maxDescriptors = limit.rlim_cur;
    return figures;
}

}  // namespace qv::service
