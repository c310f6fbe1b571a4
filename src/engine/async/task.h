// Task<T>: asynchronous work on the one thread. It starts at once, may be complete on return, and may have several
// awaiters or none; awaiters resume as soon as it completes. An exception that nobody looked at is logged.
//
// A task that is a member of a component (or of any object owned by a shared_ptr that derives from
// enable_shared_from_this) keeps that object's memory alive. It does not stop with it: ask IsAlive() after awaiting.
#pragma once

#include <coroutine>
#include <exception>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "base/event.h"
#include "engine/async/coroutine_rules.h"
#include "engine/async/wait.h"

namespace qv {

// The fault of a task that was cancelled. It is never logged.
class TaskCanceled : public std::runtime_error {
public:
    TaskCanceled() : std::runtime_error("A task was canceled.") {}
};

namespace detail {

class TaskState {
public:
    enum class Resume { AtOnce, Queued };

    TaskState();
    virtual ~TaskState();

    bool IsCompleted() const { return _completed; }
    void Complete(Resume resume);
    void SetFault(std::exception_ptr fault);
    void OnCompleted(Action continuation);
    void ResumeWhenCompleted(std::coroutine_handle<> awaiter);
    bool HasFault() const { return _fault != nullptr; }
    bool IsCanceled() const;
    // These two count as looking at the fault.
    void ThrowUnlessSucceeded();
    void VisitFault(const FaultHandler& visit);

private:
    bool _completed = false;
    bool _observed = false;
    std::exception_ptr _fault;
    std::vector<Action> _continuations;
};

template <class T>
struct TaskValue final : TaskState {
    std::optional<T> value;
};

}  // namespace detail

// What every task can do, whatever its result. A default-constructed task is false: no work at all.
class TaskBase {
public:
    TaskBase();
    explicit TaskBase(std::shared_ptr<detail::TaskState> state);
    TaskBase(const TaskBase&);
    TaskBase& operator=(const TaskBase&);
    ~TaskBase();

    explicit operator bool() const { return _state != nullptr; }
    bool IsCompleted() const { return _state && _state->IsCompleted(); }
    bool IsRunning() const { return _state && !_state->IsCompleted(); }
    bool IsFaulted() const { return IsCompleted() && _state->HasFault() && !_state->IsCanceled(); }
    bool IsCanceled() const { return IsCompleted() && _state->IsCanceled(); }
    bool Succeeded() const { return IsCompleted() && !_state->HasFault(); }
    // Empty when there is no fault.
    std::string FaultMessage() const;
    std::string FaultTypeName() const;

    // Runs when the task completes in any way, or at once if it has.
    void Then(Owner owner, Action continuation) const;
    // Takes over a fault, now or later, so that it is not logged as unobserved.
    void OnFault(FaultHandler handler) const;

    bool operator==(const TaskBase& other) const { return _state == other._state; }

    bool await_ready() const { return !IsRunning(); }
    void await_suspend(std::coroutine_handle<> awaiter) const { _state->ResumeWhenCompleted(awaiter); }

protected:
    detail::TaskState& SucceededState() const;

private:
    std::shared_ptr<detail::TaskState> _state;
};

template <class T = void>
class Task : public TaskBase {
public:
    using TaskBase::TaskBase;

    // Throws the task's fault, or a logic error while it is still running.
    // NOLINTNEXTLINE(bugprone-unchecked-optional-access): a task that succeeded holds its value
    T Result() const { return *static_cast<detail::TaskValue<T>&>(SucceededState()).value; }
    T await_resume() const { return Result(); }
};

template <>
class Task<void> : public TaskBase {
public:
    using TaskBase::TaskBase;
    Task() = default;
    // Any task can be awaited for its end alone.
    Task(const TaskBase& other) : TaskBase(other) {}

