// Records of the arena: attempt refills, ladder and ranking pages, attacks, and the match ticket with its frozen
// teams.
#pragma once

#include "base/record.h"
#include "core/profile/trusted_profile_snapshot.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace qv {

// The request and its result both have a requestId, so an answer can be matched to the refill it
// belongs to.
struct ArenaRefillRequest {
    int schemaVersion = 1;
    std::string requestId;

    QV_RECORD(schemaVersion, requestId)
};

// A default-constructed result reads as a failure with no error code, so code that fills it has to
// set success itself.
struct ArenaRefillResult {
    bool success = false;
    bool profileSyncPending = false;
    bool alreadyProcessed = false;
    std::string requestId;
    int gemsSpent = 0;
    // The balance is 64 bits wide although gemsSpent is an int; copying it into an int would cut
    // off amounts above 2,147,483,647.
    int64_t gemsBalance = 0;
    int attemptsGranted = 0;
    int attemptsBefore = 0;
    int attemptsAfter = 0;
    // Starts at -1 so that an unset value differs from 0, which is a real count. The before and
    // after counts start at 0 and can't show that difference.
    int attemptsRemaining = -1;
    int maxDailyAttempts = 0;
    int refillNumberToday = 0;
    int maxRefillsPerDay = 0;
    // Null until a snapshot is attached, so test it before use, even when success is true.
    std::shared_ptr<TrustedProfileSnapshot> trustedProfile;
    std::string errorCode;
    std::string errorMessage;

    // The macro sees only the names passed to it, so a field added to the struct has to be added
    // here as well.
    QV_RECORD(success, profileSyncPending, alreadyProcessed, requestId, gemsSpent, gemsBalance, attemptsGranted,
              attemptsBefore, attemptsAfter, attemptsRemaining, maxDailyAttempts, refillNumberToday, maxRefillsPerDay,
              trustedProfile, errorCode, errorMessage)
};

// Fractions: 0.125 is 12.5 %.
struct HeroGearBonusSnapshot {
    // These are fractions despite the Pct in their names: multiply by 100 to show a percentage.
    float hpPct = 0;
    float atkPct = 0;
    float defPct = 0;
    float spdPct = 0;

    QV_RECORD(hpPct, atkPct, defPct, spdPct)
};

struct HeroAbilityLevelSnapshot {
    std::vector<int> skillLevels;
    // Starts at 1 here but at 0 in ArenaHeroCombatSnapshot, so an unset leader level reads
    // differently in the two records.
    int leaderLevel = 1;

    QV_RECORD(skillLevels, leaderLevel)
};

// One row of a ladder, ranking or event board. A count of -1 was not reported.
struct LadderEntry {
    std::string playerId;
    std::string displayName;
    int rank = 0;
    int rating = 0;
    int teamPower = 0;
    // Index i of this vector and of the three below describes one hero. The struct doesn't enforce
    // equal lengths, so check the size of a parallel vector before indexing it with a hero's
    // position.
    std::vector<std::string> defenseHeroIds;
    std::vector<int> defenseHeroLevels;                     // levels, parallel to the ids
    std::vector<int> defenseHeroStars;                      // stars, parallel to the ids
    std::vector<HeroGearBonusSnapshot> defenseGearBonuses;  // gear bonuses, parallel to the ids
    bool isYou = false;
    int arenaStateVersion = 0;
    int attemptsRemaining = -1;
    int maxDailyAttempts = -1;
    // Test for -1 before calculating with this. With the defaults, the daily maximum minus today's
    // refills is 0 - (-1) = 1, a refill that nobody reported.
    int arenaRefillsToday = -1;
    int arenaRefillsMaxPerDay = 0;
    int arenaRefillCost = 0;
    int arenaRefillAttemptsGranted = 0;
    int wins = 0;
    int losses = 0;
    int arenaEventPointsOnWin = 0;
    bool arenaEventBountyAvailable = false;

    QV_RECORD(playerId, displayName, rank, rating, teamPower, defenseHeroIds, defenseHeroLevels, defenseHeroStars,
              defenseGearBonuses, isYou, arenaStateVersion, attemptsRemaining, maxDailyAttempts, arenaRefillsToday,
              arenaRefillsMaxPerDay, arenaRefillCost, arenaRefillAttemptsGranted, wins, losses, arenaEventPointsOnWin,
              arenaEventBountyAvailable)
};

// The player's own row has a separate pointer, so a page can carry it even when it is not among
// the listed entries. youEntry is null when there is no such row.
struct LadderPage {
    bool success = false;
    std::string errorMessage;
    int totalPlayers = 0;
    int arenaEventScoringVersion = 0;
    // An unset page reads as rules version 1, whereas an unset ArenaMatchTicketSnapshot reads as
    // 0.
    int arenaChallengeRulesVersion = 1;
    std::vector<std::shared_ptr<LadderEntry>> entries;
    std::shared_ptr<LadderEntry> youEntry;

    QV_RECORD(success, errorMessage, totalPlayers, arenaEventScoringVersion, arenaChallengeRulesVersion, entries,
              youEntry)
};

