/*
 * Passes a single permit among coroutines in order of arrival: entering takes the gate or queues
 * for it, and the permit's deleter calls Release, which wakes the next waiter or opens the gate.
 */
#include "engine/async/gate.h"

#include <deque>

namespace qv {

struct Gate::State {
    bool taken = false;
    std::deque<CompletionSource<bool>> waiting;

    // Hands the gate straight to the first waiter that has not given up.
    void Release() {
        while (!waiting.empty()) {
            const CompletionSource<bool> next = waiting.front();
            waiting.pop_front();
            // `taken` stays true through the handover, so a newcomer cannot get in ahead of the
            // waiter.
            if (next.TrySetResult(true)) return;
        }
        taken = false;
    }
};

Gate::Gate() : _state(std::make_shared<State>()) {}

bool Gate::IsTaken() const { return _state->taken; }

Task<Gate::Permit> Gate::Enter(int timeoutMs) { return EnterAsync(_state, timeoutMs); }

Task<Gate::Permit> Gate::EnterAsync(std::shared_ptr<State> state, int timeoutMs) {
    if (std::exchange(state->taken, true)) {
        const CompletionSource<bool> turn;
        state->waiting.push_back(turn);
        if (timeoutMs != kNoTimeout) Delay(timeoutMs).Then(kForever, [turn] { turn.TrySetResult(false); });
        if (!co_await turn.GetTask()) co_return nullptr;
    }
    // The pointer only serves as a non-null mark; the deleter's copy of the state keeps it alive
    // after the Gate is gone.
    co_return Permit(state.get(), [state](void*) { state->Release(); });
}

}  // namespace qv
