#include "engine/async/worker_pool.h"

#include <pthread.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <exception>
#include <utility>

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
    _threads.reserve(static_cast<std::size_t>(std::max(threads, 1)));
    for (int i = 0; i < std::max(threads, 1); ++i) _threads.emplace_back([this] { Work(); });
}

WorkerPool::~WorkerPool() {
    {
        const std::scoped_lock lock(_mutex);
        _stopping = true;
    }
    _queued.Post(ThreadCount());
    for (std::thread& thread : _threads) thread.join();
}

// A split's parts, handed out by a counter to whichever thread comes first. The caller keeps it on its stack and
// returns only once no other thread holds it: a share still queued is withdrawn, and a thread that took one takes its
// next part before it tells of the end of the last, so that the last end it tells is its last touch of the record.
// The caller is woken only at the last part's end, or at each where it follows each, through a wake that only needs
// the word's address: the thread that wakes it may find the split ended and its record gone.
struct WorkerPool::Parts {
    enum State : std::uint8_t { kRunning, kRan, kFailed };
    static constexpr int kKeptStates = 16;

    Parts(const std::function<void(int)>& part, int count, bool followed)
        : part(part), count(count), followed(followed), next(0) {
        if (count > kKeptStates) more = std::make_unique<std::atomic<std::uint8_t>[]>(count);
        for (int i = 0; i < std::min(count, kKeptStates); ++i) kept[i].store(kRunning, std::memory_order_relaxed);
        for (int i = kKeptStates; more && i < count; ++i) more[i].store(kRunning, std::memory_order_relaxed);
    }

    std::atomic<std::uint8_t>& StateOf(int i) { return i < kKeptStates ? kept[i] : more[i]; }

    // Runs part `i`, keeping what it threw, and takes the next part before it tells of the end; the part taken, which
    // is `count` or more once none is left. Nothing of the record is touched after the end is told, since the caller
    // may have returned by then.
    int Run(int i) {
        const int all = count;
        const bool each = followed;
        const bool ran = Guard([&] { part(i); });
        const int taken = next.fetch_add(1);
        StateOf(i).store(ran ? kRan : kFailed);
        const int before = ended.fetch_add(1);
        if ((before & kSleeping) && ((before & ~kSleeping) + 1 == all || each)) WakeWaiting(ended, 1);
        return taken;
    }
    void RunFrom(int i) {
        for (const int all = count; i < all;) i = Run(i);
    }
    // Runs `step`, keeping the first failure of the split's for its caller.
    template <class Step>
    bool Guard(const Step& step) {
        try {
            step();
            return true;
        } catch (...) {
            const std::scoped_lock lock(failing);
            if (!failure) failure = std::current_exception();
            return false;
        }
    }
    // Waits until the part has ended; whether it ran.
    bool WaitFor(int i) {
        const auto state = [&] { return StateOf(i).load(); };
        while (state() == kRunning) SleepUnless([&] { return state() != kRunning; });
        return state() == kRan;
    }
    void WaitForAll() {
        const auto all = [&] { return (ended.load() & ~kSleeping) == count; };
        while (!all()) SleepUnless(all);
    }
    // Sleeps until a part ends that the caller is woken for, unless `done` holds once the threads that end parts are
    // told to wake it; at once where one ended meanwhile.
    template <class Done>
    void SleepUnless(const Done& done) {
        const int seen = ended.fetch_or(kSleeping) | kSleeping;
        if (!done()) WaitWhile(ended, seen);
        ended.fetch_and(~kSleeping);
    }

    const std::function<void(int)>& part;
    const int count;
    const bool followed;
    std::atomic<int> next;
    // The parts that have ended, and whether the caller sleeps until the next.
    std::atomic<int> ended = 0;
    static constexpr int kSleeping = 1 << 30;
    std::array<std::atomic<std::uint8_t>, kKeptStates> kept;
    std::unique_ptr<std::atomic<std::uint8_t>[]> more;
    std::mutex failing;
    std::exception_ptr failure;
};