// success and attackerWon are separate: a lost attack is not the same as a failed request, so
// check success first and only then read the outcome.
struct LadderAttackResult {
    bool success = false;
    std::string errorMessage;
    std::string errorCode;
    bool attackerWon = false;
    int oldRank = 0;
    int newRank = 0;
    bool positionsSwapped = false;
    bool resultAdjusted = false;
    std::string resultAdjustmentReason;
    bool alreadyProcessed = false;
    int retryAfterMs = 0;
    int arenaTicketSchemaVersion = 0;
    std::string matchHash;
    int attackerPower = 0;
    int defenderPower = 0;
    int powerModelVersion = 0;
    // The arena power model's minimum win ratio in basis points (6500 for power model version 2).
    int minimumWinRatioBp = 0;
    std::string arenaEventId;
    int arenaEventScoringVersion = 0;
    int arenaEventOpponentRank = 0;
    int arenaEventPointsAwarded = 0;
    int arenaEventScore = 0;
    bool arenaEventBountyAlreadyClaimedToday = false;
    bool arenaEventProgressAdded = false;
    int arenaEventCompletedBattles = 0;
    // As in LadderEntry, -1 means that no count was given; don't show it as a number of attempts.
    int attemptsRemaining = -1;

    QV_RECORD(success, errorMessage, errorCode, attackerWon, oldRank, newRank, positionsSwapped, resultAdjusted,
              resultAdjustmentReason, alreadyProcessed, retryAfterMs, arenaTicketSchemaVersion, matchHash,
              attackerPower, defenderPower, powerModelVersion, minimumWinRatioBp, arenaEventId,
              arenaEventScoringVersion, arenaEventOpponentRank, arenaEventPointsAwarded, arenaEventScore,
              arenaEventBountyAlreadyClaimedToday, arenaEventProgressAdded, arenaEventCompletedBattles,
              attemptsRemaining)
};

struct ArenaHeroCombatSnapshot {
    std::string heroId;
    int level = 0;
    int stars = 0;
    int hpBonusBp = 0;       // gear bonus to health, basis points
    int attackBonusBp = 0;   // gear bonus to attack, basis points
    int defenseBonusBp = 0;  // gear bonus to defence, basis points
    int speedBonusBp = 0;    // gear bonus to speed, basis points
    std::vector<int> skillLevels;
    int leaderLevel = 0;

    QV_RECORD(heroId, level, stars, hpBonusBp, attackBonusBp, defenseBonusBp, speedBonusBp, skillLevels, leaderLevel)
};

// heroCount is stored beside the heroes vector and nothing here ties the two together, so loop
// over heroes.size(). The leader is named by hero id, not by position.
struct ArenaTeamCombatSnapshot {
    int schemaVersion = 0;
    // Team snapshot revision (the client understands "arena-team-v2").
    std::string snapshotRevision;
    std::string combatRevision;
    std::string ownerId;
    std::string role;  // "attacker" or "defender"
    int heroCount = 0;
    std::string leaderHeroId;
    int teamPower = 0;
    std::vector<ArenaHeroCombatSnapshot> heroes;
    std::string snapshotHash;

    QV_RECORD(schemaVersion, snapshotRevision, combatRevision, ownerId, role, heroCount, leaderHeroId, teamPower,
              heroes, snapshotHash)
};

// The server's frozen description of one arena battle.
struct ArenaMatchTicketSnapshot {
    int schemaVersion = 0;
    std::string snapshotRevision;
    std::string combatRevision;
    std::string ticket;
    std::string stageId;
    std::string targetPlayerId;
    // Unix milliseconds need 64 bits: a 32-bit int would overflow after about 24.8 days' worth.
    int64_t issuedAtMs = 0;  // issue time, Unix milliseconds
    int64_t expiresAtMs = 0;
    int64_t minWinAgeMs = 0;
    int attackerRankAtStart = 0;
    int opponentRankAtStart = 0;
    std::string challengeKind;  // "climb" or "hold"
    std::string arenaEventId;
    int arenaEventScoringVersion = 0;
    int arenaEventBountyPoints = 0;
    int arenaChallengeRulesVersion = 0;
    std::string arenaMovementMode;  // how ranks move on a win: "swap_v1" or "insert_v2"
    // A team snapshot also has a snapshotHash of its own. This record holds both values and does
    // not compare them.
    std::string attackerSnapshotHash;
    std::string defenderSnapshotHash;
    std::string matchHash;
    // Either team can be absent, so test the optional before reading through it.
    std::optional<ArenaTeamCombatSnapshot> attacker;
    std::optional<ArenaTeamCombatSnapshot> defender;

    // Gives 0 both for an absent team and for a team whose power is 0; test attacker itself where
    // that difference matters. DefenderPower works the same way.
    int AttackerPower() const { return attacker ? attacker->teamPower : 0; }
    int DefenderPower() const { return defender ? defender->teamPower : 0; }

    QV_RECORD(schemaVersion, snapshotRevision, combatRevision, ticket, stageId, targetPlayerId, issuedAtMs, expiresAtMs,
              minWinAgeMs, attackerRankAtStart, opponentRankAtStart, challengeKind, arenaEventId,
              arenaEventScoringVersion, arenaEventBountyPoints, arenaChallengeRulesVersion, arenaMovementMode,
              attackerSnapshotHash, defenderSnapshotHash, matchHash, attacker, defender)
};

}  // namespace qv
