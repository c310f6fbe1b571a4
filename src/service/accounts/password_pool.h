// Argon2 runs here, on a few threads of its own with a short queue, so that a crowd of sign-ins costs at most these
// threads and the workers waiting in the queue: every other call still finds workers free. A hash asked for while the
// queue is full is refused at once as the service being busy. One caller (an address) holds at most half of the
// places, running and waiting, so that another still finds one however slowly the machine hashes: a rate of sign-ins
// alone bounds the hashes of one address only where each is quick.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <unordered_map>
#include <vector>

namespace qv::service {

class PasswordPool {
public:
    struct Settings {
        int threads = 2;
        size_t queued = 4;  // hashes that may wait for a thread
    };

    explicit PasswordPool(Settings settings);
    ~PasswordPool();
    PasswordPool(const PasswordPool&) = delete;

    // Both wait for their turn and the work. They throw ServiceFailure (rate_limited) when the queue is full, or when
    // `caller` holds its share of the places already.
    std::string Hash(std::string_view password, std::string_view caller);
    bool Verify(std::string_view password, const std::string& encoded, std::string_view caller);

    // The places that one caller may hold at once.
    size_t Share() const;

    struct Load {
        size_t running = 0;
        size_t waiting = 0;
        uint64_t refused = 0;  // since the start, for a full queue or a caller's spent share
    };
    Load CurrentLoad() const;
    const Settings& GetSettings() const { return _settings; }

private:
    void Run(const std::function<void()>& work, std::string_view caller);
    void Release(const std::string& caller);
    void Serve();

    Settings _settings;
    mutable std::mutex _mutex;
    std::condition_variable _ready;
    std::deque<std::function<void()>> _queue;
    std::unordered_map<std::string, size_t> _held;  // by caller, its hashes waiting and running
    size_t _running = 0;
    uint64_t _refused = 0;
    bool _stopping = false;
    std::vector<std::thread> _threads;
};

}  // namespace qv::service
