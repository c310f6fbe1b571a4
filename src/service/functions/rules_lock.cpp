/*
 * Hands the rules to one thread at a time: the constructor sleeps until the shared turn is free
 * and takes it, the destructor frees it. A thread that already holds the turn would wait for
 * itself forever.
 */
#include "service/functions/rules_lock.h"

#include <condition_variable>
#include <mutex>

namespace qv::service {

namespace {

struct RulesTurns {
    std::mutex mutex;
    std::condition_variable released;
    bool held = false;
    int writerWaiting = 0;  // at most one, since there is one writer
};

RulesTurns& Turns() {
    static RulesTurns turns;
    return turns;
}

}  // namespace

RulesLock::RulesLock(RulesTurn turn) {
    RulesTurns& turns = Turns();
    std::unique_lock lock(turns.mutex);
    if (turn == RulesTurn::HoldingTheWriter) {
        ++turns.writerWaiting;
        turns.released.wait(lock, [&] { return !turns.held; });
        --turns.writerWaiting;
    } else {
        turns.released.wait(lock, [&] { return !turns.held && turns.writerWaiting == 0; });
    }
    turns.held = true;
}

RulesLock::~RulesLock() {
    RulesTurns& turns = Turns();
    {
        std::lock_guard lock(turns.mutex);
        turns.held = false;
    }
    // Wakes all sleepers, since their conditions differ: a single wake-up could reach a thread
    // that must still yield to the writer, and the writer would sleep on.
    turns.released.notify_all();
}

}  // namespace qv::service