void WorkerPool::Push(Job job, int copies) {
    {
        const std::scoped_lock lock(_mutex);
        for (int i = 0; i < copies; ++i) {
            job.order = _nextOrder++;
            _jobs.push_back(i + 1 < copies ? job : std::move(job));
            std::ranges::push_heap(_jobs, [](const Job& a, const Job& b) { return After(a, b); });
        }
    }
    _queued.Post(copies);
}

void WorkerPool::Queue(std::function<void()> run, double weight) { Push({.run = std::move(run), .weight = weight}, 1); }

void WorkerPool::Split(int parts, const std::function<void(int)>& part, double weight, const Beside& beside) {
    // This thread takes its parts from the counter too: should a thread that it wakes take its processor, the others
    // take the part that it would have begun, instead of waiting for it to come back and paint it.
    Parts split(part, std::max(parts, 0), static_cast<bool>(beside.after));
    // One share for each thread that there are parts for beside the one that this thread takes, with no work of its
    // own; the pool's threads beside this one.
    const int shares = std::min(parts - (beside.meanwhile ? 0 : 1), ThreadCount());
    if (shares > 0) {
        // Each share is a job of its own in the heap, so that each signal wakes one thread.
        Push({.split = &split, .weight = weight}, shares);
    }
    if (beside.meanwhile) split.Guard(beside.meanwhile);
    int next = split.next.fetch_add(1);
    // The parts' `after`s, in their order, as soon as each and those before it have ended.
    int followed = 0;
    const auto follow = [&](bool waiting) {
        for (; beside.after && followed < split.count; ++followed) {
            const std::uint8_t state = split.StateOf(followed).load();
            if (!waiting && state == Parts::kRunning) return;
            if (waiting ? split.WaitFor(followed) : state == Parts::kRan) split.Guard([&] { beside.after(followed); });
        }
    };
    follow(false);
    while (next < split.count) {
        next = split.Run(next);
        follow(false);
    }
    if (shares > 0) Withdraw(split);
    follow(true);
    split.WaitForAll();
    if (split.failure) std::rethrow_exception(split.failure);
}

void WorkerPool::Withdraw(Parts& split) {
    int withdrawn = 0;
    {
        const std::scoped_lock lock(_mutex);
        const auto kept = std::ranges::remove(_jobs, &split, &Job::split);
        withdrawn = static_cast<int>(kept.size());
        if (withdrawn == 0) return;
        _jobs.erase(kept.begin(), kept.end());
        std::ranges::make_heap(_jobs, [](const Job& a, const Job& b) { return After(a, b); });
        // Their signals, under the lock: taken after it, they could be those of jobs queued meanwhile, which would be
        // left with none. A thread that a withdrawn share's signal woke already finds nothing and waits again.
        for (int i = 0; i < withdrawn && _queued.TryTake(); ++i) {
        }
    }
}

WorkerPool::Taken WorkerPool::Take() {
    while (!_jobs.empty()) {
        std::ranges::pop_heap(_jobs, [](const Job& a, const Job& b) { return After(a, b); });
        Job job = std::move(_jobs.back());
        _jobs.pop_back();
        if (!job.split) return {.run = std::move(job.run)};
        Parts& split = *job.split;
        const int first = split.next.fetch_add(1);
        if (first < split.count) return {.split = &split, .first = first};
        // Its caller withdraws the others under this lock.
    }
    return {};
}

void WorkerPool::RunTaken(Taken& taken) {
    if (!taken.split) return taken.run();
    taken.split->RunFrom(taken.first);
}

bool WorkerPool::RunQueued() {
    Taken taken;
    {
        const std::scoped_lock lock(_mutex);
        taken = Take();
        // Its signal, which would wake a thread to find nothing; under the lock, as a withdrawn share's.
        if (taken) _queued.TryTake();
    }
    if (!taken) return false;
    RunTaken(taken);
    return true;
}

void WorkerPool::Work() {
    for (;;) {
        _queued.Take();
        Taken taken;
        {
            const std::scoped_lock lock(_mutex);
            taken = Take();
            // A job that another thread ran meanwhile leaves its signal behind.
            if (!taken && _stopping) return;
        }
        // A packaged task keeps its own exceptions for the future, and a split's parts theirs for its caller.
        if (taken) RunTaken(taken);
    }
}

}  // namespace qv
