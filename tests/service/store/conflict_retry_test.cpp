/*
 * Runs the retry wrapper on work that throws a set number of conflicts and counts its runs. A
 * conflict runs the work again until kConflictAttempts runs are used up, an observer hears of each
 * conflict that leads to another run, and a plain StoreError leaves after the first run.
 */
#include "service/store/conflict_retry.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace qv::service {
namespace {

// Work that meets `conflicts` conflicts before it goes through; answers how many runs it took.
int RunsOf(int conflicts) {
    int runs = 0;
    return RunAgainOnConflict([&] {
        if (++runs <= conflicts) throw StoreConflict("taken meanwhile");
        return runs;
    });
}

TEST(RunAgainOnConflictTest, AConflictRunsTheWorkAgainUntilTheLastAttempt) {
    EXPECT_EQ(RunsOf(0), 1);
    // One conflict fewer than the limit still succeeds, on the last run allowed; with one more,
    // that run's conflict reaches the caller.
    EXPECT_EQ(RunsOf(kConflictAttempts - 1), kConflictAttempts);
    EXPECT_THROW(RunsOf(kConflictAttempts), StoreConflict);
}

TEST(RunAgainOnConflictTest, EachConflictThatRunsTheWorkAgainIsNoted) {
    int runs = 0;
    int noted = 0;
    EXPECT_THROW(RunAgainOnConflict(
                     [&] {
                         ++runs;
                         throw StoreConflict("taken meanwhile");
                     },
                     [&](const StoreConflict&) { ++noted; }),
                 StoreConflict);
    EXPECT_EQ(runs, kConflictAttempts);
    EXPECT_EQ(noted, kConflictAttempts - 1) << "the last conflict is the caller's, not a run again";
}

TEST(RunAgainOnConflictTest, AnyOtherFailureIsTheCallersAtOnce) {
    int runs = 0;
    EXPECT_THROW(RunAgainOnConflict([&] {
                     ++runs;
                     throw StoreError("the database is gone");
                 }),
                 StoreError);
    EXPECT_EQ(runs, 1);
}

}  // namespace
}  // namespace qv::service
