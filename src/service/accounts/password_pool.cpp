/*
 * Runs password hashes on a fixed set of threads while their callers block. Hash and Verify wrap
 * the work in a closure for Run, which admits it, queues it and waits; Serve takes it from the
 * front on a pool thread. One mutex guards the queue, the held places and the counters, and is not
 * held while a hash runs.
 */
#include "service/accounts/password_pool.h"

#include <algorithm>
#include <exception>
#include <future>

#include "service/accounts/password_hash.h"
#include "service/service_error.h"

namespace qv::service {

PasswordPool::PasswordPool(Settings settings) : _settings(settings) {
    // At least one thread, or admitted work would wait forever.
    for (int i = 0; i < std::max(1, settings.threads); ++i) _threads.emplace_back([this] { Serve(); });
}

PasswordPool::~PasswordPool() {
    {
        std::lock_guard lock(_mutex);
        _stopping = true;
    }
    _ready.notify_all();
    for (std::thread& thread : _threads) thread.join();
}

std::string PasswordPool::Hash(std::string_view password, std::string_view caller) {
    std::string encoded;
    Run([&] { encoded = HashPassword(password); }, caller);
    return encoded;
}

bool PasswordPool::Verify(std::string_view password, const std::string& encoded, std::string_view caller) {
    bool matches = false;
    Run([&] { matches = VerifyPassword(password, encoded); }, caller);
    return matches;
}

size_t PasswordPool::Share() const {
    // The default 2 threads and 4 queued places give (2 + 4) / 2 = 3.
    return std::max<size_t>(1, (static_cast<size_t>(std::max(1, _settings.threads)) + _settings.queued) / 2);
}

// The caller waits for its own work, so the work may use what the caller holds.
void PasswordPool::Run(const std::function<void()>& work, std::string_view caller) {
    std::packaged_task<void()> task(work);
    std::future<void> done = task.get_future();
    const std::string key(caller);
    {
        std::lock_guard lock(_mutex);
        size_t& held = _held[key];
        if (_queue.size() >= _settings.queued || held >= Share()) {
            // The lookup above made an entry for a new caller; left behind, each refused address
            // would stay in the map.
            if (held == 0) _held.erase(key);
            ++_refused;
            throw ServiceFailure(Errors::RateLimited, "Too many sign-ins at once; try again");
        }
        ++held;
        // The queue refers to a task on this stack, so Run must not return before it has run.
        _queue.emplace_back([&task] { task(); });
    }
    _ready.notify_one();
    done.wait();
    // The place is given back before `get`, which rethrows what the work threw and would skip the
    // release.
    Release(key);
    done.get();
}

void PasswordPool::Release(const std::string& caller) {
    std::lock_guard lock(_mutex);
    const auto held = _held.find(caller);
    if (held != _held.end() && --held->second == 0) _held.erase(held);
}

void PasswordPool::Serve() {
    for (;;) {
        std::function<void()> work;
        {
            std::unique_lock lock(_mutex);
            _ready.wait(lock, [&] { return _stopping || !_queue.empty(); });
            // A stop ends the thread only once the queue is empty, so callers already waiting
            // still get their result.
            if (_queue.empty()) return;
            work = std::move(_queue.front());
            _queue.pop_front();
            ++_running;
        }
        work();
        std::lock_guard lock(_mutex);
        --_running;
    }
}

PasswordPool::Load PasswordPool::CurrentLoad() const {
    std::lock_guard lock(_mutex);
    return {_running, _queue.size(), _refused};
}

}  // namespace qv::service
