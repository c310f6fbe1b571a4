// What the virtual players saw, gathered across threads: every call's time, and every answer that broke a rule.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

namespace qv::load {

class Tally {
public:
    // A call sent at `sent` that took `micros`; one sent after the window's end is not counted.
    void Call(std::chrono::steady_clock::time_point sent, int64_t micros);
    // A battle's result that the service decided (played its fight again, and paid or refused it), sent at `sent`.
    void Decision(std::chrono::steady_clock::time_point sent, int64_t micros);
    // An answer that a sound service would not give. The first few are kept for the report.
    void Fault(const std::string& what);

    int64_t Calls() const { return _calls; }
    int64_t Faults() const { return _faults; }
    std::vector<std::string> FirstFaults() const;
    // The 99th percentile of the calls' times, in milliseconds.
    double P99Milliseconds() const;
    // A percentile of the decisions' times, in milliseconds.
    double DecisionMilliseconds(int percentile) const;
    // Forgets the calls, and counts from now on those sent before `windowEnd`.
    void Reset(std::chrono::steady_clock::time_point windowEnd = std::chrono::steady_clock::time_point::max());

private:
    mutable std::mutex _mutex;
    std::vector<int64_t> _micros;
    std::vector<int64_t> _decisionMicros;
    std::vector<std::string> _firstFaults;
    std::atomic<int64_t> _calls = 0;
    std::atomic<int64_t> _faults = 0;
    std::chrono::steady_clock::time_point _windowEnd = std::chrono::steady_clock::time_point::max();
};

}  // namespace qv::load
