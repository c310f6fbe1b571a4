// The game's rules keep process-wide state (the calendar, the shared random source, a few tables that they fill as
// they go), so the service runs a function's rules on one thread at a time: whoever calls into them holds a
// `RulesLock`. The definitions are loaded before the first call and any thread may read them, so the fights that
// results are decided by, which read nothing else that is shared, are played again outside it.
//
// On a store with one writer (SQLite), the call that holds the writer goes first: others wait while it waits, so the
// writer, which every write of the service waits for, is not held while queries beside it take their turns.
#pragma once

namespace qv::service {

enum class RulesTurn { HoldingTheWriter, InTurn };

class RulesLock {
public:
    explicit RulesLock(RulesTurn turn);
    ~RulesLock();
    RulesLock(const RulesLock&) = delete;
    RulesLock& operator=(const RulesLock&) = delete;
};

}  // namespace qv::service
