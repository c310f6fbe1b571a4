/*
 * Runs coroutines that pause on a Wait. Prepare puts a run in a global list and Begin resumes it
 * for the first time; after that, ResumeDue and ResumeAtEndOfFrame resume the runs whose wait is
 * over and drop the ended ones. A run remembers the frame that is waiting, so a nested routine
 * goes on without passing through the outer ones. Stopping a run while it executes only marks it,
 * and its frames are destroyed once control is back in Resume.
 */
#include "engine/async/routine.h"

#include "base/log.h"

namespace qv {
namespace detail {

// One started routine with those nested in it.
struct RoutineRun {
    std::optional<Routine> outermost;
    std::coroutine_handle<> waitingFrame;
    Owner owner;
    Wait wait;
    bool executing = false;
    bool ended = false;

    void Resume() {
        executing = true;
        waitingFrame.resume();
        executing = false;
        // NOLINTNEXTLINE(bugprone-unchecked-optional-access): End keeps it while the routine is executing
        const Routine::Frame frame = outermost->_frame;
        // Must come before End(), which destroys the frame that holds the fault.
        if (frame.promise().fault) RunGuarded([&] { std::rethrow_exception(frame.promise().fault); });
        if (ended || frame.done()) End();
    }

    void End() {
        ended = true;
        // Destroying a coroutine that is not suspended is undefined, so a stop from inside the
        // routine is completed by Resume().
        if (executing || !outermost) return;
        // Moved out first, because a local's destructor may stop this routine again.
        const Routine finished = std::move(*outermost);
        outermost.reset();
    }
};

void RoutinePromise::Pause::await_suspend(std::coroutine_handle<> frame) const {
    promise.run->waitingFrame = frame;
    promise.run->wait = wait;
}

std::coroutine_handle<> RoutinePromise::Finish::await_suspend(Routine::Frame frame) const noexcept {
    const RoutinePromise& promise = frame.promise();
    // A stopped run must not go back into its outer routine; the noop handle returns control to
    // whoever resumed it.
    if (promise.outer && !promise.run->ended) return promise.outer;
    return std::noop_coroutine();
}

RoutinePromise::Pause RoutinePromise::await_transform(const RoutineHandle& other) {
    return {*this, Until([other] { return !other.IsRunning(); })};
}

Wait RoutinePromise::UntilCompleted(const TaskBase& task) {
    return Until([task] { return !task.IsRunning(); });
}

}  // namespace detail

namespace {

using detail::RoutineRun;

std::vector<std::shared_ptr<RoutineRun>>& Runs() {
    static auto& runs = *new std::vector<std::shared_ptr<RoutineRun>>;
    return runs;
}

void ResumeWhere(bool atEndOfFrame) {
    auto& runs = Runs();
    // The count is fixed first, so routines started during the pass wait for the next one; indexes
    // stay valid when the vector grows.
    for (size_t i = 0, count = runs.size(); i < count; ++i) {
        RoutineRun& run = *runs[i];
        if (run.ended || run.wait.IsForEndOfFrame() != atEndOfFrame) continue;
        bool due = false;
        // The owner is asked first, so a wait is not evaluated once its owner is gone; a wait that
        // throws ends the routine.
        if (!run.owner.IsAlive() || !RunGuarded([&] { due = run.wait.IsOver(); })) run.End();
        if (due && !run.ended) run.Resume();
    }
    std::erase_if(runs, [](const auto& run) { return run->ended; });
}

}  // namespace

Routine::~Routine() {
    if (_frame) _frame.destroy();
}

std::coroutine_handle<> Routine::await_suspend(Frame outer) {
    _frame.promise().outer = outer;
    // A nested routine shares the run of the outer one, so a single stop ends both.
    _frame.promise().run = outer.promise().run;
    return _frame;
}

void Routine::await_resume() const {
    if (_frame.promise().fault) std::rethrow_exception(_frame.promise().fault);
}

RoutineHandle RoutineHandle::Start(Routine routine, Owner owner) {
    const RoutineHandle handle = Prepare(std::move(routine), owner);
    handle.Begin();
    return handle;
}

RoutineHandle RoutineHandle::Prepare(Routine routine, Owner owner) {
    const auto run = Runs().emplace_back(std::make_shared<RoutineRun>());
    routine._frame.promise().run = run.get();
    run->waitingFrame = routine._frame;
    run->outermost.emplace(std::move(routine));
    run->owner = owner;
    RoutineHandle handle;
    // The handle does not own the run, so dropping it leaves the routine going.
    handle._run = run;
    return handle;
}

void RoutineHandle::Begin() const {
    if (IsRunning()) _run.lock()->Resume();
}

bool RoutineHandle::IsRunning() const {
    const auto run = _run.lock();
    return run && !run->ended;
}

void RoutineHandle::Stop() const {
    if (const auto run = _run.lock()) run->End();
}

void RoutineHandle::ResumeDue() { ResumeWhere(false); }
void RoutineHandle::ResumeAtEndOfFrame() { ResumeWhere(true); }

}  // namespace qv
