// What the service keeps of arena matches: each attacker's last match with its verdict, and each defender's lock.
#pragma once

#include <optional>
#include <string>

#include "base/record.h"
#include "core/records/arena_records.h"

namespace qv::service {

class Transaction;

// A defender is fought by one attacker at a time, until that match is settled or the lock runs out.
inline constexpr int64_t kDefenderLockMs = 10 * 60 * 1000;

struct ArenaMatch {
    ArenaMatchTicketSnapshot ticket;
    std::vector<std::string> squad;
    std::string fightSeed;  // the fight's seed, as the approval gave it
    // The start spent the attack; a match kept from before starts spent nothing, and its result spends it.
    bool attackSpent = false;
    bool settled = false;
    bool reportedWin = false;
    std::string verdict;  // the answer's JSON, sent again for a repeated result

    QV_RECORD(ticket, squad, fightSeed, attackSpent, settled, reportedWin, verdict)
};

struct DefenderLock {
    std::string attackerId;
    std::string ticket;
    int64_t untilMs = 0;

    QV_RECORD(attackerId, ticket, untilMs)
};

std::optional<ArenaMatch> LoadArenaMatch(Transaction& store, const std::string& attackerId);
void SaveArenaMatch(Transaction& store, const std::string& attackerId, const ArenaMatch& match);

// Locks the row until the transaction ends, so that two starts on one defender take turns.
std::optional<DefenderLock> LockDefender(Transaction& store, const std::string& defenderId);
void SaveDefenderLock(Transaction& store, const std::string& defenderId, const DefenderLock& lock);
// Only the lock of that ticket.
void ReleaseDefender(Transaction& store, const std::string& defenderId, const std::string& ticket);

}  // namespace qv::service
