#include "engine/async/worker_pool.h"

#include <pthread.h>
#include <semaphore.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <exception>

namespace qv {
namespace {

constexpr int kMostSharedThreads = 8;

std::unique_ptr<WorkerPool> NewShared() {
    return std::make_unique<WorkerPool>(
        std::clamp(static_cast<int>(std::thread::hardware_concurrency()) - 1, 1, kMostSharedThreads));
}

// Whether `a` waits behind `b`.
bool After(const auto& a, const auto& b) { return a.weight != b.weight ? a.weight < b.weight : a.order > b.order; }

}  // namespace

WorkerPool& WorkerPool::Shared() {
    // Set in a forked child, which has none of its parent's threads. It may only exec, so the pool is made again once
    // the child asks for it.
    static std::atomic<bool> forked = false;
    static std::unique_ptr<WorkerPool> pool = [] {
        pthread_atfork(nullptr, nullptr, [] { forked = true; });
        return NewShared();
    }();
    if (forked.exchange(false)) {
        // The parent's pool is never ended: its threads could not be joined, nor its lock trusted.
        static auto* const parents = new std::vector<WorkerPool*>();
        parents->push_back(pool.release());
        pool = NewShared();
    }
    return *pool;
}

WorkerPool::WorkerPool(int threads) {
    sem_init(&_queued, 0, 0);
    _threads.reserve(static_cast<std::size_t>(std::max(threads, 1)));
    for (int i = 0; i < std::max(threads, 1); ++i) _threads.emplace_back([this] { Work(); });
}

WorkerPool::~WorkerPool() {
    {
        const std::scoped_lock lock(_mutex);
        _stopping = true;
    }
    for (std::size_t i = 0; i < _threads.size(); ++i) sem_post(&_queued);
    for (std::thread& thread : _threads) thread.join();
    sem_destroy(&_queued);
}

void WorkerPool::Queue(std::function<void()> run, double weight) {
    {
        const std::scoped_lock lock(_mutex);
        _jobs.push_back({std::move(run), weight, _nextOrder++});
        std::ranges::push_heap(_jobs, [](const Job& a, const Job& b) { return After(a, b); });
    }
    sem_post(&_queued);
}

void WorkerPool::Split(int parts, const std::function<void(int)>& part, double weight, const Beside& beside) {
    const int first = beside.meanwhile ? 0 : 1;  // the first part queued
    std::vector<std::future<void>> others;
    for (int i = first; i < parts; ++i) others.push_back(Run([&part, i] { part(i); }, weight));
    // Every part has run before a failure leaves, since they all refer to `part`.
    std::exception_ptr failure;
    const auto run = [&](const std::function<void()>& step) {
        try {
            step();
            return true;
        } catch (...) {
            if (!failure) failure = std::current_exception();
            return false;
        }
    };
    const bool firstRan = beside.meanwhile ? run(beside.meanwhile) : parts <= 0 || run([&] { part(0); });
    for (int i = 0; i < parts; ++i) {
        const bool ran = i < first ? firstRan : run([&] { Await(others[static_cast<std::size_t>(i - first)]); });
        if (ran && beside.after) run([&] { beside.after(i); });
    }
    if (failure) std::rethrow_exception(failure);
}

std::function<void()> WorkerPool::Take() {
    if (_jobs.empty()) return {};
    std::ranges::pop_heap(_jobs, [](const Job& a, const Job& b) { return After(a, b); });
    std::function<void()> run = std::move(_jobs.back().run);
    _jobs.pop_back();
    return run;
}

bool WorkerPool::RunQueued() {
    std::function<void()> run;
    {
        const std::scoped_lock lock(_mutex);
        run = Take();
    }
    if (run) run();
    return static_cast<bool>(run);
}

void WorkerPool::Work() {
    for (;;) {
        // A system signal that cuts the wait short leaves it waiting again.
        while (sem_wait(&_queued) == -1 && errno == EINTR) {
        }
        std::function<void()> run;
        {
            const std::scoped_lock lock(_mutex);
            run = Take();
            // A job that another thread ran meanwhile leaves its signal behind.
            if (!run && _stopping) return;
        }
        if (!run) continue;
        // A packaged task keeps its own exceptions for the future.
        run();
    }
}

}  // namespace qv
