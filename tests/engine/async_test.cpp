/*
 * Runs tasks, gates, routines, delayed calls and events under stepped test time and checks what
 * happened and in which order. Coroutines and listeners append strings to one shared trace, which
 * a test compares as a whole, so it relies on the trace being empty at its start. Many coroutines
 * are started without keeping their result and go on as the test steps time or frames.
 */
#include <gmock/gmock.h>

#include "base/scope_exit.h"
#include "base/time.h"
#include "engine/async/gate.h"
#include "engine/async/scheduler.h"
#include "engine/scene/node.h"
#include "support/test_log.h"
#include "support/test_time.h"

namespace qv {
namespace {

using testing::ElementsAre;

std::vector<std::string> trace;

Task<int> AnswerAfter(int milliseconds, int answer) {
    co_await Delay(milliseconds);
    if (answer < 0) throw std::runtime_error("negative answer");
    co_return answer;
}

// Both parameters are taken by value, so the coroutine frame keeps its own copies after the
// caller's temporaries are gone.
Task<> Note(Task<int> task, std::string label) { trace.push_back(label + std::to_string(co_await task)); }

Task<> HoldGate(Gate* gate, std::string name, int timeoutMs) {
    const Gate::Permit permit = co_await gate->Enter(timeoutMs);
    trace.push_back(permit ? name : name + " gave up");
    if (permit) co_await Delay(1000);
}

class Worker : public Component {
public:
    Task<> WaitFor(Task<int> task) {
        co_await task;
        trace.push_back(_name + (IsAlive() ? " alive" : " destroyed"));
    }

    Routine Outer() {
        // Also runs when a suspended routine is destroyed, so "finally" is recorded whether the
        // routine ends or is stopped.
        const ScopeExit finally([] { trace.push_back("finally"); });
        co_await Inner();
        trace.push_back("outer resumed");
    }

    Routine Inner() {
        co_await Seconds(1);
        trace.push_back("inner done");
    }

