// Lets one task at a time through; the others wait their turn in order.
//
//     auto permit = co_await gate.Enter(5000);
//     if (!permit) co_return Busy();
#pragma once

#include <memory>

#include "engine/async/task.h"

namespace qv {

class Gate {
public:
    // The gate opens again when the last copy of the permit goes, or is reset. Null means the wait timed out.
    using Permit = std::shared_ptr<void>;
    static constexpr int kNoTimeout = -1;

    Gate();
    // Await it at once: the task holds a copy of the permit for as long as it is kept.
    Task<Permit> Enter(int timeoutMs = kNoTimeout);
    bool IsTaken() const;

private:
    struct State;
    static Task<Permit> EnterAsync(std::shared_ptr<State> state, int timeoutMs);

    std::shared_ptr<State> _state;
};

}  // namespace qv
