#include "tally.h"

#include <algorithm>

namespace qv::load {

constexpr size_t kKeptFaults = 10;

void Tally::Call(std::chrono::steady_clock::time_point sent, int64_t micros) {
    std::lock_guard lock(_mutex);
    if (sent >= _windowEnd) return;
    ++_calls;
    _micros.push_back(micros);
}

void Tally::Fault(const std::string& what) {
    ++_faults;
    std::lock_guard lock(_mutex);
    if (_firstFaults.size() < kKeptFaults) _firstFaults.push_back(what);
}

std::vector<std::string> Tally::FirstFaults() const {
    std::lock_guard lock(_mutex);
    return _firstFaults;
}

double Tally::P99Milliseconds() const {
    std::lock_guard lock(_mutex);
    if (_micros.empty()) return 0;
    std::vector<int64_t> sorted = _micros;
    const size_t index = std::min(sorted.size() - 1, sorted.size() * 99 / 100);
    std::nth_element(sorted.begin(), sorted.begin() + static_cast<ptrdiff_t>(index), sorted.end());
    return static_cast<double>(sorted[index]) / 1000.0;
}

void Tally::Reset(std::chrono::steady_clock::time_point windowEnd) {
    std::lock_guard lock(_mutex);
    _windowEnd = windowEnd;
    _micros.clear();
    _calls = 0;
}

}  // namespace qv::load
