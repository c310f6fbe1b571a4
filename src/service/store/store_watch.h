// Whether the store answers and takes writes, for the operator's health check and metrics and for the calls that must
// not wait on a store that hangs. A thread of its own reads a row and writes one, again and again; whoever asks is
// told what it found, so that no caller waits on the store itself, and a check that takes too long is a store that
// hangs.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

namespace qv::service {

class Store;

class StoreWatch {
public:
    using Clock = std::chrono::steady_clock;

    struct Settings {
        std::chrono::milliseconds interval{500};
        // A check under way for this long means a store that hangs.
        std::chrono::milliseconds hangsAfter{500};
        // Runs on the watch's thread before each check: the store's own upkeep beside it, off the calls' way.
        std::function<void()> alongside;
    };

    struct State {
        bool answers = true;  // a read succeeded
        bool writes = true;   // and a write was committed
        std::string fault;    // what the store said, or how long it has been silent
        bool Up() const { return answers && writes; }
    };

    // Checks once before it returns, so that the first state is known.
    explicit StoreWatch(Store& store, Settings settings);
    explicit StoreWatch(Store& store) : StoreWatch(store, Settings{}) {}
    ~StoreWatch();
    StoreWatch(const StoreWatch&) = delete;

    // What the last check found, at once.
    State Latest();
    // What a check begun after this call finds, waiting at most `wait` for it; at once while a check hangs.
    State Fresh(std::chrono::milliseconds wait);

private:
    State Check();
    void Watch();
    // With the mutex held: the store has been silent since the check under way began.
    State Silent(Clock::time_point now) const;
    // With the mutex held: tells the operator when the store stops or starts again to answer or to write.
    void Note(const State& found);

    Store& _store;
    const Settings _settings;
    std::mutex _mutex;
    std::condition_variable _changed;
    State _state;
    uint64_t _begun = 0;  // checks begun
    uint64_t _ended = 0;  // the last check that ended
    Clock::time_point _begunAt;
    bool _wanted = false;  // someone waits for a fresh check
    bool _stopping = false;
    std::thread _thread;
};

}  // namespace qv::service
