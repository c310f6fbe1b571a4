// Routine: a coroutine that runs over frames and belongs to a component, which starts it with StartRoutine. It stops,
// wherever it is waiting, when the component is destroyed or its node deactivated; its locals are then destroyed, so
// a ScopeExit serves as "finally". It can await a Wait, another Routine (run inside it), a RoutineHandle or a Task.
#pragma once

#include <coroutine>
#include <exception>
#include <memory>
#include <utility>

#include "engine/async/coroutine_rules.h"
#include "engine/async/task.h"
#include "engine/async/wait.h"

namespace qv {

class Routine;
namespace detail {
struct RoutinePromise;
struct RoutineRun;
}  // namespace detail

// A started routine. False once it has finished or was stopped.
class RoutineHandle {
public:
    RoutineHandle() = default;
    // Runs the routine up to its first wait. Components use StartRoutine; an exception ends the routine and is logged.
    static RoutineHandle Start(Routine routine, Owner owner);
    // The same in two steps, for an owner that must know the handle before the routine runs.
    static RoutineHandle Prepare(Routine routine, Owner owner);
    void Begin() const;

    bool IsRunning() const;
    explicit operator bool() const { return IsRunning(); }
    // A routine that stops itself runs on to its next wait.
    void Stop() const;

    static void ResumeDue();
    static void ResumeAtEndOfFrame();

private:
    std::weak_ptr<detail::RoutineRun> _run;
};

class [[nodiscard]] Routine {
public:
    using Frame = std::coroutine_handle<detail::RoutinePromise>;

    explicit Routine(Frame frame) : _frame(frame) {}
    Routine(Routine&& other) noexcept : _frame(std::exchange(other._frame, {})) {}
    ~Routine();

    bool await_ready() const { return false; }
    std::coroutine_handle<> await_suspend(Frame outer);
    void await_resume() const;

private:
    friend class RoutineHandle;
    friend struct detail::RoutineRun;
    Frame _frame;
};

namespace detail {

struct RoutinePromise {
    struct Pause {
        RoutinePromise& promise;
        Wait wait;
        bool await_ready() const { return wait.await_ready(); }
        void await_suspend(std::coroutine_handle<> frame) const;
        void await_resume() const {}
    };
    template <class T>
    struct PauseForTask : Pause {
        Task<T> task;
        T await_resume() const { return task.Result(); }
    };
    struct Finish {
        bool await_ready() const noexcept { return false; }
        std::coroutine_handle<> await_suspend(Routine::Frame frame) const noexcept;
        void await_resume() const noexcept {}
    };

    RoutineRun* run = nullptr;
    std::coroutine_handle<> outer;
    std::exception_ptr fault;

    Routine get_return_object() { return Routine(Routine::Frame::from_promise(*this)); }
    std::suspend_always initial_suspend() const noexcept { return {}; }
    Finish final_suspend() const noexcept { return {}; }
    void return_void() {}
    void unhandled_exception() { fault = std::current_exception(); }

    // Only these can be awaited: anything else might resume a routine that has been stopped.
    Pause await_transform(const Wait& wait) { return {*this, wait}; }
    Routine&& await_transform(Routine&& inner) { return std::move(inner); }
    Pause await_transform(const RoutineHandle& other);
    template <class T>
    PauseForTask<T> await_transform(const Task<T>& task) {
        return {{*this, UntilCompleted(task)}, task};
    }

    static Wait UntilCompleted(const TaskBase& task);
};

}  // namespace detail
}  // namespace qv

template <class... Parameters>
struct std::coroutine_traits<qv::Routine, Parameters...> {
    QV_ASSERT_OWNS_PARAMETERS(Parameters);
    using promise_type = qv::detail::RoutinePromise;
};
