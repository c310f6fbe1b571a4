// Moving a test through virtual time. Every test starts at StartTime with seed 1 and an empty store in memory.
#pragma once

#include <functional>

#include "base/date_time.h"
#include "engine/async/task.h"

namespace qv::test {

// Saturday 2026-12-26, noon UTC.
DateTime StartTime();
// The system's calendar, which a service that the test starts keeps unless it is told otherwise.
DateTime SystemNow();

void StepFrames(int count = 1);
void StepSeconds(double seconds);
// False when the condition does not hold within the limit.
bool StepUntil(const std::function<bool()>& condition, double limitSeconds = 120);

// Steps until the task completes and gives its result. Throws its fault, or when it never completes.
template <class T>
T Await(const Task<T>& task, double limitSeconds = 120) {
    StepUntil([&] { return task.IsCompleted(); }, limitSeconds);
    return task.Result();
}

}  // namespace qv::test
