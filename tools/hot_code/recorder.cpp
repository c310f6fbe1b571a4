// Linked into a program built to record its hot code: notes each function of the program the first time it runs, and
// at the end writes their addresses, one a line in the order they first ran, to `$QV_HOT_CODE_OUT.STEP.PID`, STEP
// being the program's first argument. Built without the recording itself, which would call back into it.
#include <link.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <utility>

namespace {

constexpr std::size_t kMostFunctions = 1 << 20;
std::uintptr_t ran[kMostFunctions];
std::atomic<std::size_t> ranCount{0};
std::uintptr_t programStart = 0;

int NoteProgramStart(dl_phdr_info* info, std::size_t, void*) {
    programStart = info->dlpi_addr;
    return 1;  // the program itself comes first
}

// Each argument ends with a zero.
std::string FirstArgument() {
    std::ifstream line("/proc/self/cmdline");
    std::string program, first;
    std::getline(line, program, '\0');
    std::getline(line, first, '\0');
    return first.empty() || first.starts_with("-") ? "main" : first;
}

void Write() {
    const char* prefix = std::getenv("QV_HOT_CODE_OUT");
    if (!prefix) return;
    const std::string path = std::string(prefix) + "." + FirstArgument() + "." + std::to_string(getpid());
    FILE* out = std::fopen(path.c_str(), "w");
    if (!out) return;
    const std::size_t count = std::min(ranCount.load(), kMostFunctions);
    for (std::size_t i = 0; i < count; ++i) std::fprintf(out, "0x%zx\n", ran[i] - programStart);
    std::fclose(out);
}

}  // namespace

// Every function has a guard, armed here and disarmed by its first call.
extern "C" __attribute__((no_sanitize("coverage"))) void __sanitizer_cov_trace_pc_guard_init(std::uint32_t* start,
                                                                                             std::uint32_t* stop) {
    static bool started = false;
    if (!std::exchange(started, true)) {
        dl_iterate_phdr(NoteProgramStart, nullptr);
        std::atexit(Write);
    }
    for (std::uint32_t* guard = start; guard < stop; ++guard) *guard = 1;
}

extern "C" __attribute__((no_sanitize("coverage"))) void __sanitizer_cov_trace_pc_guard(std::uint32_t* guard) {
    if (__atomic_exchange_n(guard, 0u, __ATOMIC_RELAXED) == 0) return;
    const std::size_t at = ranCount.fetch_add(1, std::memory_order_relaxed);
    // Where the function called from, a few bytes into it.
    if (at < kMostFunctions) ran[at] = reinterpret_cast<std::uintptr_t>(__builtin_return_address(0));
}