    void Result() const { SucceededState(); }
    void await_resume() const { Result(); }
};

namespace detail {

class TaskPromiseBase {
public:
    // Frees the coroutine's frame before its awaiters resume.
    struct Finish {
        TaskPromiseBase& promise;
        bool await_ready() const noexcept { return false; }
        void await_suspend(std::coroutine_handle<> frame) const noexcept;
        void await_resume() const noexcept {}
    };

    explicit TaskPromiseBase(std::shared_ptr<TaskState> state);
    ~TaskPromiseBase();
    TaskPromiseBase(const TaskPromiseBase&) = delete;

    std::suspend_never initial_suspend() const noexcept { return {}; }
    Finish final_suspend() noexcept { return {*this}; }
    void unhandled_exception();

protected:
    void KeepAlive() {}
    template <class First, class... Rest>
    void KeepAlive(First& first, Rest&...) {
        if constexpr (SharesItself<First>) _object = first.weak_from_this().lock();
    }

    std::shared_ptr<TaskState> _state;

private:
    std::shared_ptr<const void> _object;
};

template <class T>
struct TaskPromise : TaskPromiseBase {
    template <class... Parameters>
    TaskPromise(Parameters&... parameters) : TaskPromiseBase(std::make_shared<TaskValue<T>>()) {
        KeepAlive(parameters...);
    }
    Task<T> get_return_object() { return Task<T>(_state); }
    void return_value(T value) { static_cast<TaskValue<T>&>(*_state).value.emplace(std::move(value)); }
};

std::shared_ptr<TaskState> MakeTaskState();

template <>
struct TaskPromise<void> : TaskPromiseBase {
    template <class... Parameters>
    TaskPromise(Parameters&... parameters) : TaskPromiseBase(MakeTaskState()) {
        KeepAlive(parameters...);
    }
    Task<> get_return_object() { return Task<>(_state); }
    void return_void() {}
};

}  // namespace detail

// A task completed by hand. The first outcome wins; awaiters resume at the scheduler's next pump. Copies share it.
template <class T = void>
class CompletionSource {
    using Value = std::conditional_t<std::is_void_v<T>, std::monostate, T>;

public:
    Task<T> GetTask() const { return Task<T>(_state); }

    bool TrySetResult(Value value = {}) const {
        if (_state->IsCompleted()) return false;
        _state->value.emplace(std::move(value));
        _state->Complete(detail::TaskState::Resume::Queued);
        return true;
    }
    template <class Fault>
    bool TrySetException(Fault fault) const {
        if (_state->IsCompleted()) return false;
        if constexpr (std::is_same_v<Fault, std::exception_ptr>) {
            _state->SetFault(fault);
        } else {
            _state->SetFault(std::make_exception_ptr(std::move(fault)));
        }
        _state->Complete(detail::TaskState::Resume::Queued);
        return true;
    }
    bool TrySetCanceled() const { return TrySetException(TaskCanceled()); }

private:
    std::shared_ptr<detail::TaskValue<Value>> _state = std::make_shared<detail::TaskValue<Value>>();
};

}  // namespace qv

template <class T, class... Parameters>
struct std::coroutine_traits<qv::Task<T>, Parameters...> {
    QV_ASSERT_OWNS_PARAMETERS(Parameters);
    using promise_type = qv::detail::TaskPromise<T>;
};

namespace qv {

template <class T>
Task<T> FromResult(T value) {
    const CompletionSource<T> source;
    source.TrySetResult(std::move(value));
    return source.GetTask();
}

Task<> CompletedTask();
// Real time. A delay of 0 or less is complete at once.
Task<> Delay(int milliseconds);
// The index of the first to complete, in any way. The others run on.
Task<int> WhenAny(TaskBase first, TaskBase second);
Task<int> WhenAny(std::vector<TaskBase> tasks);
// Waits for all, then throws the first fault if there was one.
Task<> WhenAll(std::vector<TaskBase> tasks);
// True when the work completes (in any way) before the limit; otherwise it runs on unawaited.
Task<bool> CompletesWithin(TaskBase work, int milliseconds);

}  // namespace qv
