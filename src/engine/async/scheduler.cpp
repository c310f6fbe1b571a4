#include "engine/async/scheduler.h"

#include <list>

#include "base/log.h"

namespace qv {
namespace {

// Calls that keep posting each other must not hang the frame.
constexpr int kMaxPostRounds = 64;

struct Pending {
    Wait wait;
    Owner owner;
    Action action;
};

struct State {
    std::vector<Action> posted;
    std::list<Pending> waiting;
    std::list<Pending> atEndOfFrame;
};

State& Queues() {
    static State& state = *new State;
    return state;
}

void RunPosted() {
    for (int round = 0; round < kMaxPostRounds && !Queues().posted.empty(); ++round) {
        for (const Action& action : std::exchange(Queues().posted, {})) RunGuarded(action);
    }
}

// True when the call is done with: it ran, lost its owner, or its condition threw.
bool RunIfDue(const Pending& call) {
    bool finished = true;
    RunGuarded([&] {
        if (!call.owner.IsAlive()) return;
        finished = call.wait.IsOver();
        if (finished) call.action();
    });
    return finished;
}

void RunDueIn(std::list<Pending>& calls) {
    auto call = calls.begin();
    for (size_t left = calls.size(); left > 0; --left) call = RunIfDue(*call) ? calls.erase(call) : std::next(call);
}

}  // namespace

void Scheduler::Post(Action action) { Queues().posted.push_back(std::move(action)); }

void Scheduler::After(Wait wait, Owner owner, Action action) {
    (wait.IsForEndOfFrame() ? Queues().atEndOfFrame : Queues().waiting).push_back({wait, owner, std::move(action)});
}

void Scheduler::RunDue() {
    RunPosted();
    RunDueIn(Queues().waiting);
    RunPosted();
}

void Scheduler::RunEndOfFrame() {
    RunDueIn(Queues().atEndOfFrame);
    RunPosted();
}

}  // namespace qv
