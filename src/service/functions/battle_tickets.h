// The battle that a player has open: the approval that "BeginBattle" issued, marked settled once a result settled
// it. A player has at most one; a new approval replaces it. Kept in the shared table "battle_tickets", keyed by player
// id; the verdict that settled it is kept apart, in "battle_verdicts" under the same key, so that a start reads and
// writes only the small approval. A ticket written before the verdicts moved out still carries its own.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "base/date_time.h"
#include "base/record.h"

namespace qv::service {

class Transaction;

// How long after its approval a battle's result is still accepted: long enough for a result that waited for the
// connection until the next day's play.
inline constexpr TimeSpan kBattleTicketLifetime = TimeSpan::FromHours(24);
// How long the same start asked again is answered with the approval already paid for: the client's own retries of a
// start whose answer was lost, not a second fight of a battle that was never reported.
inline constexpr TimeSpan kBattleStartRepeatWindow = TimeSpan::FromMinutes(2);

struct OpenBattle {
    std::string ticket;
    std::string stageId;
    std::vector<std::string> squad;
    std::string partySnapshotId;  // "sha256:" and 64 hexadecimal digits
    int64_t issuedMs = 0;
    int energySpent = 0;
    std::string fightSeed;  // the fight's seed, as the approval gave it
    std::string verdict;    // the verdict of a ticket that carries its own, as JSON text
    bool settled = false;

    bool IsSettled() const { return settled || !verdict.empty(); }
    bool IsExpired(DateTime now) const;
    // The same start again, soon enough to be a retry of this one.
    bool IsRepeatOf(const std::string& stage, const std::vector<std::string>& heroes, DateTime now) const;

    QV_RECORD(ticket, stageId, squad, partySnapshotId, issuedMs, energySpent, fightSeed, verdict, settled)
};

std::optional<OpenBattle> LoadOpenBattle(Transaction& store, const std::string& playerId);
// A new approval, open.
void SaveOpenBattle(Transaction& store, const std::string& playerId, const OpenBattle& battle);
// Settles the battle with its verdict (an answer's JSON text).
void SettleOpenBattle(Transaction& store, const std::string& playerId, OpenBattle& battle, std::string verdict);
// The verdict of a settled battle; empty when none was kept.
std::string VerdictOf(Transaction& store, const std::string& playerId, const OpenBattle& battle);

// The reference that ties a result to the squad and stage that were approved.
std::string PartySnapshotId(const std::string& stageId, const std::vector<std::string>& squad);

}  // namespace qv::service
