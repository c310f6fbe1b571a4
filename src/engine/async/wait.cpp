/*
 * A wait fixes its deadline when it is built, from the frame count or one of two clocks, and runs
 * no timer of its own: co_await hands a copy to the scheduler, whose pump asks IsOver until it
 * holds.
 */
#include "engine/async/wait.h"

#include "base/time.h"
#include "engine/async/scheduler.h"

namespace qv {
namespace {

// Sums of frame times drift; a wait of exactly n frames' length must not take n + 1.
constexpr double kSlack = 1e-6;

}  // namespace

Wait::Wait() = default;
Wait::Wait(const Wait&) = default;
Wait& Wait::operator=(const Wait&) = default;
Wait::~Wait() = default;

Wait::Wait(Kind kind, double amount, std::function<bool()> condition)
    : _kind(kind), _startFrame(Time::FrameCount()), _condition(std::move(condition)) {
    switch (kind) {
        case Kind::GameTime: _deadline = Time::NowPrecise() + amount - kSlack; break;
        case Kind::RealTime: _deadline = Time::RealtimePrecise() + amount - kSlack; break;
        // Frames(3) built in frame 100 gives 103. Condition and EndOfFrame also land here, but
        // IsOver never reads their deadline.
        default: _deadline = static_cast<double>(_startFrame) + amount;
    }
}

bool Wait::IsOver() const {
    if (_kind == Kind::EndOfFrame) return true;
    // Even Seconds(0) is not over in the frame that built it.
    if (Time::FrameCount() == _startFrame) return false;
    switch (_kind) {
        case Kind::GameTime: return Time::NowPrecise() >= _deadline;
        case Kind::RealTime: return Time::RealtimePrecise() >= _deadline;
        case Kind::Condition: return _condition();
        default: return static_cast<double>(Time::FrameCount()) >= _deadline;
    }
}

bool Wait::await_ready() const { return _kind == Kind::Condition && _condition(); }

void Wait::await_suspend(std::coroutine_handle<> task) const {
    // The scheduler keeps its own copy, as resuming may end the coroutine whose frame holds this
    // wait.
    Scheduler::After(*this, kForever, [task] { task.resume(); });
}

Wait NextFrame() { return Frames(1); }
Wait Frames(int count) { return {Wait::Kind::Frames, static_cast<double>(count)}; }
Wait Seconds(float seconds) { return {Wait::Kind::GameTime, seconds}; }
Wait RealSeconds(float seconds) { return {Wait::Kind::RealTime, seconds}; }
Wait EndOfFrame() { return {Wait::Kind::EndOfFrame, 0}; }
Wait Until(std::function<bool()> condition) { return {Wait::Kind::Condition, 0, std::move(condition)}; }

}  // namespace qv
