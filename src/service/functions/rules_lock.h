// The game's rules keep process-wide state (the definitions, the calendar, the random source), so the service runs
// rule code on one thread at a time: whoever calls into the rules holds a `RulesLock`.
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
