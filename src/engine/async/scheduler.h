// Calls that run later on the one thread. The frame step pumps them; an exception in one is logged.
#pragma once

#include "base/event.h"
#include "engine/async/wait.h"

namespace qv {

class Scheduler {
public:
    // Runs at the next pump, which may still be in this frame.
    static void Post(Action action);
    // Runs once the wait is over, unless the owner has ended:  Scheduler::After(Seconds(2), this, [this] { Hide(); });
    static void After(Wait wait, Owner owner, Action action);

    static void RunDue();
    static void RunEndOfFrame();
};

}  // namespace qv
