/*
 * Completes tasks and builds the combinators on top of that. A coroutine puts its value or fault
 * into a shared TaskState, and its final suspend completes that state, which runs the stored
 * continuations; awaiters, Then and OnFault wait through that list while a task runs. The outcome
 * must be in place before Complete, since an awaiter may read it within that call. Nothing is
 * locked, so one thread must do all of this.
 */
#include "engine/async/task.h"

#include <unordered_set>

#include "base/log.h"
#include "engine/async/scheduler.h"

namespace qv {
namespace detail {
namespace {

// A task may wait for ever (an answer that never comes). Listing the unfinished ones keeps them reachable, so that
// the leak checker reports only real leaks.
std::unordered_set<TaskPromiseBase*>& UnfinishedTasks() {
    // Never deleted, so a promise destroyed during program exit can still take itself off the set.
    static auto& tasks = *new std::unordered_set<TaskPromiseBase*>;
    return tasks;
}

void VisitException(const std::exception_ptr& fault, const FaultHandler& visit) {
    try {
        if (fault) std::rethrow_exception(fault);
    } catch (const std::exception& exception) {
        visit(exception);
    }
}

Task<> WatchForFault(Task<> task, FaultHandler handler) {
    try {
        co_await task;
    } catch (const TaskCanceled&) {  // NOLINT(bugprone-empty-catch): a task that was canceled has no fault
    } catch (const std::exception& fault) {
        handler(fault);
    }
}

}  // namespace

TaskState::TaskState() = default;

TaskState::~TaskState() {
    if (_fault && !_observed && !IsCanceled()) VisitException(_fault, &Log::Exception);
}

void TaskState::Complete(Resume resume) {
    _completed = true;
    // The list is moved out first: a continuation may drop the last reference to this state, and
    // the loop touches no member.
    for (Action& continuation : std::exchange(_continuations, {})) {
        if (resume == Resume::Queued) {
            Scheduler::Post(std::move(continuation));
        } else {
            RunGuarded(continuation);
        }
    }
}

void TaskState::SetFault(std::exception_ptr fault) { _fault = std::move(fault); }

void TaskState::OnCompleted(Action continuation) {
    if (_completed) {
        continuation();
    } else {
        _continuations.push_back(std::move(continuation));
    }
}

void TaskState::ResumeWhenCompleted(std::coroutine_handle<> awaiter) {
    // Needs no check for completion: await_ready lets a coroutine suspend only while the task is
    // running.
    _continuations.emplace_back([awaiter] { awaiter.resume(); });
}

bool TaskState::IsCanceled() const {
    bool canceled = false;
    VisitException(_fault, [&](const std::exception& fault) { canceled = dynamic_cast<const TaskCanceled*>(&fault); });
    return canceled;
}

void TaskState::ThrowUnlessSucceeded() {
    if (!_completed) throw std::logic_error("the task has not completed");
    _observed = true;
    if (_fault) std::rethrow_exception(_fault);
}

void TaskState::VisitFault(const FaultHandler& visit) {
    if (!_completed) return;
    _observed = true;
    VisitException(_fault, visit);
}

std::shared_ptr<TaskState> MakeTaskState() { return std::make_shared<TaskState>(); }

TaskPromiseBase::TaskPromiseBase(std::shared_ptr<TaskState> state) : _state(std::move(state)) {
    UnfinishedTasks().insert(this);
}

TaskPromiseBase::~TaskPromiseBase() { UnfinishedTasks().erase(this); }

void TaskPromiseBase::unhandled_exception() { _state->SetFault(std::current_exception()); }

void TaskPromiseBase::Finish::await_suspend(std::coroutine_handle<> frame) const noexcept {
    // The promise and this awaiter live in the frame, so after destroy() only this local copy
    // keeps the state within reach.
    const std::shared_ptr<TaskState> state = promise._state;
    frame.destroy();
    state->Complete(TaskState::Resume::AtOnce);
}

}  // namespace detail

TaskBase::TaskBase() = default;
TaskBase::TaskBase(std::shared_ptr<detail::TaskState> state) : _state(std::move(state)) {}
TaskBase::TaskBase(const TaskBase&) = default;
TaskBase& TaskBase::operator=(const TaskBase&) = default;
TaskBase::~TaskBase() = default;

std::string TaskBase::FaultMessage() const {
    std::string message;
    // Reading the message counts as looking at the fault, which is then not logged when the state
    // goes.
    if (_state) _state->VisitFault([&](const std::exception& fault) { message = fault.what(); });
    return message;
}

std::string TaskBase::FaultTypeName() const {
    std::string name;
    if (_state) _state->VisitFault([&](const std::exception& fault) { name = ExceptionTypeName(fault); });
    return name;
}

void TaskBase::Then(Owner owner, Action continuation) const {
    if (!_state) return;
    _state->OnCompleted([owner, continuation = std::move(continuation)] {
        if (owner.IsAlive()) continuation();
    });
}

void TaskBase::OnFault(FaultHandler handler) const {
    // The watching task is dropped at once, but its coroutine frame lives on until the watched
    // task ends.
    if (_state) detail::WatchForFault(*this, std::move(handler));
}

detail::TaskState& TaskBase::SucceededState() const {
    if (!_state) throw std::logic_error("there is no task");
    _state->ThrowUnlessSucceeded();
    return *_state;
}

Task<> CompletedTask() { co_return; }

Task<> Delay(int milliseconds) {
    if (milliseconds > 0) co_await Wait(Wait::Kind::RealTime, milliseconds / 1000.0);
}

Task<int> WhenAny(TaskBase first, TaskBase second) { return WhenAny(std::vector{first, second}); }

Task<int> WhenAny(std::vector<TaskBase> tasks) {
    const auto race = std::make_shared<detail::TaskValue<int>>();
    // If tasks 1 and 2 of three are already complete, 1 wins within this loop and 2 finds the race
    // decided. With an empty list, or only tasks that are false, the result never completes.
    for (int index = 0; index < static_cast<int>(tasks.size()); ++index) {
        tasks[index].Then(kForever, [race, index] {
            if (race->IsCompleted()) return;
            race->value = index;
            race->Complete(detail::TaskState::Resume::AtOnce);
        });
    }
    return Task<int>(race);
}

Task<> WhenAll(std::vector<TaskBase> tasks) {
    std::exception_ptr firstFault;
    for (const TaskBase& task : tasks) {
        try {
            co_await Task<>(task);
        } catch (const std::exception&) {
            // First in list order, not in time: if task 1 fails before task 0 does, task 0's fault
            // is still the one thrown. The later ones count as observed.
            if (!firstFault) firstFault = std::current_exception();
        }
    }
    if (firstFault) std::rethrow_exception(firstFault);
}

Task<bool> CompletesWithin(TaskBase work, int milliseconds) {
    // Index 0 is the work. Work that is already complete starts no delay; with a limit of 0 the
    // delay is complete at once, so unfinished work gives false.
    co_return work.IsCompleted() || co_await WhenAny(work, Delay(milliseconds)) == 0;
}

}  // namespace qv
