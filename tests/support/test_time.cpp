/*
 * Turns spans of seconds into whole frames, rounded to the nearest, and steps the application
 * through them one by one.
 */
#include "support/test_time.h"

#include <chrono>

#include "base/math.h"
#include "engine/scene/application.h"

namespace qv::test {
namespace {

int FramesIn(double seconds) { return RoundToInt(seconds / Application::kFrameSeconds); }

}  // namespace

DateTime StartTime() { return {2026, 12, 26, 12}; }

DateTime SystemNow() {
    const auto sinceEpoch = std::chrono::system_clock::now().time_since_epoch();
    return DateTime::FromUnixMilliseconds(std::chrono::duration_cast<std::chrono::milliseconds>(sinceEpoch).count());
}

void StepFrames(int count) {
    for (int i = 0; i < count; ++i) Application::Step();
}

void StepSeconds(double seconds) { StepFrames(FramesIn(seconds)); }

bool StepUntil(const std::function<bool()>& condition, double limitSeconds) {
    // Tests the condition before the first step and again after the last: a limit of 2 frames
    // gives up to 3 tests and 2 steps.
    for (int left = FramesIn(limitSeconds); !condition(); --left) {
        if (left == 0) return false;
        Application::Step();
    }
    return true;
}

}  // namespace qv::test
