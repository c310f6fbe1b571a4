#include "engine/async/worker_pool.h"

#include <gmock/gmock.h>

#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <thread>

namespace qv {
namespace {

using testing::ElementsAre;

// One thread held busy while jobs queue behind it, so that their order is the queue's alone. The hold has begun
// before the pool is handed over: a job queued while the thread had not yet taken the hold could go ahead of it.
struct HeldPool {
    WorkerPool pool{1};
    std::promise<void> release;
    std::promise<void> taken;
    std::future<void> held = pool.Run([opened = release.get_future().share(), this] {
        taken.set_value();
        opened.wait();
    });
    HeldPool() { taken.get_future().wait(); }
};

TEST(WorkerPool, StartsTheHeaviestFirstAndEqualWeightsInTurn) {
    HeldPool held;
    std::mutex mutex;
    std::vector<std::string> order;
    std::vector<std::future<void>> jobs;
    for (const auto& [name, weight] : std::vector<std::pair<std::string, double>>{
             {"small", 10}, {"large", 1000}, {"first middle", 100}, {"second middle", 100}, {"light", 0}}) {
        jobs.push_back(held.pool.Run(
            [&, name] {
                const std::scoped_lock lock(mutex);
                order.push_back(name);
            },
            weight));
    }
    held.release.set_value();
    for (std::future<void>& job : jobs) job.get();
    EXPECT_THAT(order, ElementsAre("large", "first middle", "second middle", "small", "light"));
}

TEST(WorkerPool, HandsOverResultsAndExceptions) {
    WorkerPool pool(3);
    std::future<int> answer = pool.Run([] { return 42; });
    std::future<int> failure = pool.Run([]() -> int { throw std::runtime_error("cannot read"); });
    EXPECT_EQ(answer.get(), 42);
    EXPECT_THROW(failure.get(), std::runtime_error);
}

TEST(WorkerPool, RunsWhatIsQueuedBeforeItEnds) {
    std::vector<std::future<int>> results;
    {
        HeldPool held;
        for (int i = 0; i < 5; ++i) results.push_back(held.pool.Run([i] { return i * i; }));
        held.release.set_value();
    }
    for (int i = 0; i < 5; ++i) EXPECT_EQ(results[i].get(), i * i);
}

// On one thread, a job that waits for jobs of its own runs them itself.
TEST(WorkerPool, AJobAwaitingJobsOfItsOwnRunsThemWhileItWaits) {
    WorkerPool pool(1);
    std::future<int> sum = pool.Run([&pool] {
        std::vector<std::future<int>> parts;
        for (int i = 1; i <= 4; ++i) parts.push_back(pool.Run([i] { return i; }));
        int total = 0;
        for (std::future<int>& part : parts) total += pool.Await(part);
        return total;
    });
    ASSERT_EQ(sum.wait_for(std::chrono::seconds(10)), std::future_status::ready);
    EXPECT_EQ(sum.get(), 10);
    // The jobs that it ran itself leave the pool's thread their signals, which find nothing queued: it keeps working.
    std::future<int> later = pool.Run([] { return 7; });
    ASSERT_EQ(later.wait_for(std::chrono::seconds(10)), std::future_status::ready);
    EXPECT_EQ(later.get(), 7);
}

// Work of the calling thread's own runs there while the parts run, each once, and what follows each part runs there
// too, in the parts' order, once that part has run; with the pool's one thread held, the caller takes the parts itself.
TEST(WorkerPool, SplitRunsTheCallersOwnWorkBesideTheParts) {
    for (const bool holding : {false, true}) {
        for (const bool ownWork : {false, true}) {
            SCOPED_TRACE(testing::Message() << "holding " << holding << ", own work " << ownWork);
            std::optional<HeldPool> held;
            WorkerPool free(3);
            if (holding) held.emplace();
            WorkerPool& pool = holding ? held->pool : free;
            const std::thread::id caller = std::this_thread::get_id();
            std::vector<std::atomic<int>> runs(5);
            std::vector<int> followed;
            bool allOnCaller = true, eachAfterItsPart = true;
            std::thread::id meanwhileOn = caller;
            pool.Split(5, [&](int part) { ++runs[static_cast<std::size_t>(part)]; }, 0,
                       {.meanwhile = ownWork ? std::function<void()>([&] { meanwhileOn = std::this_thread::get_id(); })
                                             : std::function<void()>(),
                        .after = [&](int part) {
                            allOnCaller = allOnCaller && std::this_thread::get_id() == caller;
                            eachAfterItsPart = eachAfterItsPart && runs[static_cast<std::size_t>(part)].load() == 1;
                            followed.push_back(part);
                        }});
            EXPECT_EQ(meanwhileOn, caller);
            EXPECT_TRUE(allOnCaller);
            EXPECT_TRUE(eachAfterItsPart);
            EXPECT_THAT(followed, ElementsAre(0, 1, 2, 3, 4));
            for (const std::atomic<int>& run : runs) EXPECT_EQ(run.load(), 1);
            if (holding) held->release.set_value();
        }
    }
}

// A part that fails is followed by nothing, the others are, and the failure comes out once all have run.
TEST(WorkerPool, SplitFollowsOnlyThePartsThatRan) {
    WorkerPool pool(2);
    std::vector<int> followed;
    std::atomic<int> ran = 0;
    const auto part = [&](int i) {
        ++ran;
        if (i == 2) throw std::runtime_error("cannot paint");
    };
    EXPECT_THROW(pool.Split(4, part, 0, {.after = [&](int i) { followed.push_back(i); }}), std::runtime_error);
    EXPECT_EQ(ran.load(), 4);
    EXPECT_THAT(followed, ElementsAre(0, 1, 3));
}

// Splits of every size, with and without work of the caller's own and a part that fails: each part runs once, what
// follows each runs on the caller in the parts' order for those that ran, and the failure comes out at the end.
TEST(WorkerPool, SplitRunsEachPartOnceAndFollowsThemInOrder) {
    struct Case {
        int parts;
        bool ownWork;
        int failing;  // the part that throws; -1 for none
    };
    WorkerPool pool(3);
    for (const Case& c : std::vector<Case>{{0, false, -1},
                                           {0, true, -1},
                                           {1, false, -1},
                                           {1, true, -1},
                                           {8, false, -1},
                                           {8, true, -1},
                                           {40, false, -1},
                                           {40, true, 33},
                                           {8, false, 0},
                                           {8, true, 5},
                                           {1, false, 0}}) {
        SCOPED_TRACE(testing::Message() << c.parts << " parts, own work " << c.ownWork << ", failing " << c.failing);
        const std::thread::id caller = std::this_thread::get_id();
        std::vector<std::atomic<int>> runs(static_cast<std::size_t>(c.parts));
        std::vector<int> followed, expected;
        int meanwhile = 0;
        bool allOnCaller = true, eachAfterItsPart = true;
        const auto part = [&](int i) {
            // Some parts take long enough that the workers take others meanwhile.
            if (i % 3 == 1) std::this_thread::sleep_for(std::chrono::microseconds(200));
            ++runs[static_cast<std::size_t>(i)];
            if (i == c.failing) throw std::runtime_error("cannot paint");
        };
        const auto split = [&] {
            pool.Split(c.parts, part, 0,
                       {.meanwhile = c.ownWork ? std::function<void()>([&] { ++meanwhile; }) : std::function<void()>(),
                        .after = [&](int i) {
                            allOnCaller = allOnCaller && std::this_thread::get_id() == caller;
                            eachAfterItsPart = eachAfterItsPart && runs[static_cast<std::size_t>(i)].load() == 1;
                            followed.push_back(i);
                        }});
        };
        if (c.failing >= 0) {
            EXPECT_THROW(split(), std::runtime_error);
        } else {
            EXPECT_NO_THROW(split());
        }
        for (int i = 0; i < c.parts; ++i) {
            EXPECT_EQ(runs[static_cast<std::size_t>(i)].load(), 1) << "part " << i;
            if (i != c.failing) expected.push_back(i);
        }
        EXPECT_EQ(meanwhile, c.ownWork ? 1 : 0);
        EXPECT_TRUE(allOnCaller);
        EXPECT_TRUE(eachAfterItsPart);
        EXPECT_EQ(followed, expected);
    }
}

// Parts that split again, on the workers and on the caller, each part of every split running once, and a failure in a
// part within comes out of its own split alone.
TEST(WorkerPool, SplitsWithinSplitsEachEnd) {
    for (const int threads : {1, 2, 5}) {
        SCOPED_TRACE(testing::Message() << threads << " threads");
        WorkerPool pool(threads);
        std::vector<std::atomic<int>> runs(6 * 7);
        std::atomic<int> failures = 0;
        pool.Split(6, [&](int outer) {
            try {
                pool.Split(7, [&](int inner) {
                    ++runs[static_cast<std::size_t>(outer * 7 + inner)];
                    if (outer == 4 && inner == 6) throw std::runtime_error("cannot paint");
                });
            } catch (const std::runtime_error&) {
                ++failures;
            }
        });
        for (const std::atomic<int>& run : runs) EXPECT_EQ(run.load(), 1);
        EXPECT_EQ(failures.load(), 1);
    }
}

// While the caller waits for a split's parts it runs none of the pool's other jobs, and once it has taken every part
// itself, the split's shares that no thread took leave the queue as it was.
TEST(WorkerPool, ASplitRunsNoneOfTheQueuedJobs) {
    HeldPool held;
    std::future<int> queued = held.pool.Run([] { return 3; });
    std::vector<int> ran;
    held.pool.Split(4, [&](int part) { ran.push_back(part); });
    EXPECT_THAT(ran, ElementsAre(0, 1, 2, 3));
    EXPECT_EQ(queued.wait_for(std::chrono::milliseconds(20)), std::future_status::timeout);
    held.release.set_value();
    ASSERT_EQ(queued.wait_for(std::chrono::seconds(10)), std::future_status::ready);
    EXPECT_EQ(queued.get(), 3);
    std::future<int> later = held.pool.Run([] { return 4; });
    ASSERT_EQ(later.wait_for(std::chrono::seconds(10)), std::future_status::ready);
}

// The tests' launches are forked from a process that may have drawn already.
TEST(WorkerPool, AForkedChildRunsItsOwnJobs) {
    EXPECT_EQ(WorkerPool::Shared().Run([] { return 1; }).get(), 1);
    const pid_t child = fork();
    if (child == 0) {
        // A child that goes on to run another program starts no threads of its own first.
        const auto threads = std::distance(std::filesystem::directory_iterator("/proc/self/task"), {});
        if (threads != 1) _exit(2);
        std::future<int> answer = WorkerPool::Shared().Run([] { return 2; });
        _exit(answer.wait_for(std::chrono::seconds(10)) == std::future_status::ready && answer.get() == 2 ? 0 : 1);
    }
    int status = -1;
    waitpid(child, &status, 0);
    EXPECT_EQ(status, 0);
}

}  // namespace
}  // namespace qv
