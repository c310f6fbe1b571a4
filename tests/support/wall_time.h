// Wall time in tests that bound what a step costs on the machine itself.
#pragma once

#include <algorithm>
#include <chrono>
#include <limits>

namespace qv::test {

// The wall time that a step takes, in milliseconds.
template <class Step>
double WallMilliseconds(Step&& step) {
    const auto start = std::chrono::steady_clock::now();
    step();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

// The quickest of `runs` runs, each giving its own time: what a step costs once the machine's hiccups are left out.
template <class Run>
double Quickest(int runs, Run&& run) {
    double quickest = std::numeric_limits<double>::infinity();
    for (int i = 0; i < runs; ++i) quickest = std::min(quickest, run(i));
    return quickest;
}

}  // namespace qv::test