    Routine StopOwnNode() {
        co_await NextFrame();
        // The node goes while its own routine is running; the code carries on to the next co_await
        // and is not resumed from there.
        GetNode().DestroyNow();
        trace.push_back("runs on to its next wait");
        co_await NextFrame();
        trace.push_back("never");
    }

private:
    // A short string could sit inside the object, where its characters might outlast destruction
    // and hide a read of freed memory in WaitFor.
    std::string _name = "a worker with a name too long to be stored in place";
};

Worker& NewWorker() { return Node::Create("Worker").AddComponent<Worker>(); }

TEST(Task, ResumesEveryAwaiterAndMayBeCompleteOnReturn) {
    Note(AnswerAfter(0, 1), "at once ");
    const Task<int> shared = AnswerAfter(500, 2);
    Note(shared, "first ");
    Note(shared, "second ");
    test::StepSeconds(0.45);
    EXPECT_THAT(trace, ElementsAre("at once 1"));
    test::StepSeconds(0.05);
    EXPECT_THAT(trace, ElementsAre("at once 1", "first 2", "second 2"));
}

TEST(Task, LogsOnlyTheFaultThatNobodyObserved) {
    EXPECT_THROW(test::Await(AnswerAfter(10, -1)), std::runtime_error);
    EXPECT_FALSE(test::WasLogged("negative answer"));
    AnswerAfter(10, -1);
    test::StepSeconds(1);
    test::ExpectError("negative answer");
}

TEST(Task, TheLoserOfARaceRunsOn) {
    const Task<int> slow = AnswerAfter(2000, 7);
    // Gives up after 1000 of the 2000 ms without cancelling the task, which still delivers 7 to
    // the next await.
    EXPECT_FALSE(test::Await(CompletesWithin(slow, 1000)));
    EXPECT_EQ(test::Await(slow), 7);
}

TEST(Task, KeepsADestroyedComponentsMemory) {
    const CompletionSource<int> answer;
    Worker& worker = NewWorker();
    worker.WaitFor(answer.GetTask());
    worker.GetNode().Destroy();
    test::StepFrames(2);
    EXPECT_TRUE(answer.TrySetResult(1));
    EXPECT_FALSE(answer.TrySetResult(2));
    EXPECT_TRUE(trace.empty()) << "continuations are queued";
    test::StepFrames();
    EXPECT_THAT(trace, ElementsAre(testing::EndsWith("in place destroyed")));
}

TEST(Gate, AdmitsInOrderAndSkipsThoseWhoGaveUp) {
    Gate gate;
    HoldGate(&gate, "a", Gate::kNoTimeout);
    HoldGate(&gate, "b", 200);
    HoldGate(&gate, "c", 5000);
    // The first holds the gate from 0 to 1 s, the second gives up at 0.2 s, and the third enters
    // at 1 s and leaves at 2 s, so 3 s covers them all.
    test::StepSeconds(3);
    EXPECT_THAT(trace, ElementsAre("a", "b gave up", "c"));
    EXPECT_FALSE(gate.IsTaken());
}

TEST(Routine, FollowsTheTimeScale) {
    Worker& worker = NewWorker();
    Time::SetScale(0);
    worker.StartRoutine(worker.Outer());
    test::StepSeconds(5);
    EXPECT_TRUE(trace.empty());
    Time::SetScale(2);
    // At scale 2, half a second counts as the full second that Inner waits for; at scale 0 the 5
    // seconds counted as none.
    test::StepSeconds(0.5);
    EXPECT_THAT(trace, ElementsAre("inner done", "outer resumed", "finally"));
}

TEST(Routine, StopsWithItsNodeAndUnwinds) {
    Worker& worker = NewWorker();
    const RoutineHandle handle = worker.StartRoutine(worker.Outer());
    // Switching the node off stops the routine and switching it on does not restart it: 2 seconds
    // would have been enough for "inner done".
    worker.GetNode().SetActive(false);
    worker.GetNode().SetActive(true);
    test::StepSeconds(2);
    EXPECT_FALSE(handle);
    EXPECT_THAT(trace, ElementsAre("finally"));
}

TEST(Routine, MayDestroyItsOwnNode) {
    Worker& worker = NewWorker();
    worker.StartRoutine(worker.StopOwnNode());
    test::StepFrames(5);
    EXPECT_THAT(trace, ElementsAre("runs on to its next wait"));
}

TEST(Scheduler, ADelayedCallEndsWithItsOwner) {
    Node& node = Node::Create("Owner");
    Scheduler::After(Seconds(1), node, [] { trace.push_back("orphan"); });
    Scheduler::After(Seconds(1), kForever, [] { trace.push_back("kept"); });
    node.Destroy();
    test::StepSeconds(2);
    EXPECT_THAT(trace, ElementsAre("kept"));
}

TEST(Event, MayBeChangedAndDestroyedWhileItIsRaised) {
    auto event = std::make_unique<Event<int>>();
    Lifetime second;
    // Of the listeners touched here during Raise, neither the one removed nor the one added is
    // called, while the last one subscribed below still gets the 3 after the event is gone.
    event->Subscribe(kForever, [&] {
        event->Unsubscribe(second);
        event->Subscribe(kForever, [] { trace.push_back("late"); });
        event.reset();
    });
    event->Subscribe(second, [] { trace.push_back("removed"); });
    event->Subscribe(kForever, [](int value) { trace.push_back(std::to_string(value)); });
    event->Raise(3);
    EXPECT_THAT(trace, ElementsAre("3"));
}

TEST(Event, GuardsEachListenerOrStopsAtTheFirstFault) {
    Event<> event;
    event.Subscribe(kForever, [] { throw std::runtime_error("bad listener"); });
    event.Subscribe(kForever, [] { trace.push_back("reached"); });
    // The fault leaves RaiseOrThrow before the second listener is called; Raise logs it and goes
    // on, so "reached" appears once.
    EXPECT_THROW(event.RaiseOrThrow(), std::runtime_error);
    event.Raise();
    EXPECT_THAT(trace, ElementsAre("reached"));
    test::ExpectError("bad listener");
}

}  // namespace
}  // namespace qv
