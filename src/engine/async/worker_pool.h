// Threads that work beside the game's thread: the decoding of pictures and the fields of glyphs. A few threads kept
// for the whole run start a job at once, where a thread made for each would first wait for the kernel, and the
// heaviest jobs go first, so that the one that takes longest is not begun last.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <thread>
#include <type_traits>
#include <vector>

#include "engine/async/signals.h"

namespace qv {

class WorkerPool {
public:
    // For the whole process: as many threads as there are processors beside the game's, up to eight.
    static WorkerPool& Shared();

    explicit WorkerPool(int threads);
    WorkerPool(const WorkerPool&) = delete;
    WorkerPool& operator=(const WorkerPool&) = delete;
    // Runs what is still queued before the threads end, so that no future is left without its result.
    ~WorkerPool();

    // The job that weighs most is started first; those of equal weight in the order they came. An exception thrown by
    // `work` comes out of the future.
    template <class Work>
    std::future<std::invoke_result_t<Work>> Run(Work work, double weight = 0) {
        using Result = std::invoke_result_t<Work>;
        auto task = std::make_shared<std::packaged_task<Result()>>(std::move(work));
        std::future<Result> result = task->get_future();
        Queue([task] { (*task)(); }, weight);
        return result;
    }

    // Waits for a job's result, running the jobs that are queued meanwhile on this thread: a job that waits for jobs
    // of its own so never waits behind them.
    template <class Result>
    Result Await(std::future<Result>& result) {
        while (result.wait_for(std::chrono::seconds(0)) != std::future_status::ready) {
            if (!RunQueued()) result.wait();
        }
        return result.get();
    }

    // What the calling thread does beside a split's parts: work of its own while they run, and, once each has run,
    // in their order, what follows from it.
    struct Beside {
        std::function<void()> meanwhile;
        std::function<void(int)> after;
    };

    // Runs part(0) to part(parts - 1), this thread taking the first (unless a thread that it woke came first) and
    // helping with the rest, and returns once all have run. With work of its own, this thread runs that instead of the
    // first part, which it leaves to the others, and then helps; `after` a part that failed is not run. The parts are
    // handed out from one record on this thread's stack, to as many threads as there are parts to take beside this one;
    // while it waits for the last of them it runs none of the pool's other jobs.
    void Split(int parts, const std::function<void(int)>& part, double weight = 0, const Beside& beside = {});

    int ThreadCount() const { return static_cast<int>(_threads.size()); }

private:
    struct Parts;

    // A job queued, or a share of a split's parts: a thread that takes a share takes parts from its record until none
    // is left.
    struct Job {
        std::function<void()> run;
        Parts* split = nullptr;
        double weight = 0;
        std::uint64_t order = 0;
    };
    // What a thread took from the queue: a job, or the first of a split's parts and the split.
    struct Taken {
        std::function<void()> run;
        Parts* split = nullptr;
        int first = 0;
        explicit operator bool() const { return run || split; }
    };

    // Queues so many copies of the job, a signal for each.
    void Push(Job job, int copies);
    void Queue(std::function<void()> run, double weight);
    // The job first in line, taken from the queue; none when it is empty. A share of a split whose parts are all taken
    // is dropped on the way.
    Taken Take();
    static void RunTaken(Taken& taken);
    // Takes the split's shares that no thread has taken out of the queue, with the signals that they left unheard.
    void Withdraw(Parts& split);
    bool RunQueued();
    void Work();

    std::mutex _mutex;
    // A signal for each job queued, all of a split's shares posted in one call. A condition variable's signal may wait
    // for the thread that the last one woke to run, so the game's thread, queueing a frame's pictures, would wait for
    // the kernel to find each its processor.
    Signals _queued;
    std::vector<Job> _jobs;  // a heap, the heaviest and oldest on top
    std::uint64_t _nextOrder = 0;
    bool _stopping = false;
    std::vector<std::thread> _threads;
};

// Into how many parts work on a picture of so many pixels is split: one below a million, whose parts would cost more to
// hand out than they save, and else eight, the most threads that the shared pool has.
inline int PartsToSplit(std::size_t pixels) {
    constexpr std::size_t kSmallestSplit = 1 << 20;
    return pixels < kSmallestSplit ? 1 : 8;
}

}  // namespace qv
