#include "service/accounts/password_pool.h"

#include <exception>
#include <future>

#include "service/accounts/password_hash.h"
#include "service/service_error.h"

namespace qv::service {

PasswordPool::PasswordPool(Settings settings) : _settings(settings) {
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

std::string PasswordPool::Hash(std::string_view password) {
    std::string encoded;
    Run([&] { encoded = HashPassword(password); });
    return encoded;
}

bool PasswordPool::Verify(std::string_view password, const std::string& encoded) {
    bool matches = false;
    Run([&] { matches = VerifyPassword(password, encoded); });
    return matches;
}

// The caller waits for its own work, so the work may use what the caller holds.
void PasswordPool::Run(const std::function<void()>& work) {
    std::packaged_task<void()> task(work);
    std::future<void> done = task.get_future();
    {
        std::lock_guard lock(_mutex);
        if (_queue.size() >= _settings.queued) {
            throw ServiceFailure(Errors::RateLimited, "Too many sign-ins at once; try again");
        }
        _queue.emplace_back([&task] { task(); });
    }
    _ready.notify_one();
    done.get();
}

void PasswordPool::Serve() {
    for (;;) {
        std::function<void()> work;
        {
            std::unique_lock lock(_mutex);
            _ready.wait(lock, [&] { return _stopping || !_queue.empty(); });
            if (_queue.empty()) return;
            work = std::move(_queue.front());
            _queue.pop_front();
        }
        work();
    }
}

}  // namespace qv::service
