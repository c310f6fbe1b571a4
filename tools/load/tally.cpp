/*
 * Gathers timings and faults from several threads under one mutex, and works out percentiles on
 * request. The moment of sending decides whether a sample counts, however late its answer came.
 * Reset empties the timings and sets a new window end, while faults carry over.
 */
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

void Tally::Decision(std::chrono::steady_clock::time_point sent, int64_t micros) {
    std::lock_guard lock(_mutex);
    if (sent < _windowEnd) _decisionMicros.push_back(micros);
}

void Tally::Fault(const std::string& what) {
    ++_faults;
    std::lock_guard lock(_mutex);
    // Later faults still raise the count; only their text is dropped.
    if (_firstFaults.size() < kKeptFaults) _firstFaults.push_back(what);
}

std::vector<std::string> Tally::FirstFaults() const {
    std::lock_guard lock(_mutex);
    return _firstFaults;
}

namespace {

// Takes a copy, because nth_element reorders the samples.
double PercentileMilliseconds(std::vector<int64_t> micros, int percentile) {
    if (micros.empty()) return 0;
    // With 200 samples, percentile 99 picks index 198; the bound keeps percentile 100 on the last
    // one, 199.
    const size_t index = std::min(micros.size() - 1, micros.size() * static_cast<size_t>(percentile) / 100);
    std::nth_element(micros.begin(), micros.begin() + static_cast<ptrdiff_t>(index), micros.end());
    return static_cast<double>(micros[index]) / 1000.0;
}

}  // namespace

double Tally::P99Milliseconds() const {
    std::lock_guard lock(_mutex);
    return PercentileMilliseconds(_micros, 99);
}

double Tally::DecisionMilliseconds(int percentile) const {
    std::lock_guard lock(_mutex);
    return PercentileMilliseconds(_decisionMicros, percentile);
}

void Tally::Reset(std::chrono::steady_clock::time_point windowEnd) {
    std::lock_guard lock(_mutex);
    _windowEnd = windowEnd;
    _micros.clear();
    _decisionMicros.clear();
    _calls = 0;
}

}  // namespace qv::load
