// Work that a call waits for at most a while, on threads of its own: a call that must be answered soon whatever the
// store does (the time, which the game probes its connection with) reads through it. Work that nobody waits for any
// more when a thread takes it is skipped, so a store that hangs builds no backlog behind it.
#pragma once

#include <boost/asio/thread_pool.hpp>

#include <chrono>
#include <functional>
#include <optional>
#include <string>

namespace qv::service {

class BoundedRun {
public:
    explicit BoundedRun(int threads) : _threads(threads) {}
    ~BoundedRun() { _threads.join(); }
    BoundedRun(const BoundedRun&) = delete;

    // What the work answered, or nothing when it had not ended within `wait`; rethrows what it threw. The work must
    // hold nothing of the caller's, since it may run after the caller has gone on.
    std::optional<std::string> Within(std::chrono::milliseconds wait, std::function<std::string()> work);

private:
    boost::asio::thread_pool _threads;
};

}  // namespace qv::service
