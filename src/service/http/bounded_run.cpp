/*
 * Hands the work to the pool and waits on a condition variable for its end, at most as long as
 * asked. The two threads share one Outcome, which lives until both have let it go, so that a late
 * end still has somewhere to write.
 */
#include "service/http/bounded_run.h"

#include <boost/asio/post.hpp>

#include <condition_variable>
#include <exception>
#include <memory>
#include <mutex>

namespace qv::service {

namespace {

struct Outcome {
    std::mutex mutex;
    std::condition_variable ended;
    bool abandoned = false;
    bool done = false;
    std::string value;
    std::exception_ptr fault;
};

}  // namespace

std::optional<std::string> BoundedRun::Within(std::chrono::milliseconds wait, std::function<std::string()> work) {
    const auto outcome = std::make_shared<Outcome>();
    boost::asio::post(_threads, [outcome, work = std::move(work)] {
        {
            std::lock_guard lock(outcome->mutex);
            if (outcome->abandoned) return;
        }
        std::string value;
        std::exception_ptr fault;
        try {
            // Run without the mutex, so that the caller can give up meanwhile.
            value = work();
        } catch (...) {
            fault = std::current_exception();
        }
        std::lock_guard lock(outcome->mutex);
        outcome->value = std::move(value);
        outcome->fault = fault;
        outcome->done = true;
        outcome->ended.notify_all();
    });
    std::unique_lock lock(outcome->mutex);
    if (!outcome->ended.wait_for(lock, wait, [&] { return outcome->done; })) {
        // Stops only work that has not begun; work under way runs on and its value is dropped.
        outcome->abandoned = true;
        return std::nullopt;
    }
    if (outcome->fault) std::rethrow_exception(outcome->fault);
    return std::move(outcome->value);
}

}  // namespace qv::service
