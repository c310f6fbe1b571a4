// What the service counts for its operator, served by GET /metrics in Prometheus's text format: the calls by route
// and status, their refusals and latencies, the connections, and the store's state.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <string_view>

namespace qv::service {

struct ConnectionFigures {
    size_t open = 0;
    size_t idle = 0;
    size_t capacity = 0;
    uint64_t evicted = 0;  // idle connections closed to make room
    bool draining = false;
};

// The pool that hashes passwords: its size and its load now.
struct HashingFigures {
    size_t threads = 0;
    size_t queueCapacity = 0;
    size_t running = 0;
    size_t waiting = 0;
    uint64_t refused = 0;
};

// The mail queue's figures.
struct MailQueueFigures {
    int64_t queued = 0;
    uint64_t sent = 0;
    uint64_t deferred = 0;
    uint64_t failed = 0;
};

class ServiceMetrics {
public:
    // `route` is a label of a bounded set (a known path, or "unknown"); `error` the failure's name, empty for a
    // success.
    void CountCall(std::string_view route, int status, std::string_view error, double seconds);
    void CountAccepted() { ++_accepted; }
    // "address_full", "full": connections closed as they arrived.
    void CountRefusedConnection(std::string_view reason);
    // The listener ran out of descriptors and paused its accepting.
    void CountAcceptPause() { ++_acceptPauses; }
    void CountStoreFailure() { ++_storeFailures; }
    void CallStarted() { ++_inFlight; }
    void CallEnded() { --_inFlight; }

    // The listener's figures, read at each rendering.
    void SetConnectionSource(std::function<ConnectionFigures()> source);
    // The program's version, and the pool that hashes passwords, read at each rendering.
    void SetVersion(std::string version);
    void SetHashingSource(std::function<HashingFigures()> source);
    // The mail queue's, read at each rendering; it reads no store.
    void SetMailSource(std::function<MailQueueFigures()> source);
    // `storeUp`: the last check of the store read a row; `storeWrites`: and wrote one.
    std::string Render(bool storeUp, bool storeWrites) const;

private:
    // The version, the process's CPU, memory and descriptors, and the hashing pool.
    void RenderProcess(std::string& out) const;

    static constexpr std::array<double, 13> kBuckets = {0.001, 0.0025, 0.005, 0.01, 0.025, 0.05, 0.1,
                                                        0.25,  0.5,    1,     2.5,  5,     10};
    struct RouteFigures {
        std::map<int, uint64_t> statuses;
        double seconds = 0;
    };
    // Found by a view, so that counting a call makes no text.
    template <class Value>
    using ByName = std::map<std::string, Value, std::less<>>;
    template <class Value>
    static Value& Entry(ByName<Value>& map, std::string_view name);
    void RenderMail(std::string& out) const;

    mutable std::mutex _mutex;
    ByName<RouteFigures> _routes;
    ByName<uint64_t> _refusals;
    ByName<uint64_t> _refusedConnections;
    std::array<uint64_t, kBuckets.size() + 1> _latency{};
    double _latencySum = 0;
    uint64_t _latencyCount = 0;
    std::function<ConnectionFigures()> _connections;
    std::string _version;
    std::function<HashingFigures()> _hashing;
    std::function<MailQueueFigures()> _mail;

    std::atomic<uint64_t> _accepted = 0;
    std::atomic<uint64_t> _acceptPauses = 0;
    std::atomic<uint64_t> _storeFailures = 0;
    std::atomic<int64_t> _inFlight = 0;
};

}  // namespace qv::service
