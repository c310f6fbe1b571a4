// The answers of the service's raid functions as the game reads them. A missing field keeps its default.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "base/json.h"
#include "base/record.h"
#include "raid/rules/raid_records.h"

namespace qv::RaidCloud {

// One reward as amounts, where 0 means that the part is not paid. BuildSummary skips such parts,
// and names hero shards only when heroShards is above 0 and heroId is not empty.
struct CloudRaidReward {
    int gold = 0;
    int epic = 0;
    int leg = 0;
    int duzoror = 0;
    std::string heroId;
    int heroShards = 0;

    // A field added above has to be listed here too, or a visit of the record's fields passes it
    // by.
    QV_RECORD(gold, epic, leg, duzoror, heroId, heroShards)
};

struct CloudContribution {
    std::string playerId;
    std::string playerName;
    int64_t totalDamage = 0;
    int attempts = 0;

    QV_RECORD(playerId, playerName, totalDamage, attempts)
};

// The service names an unclaimed reward with the very fields that the device keeps.
using CloudPendingRaidClaim = RaidPendingClaimView;

// What every answer carries.
struct BasicResult {
    // Starts false, so an answer that lacks `ok` counts as refused.
    bool ok = false;
    std::string error;
    std::string message;
    std::string errorCode;
    std::string errorMessage;
    int state = 0;
    bool alreadyProcessed = false;
    int retryAfterMs = 0;
    // Below 1 means that no participation policy applies: ReadCapsAndParticipation then treats the
    // player as eligible whatever raidParticipationEligible says.
    int raidParticipationPolicyVersion = 0;
    bool raidParticipationEligible = false;
    bool raidParticipationBoundToCurrentCycle = false;
    // Unix milliseconds, kept as a double; MsToTicks converts them, and 0 stays 0 for no time.
    double nextRaidEligibleAtUtc = 0;

    // The answer's `errorCode`, else its `error`.
    const std::string& ErrorName() const { return errorCode.empty() ? error : errorCode; }
    // The answer's message, else its second message, else the fallback.
    std::string Message(std::string fallback) const {
        if (!message.empty()) return message;
        return errorMessage.empty() ? fallback : errorMessage;
    }

    QV_RECORD(ok, error, message, errorCode, errorMessage, state, alreadyProcessed, retryAfterMs,
              raidParticipationPolicyVersion, raidParticipationEligible, raidParticipationBoundToCurrentCycle,
              nextRaidEligibleAtUtc)
};

// The damage cap policy that the status, a begin and an attempt each answer with.
struct CappedResult : BasicResult {
    int capPolicyVersion = 0;
    std::string capPolicySource;
    int64_t hardAttemptCap = 0;
    int64_t dynamicCapFloor = 0;
    double trustedPowerMultiplier = 0;
    int64_t personalDamageCap = 0;
    // Stands in when personalDamageCap is below 1: with a cap of 0 and a snapshot of 5,000,
    // ReadCaps answers 5,000.
    int64_t personalDamageCapSnapshot = 0;
    int64_t personalDamageRemaining = 0;

    // The base's fields come along through the first argument, so only this type's own are listed.
    QV_RECORD_EXTENDS(BasicResult, capPolicyVersion, capPolicySource, hardAttemptCap, dynamicCapFloor,
                      trustedPowerMultiplier, personalDamageCap, personalDamageCapSnapshot, personalDamageRemaining)
};

// Holds raid-wide figures beside the `my` fields, which concern the asking player alone. As a
// CappedResult it can go straight to ReadCapsAndParticipation.
struct StatusResult : CappedResult {
    bool noGuild = false;
    std::string raidBossId;
    int difficultyTier = 0;
    int raidTierContractVersion = 0;
    std::string raidTierCombatRevision;
    bool hardTierAvailable = false;
    bool hardTierUnlocked = false;
    std::string hardTierUnlockReason;
    std::string hardTierUnlockMessage;
    int normalDuzezoKills = 0;
    int guildMemberCount = 0;
    int normalTargetContributorCount = 0;
    int hardTargetContributorCount = 0;
    int targetContributorCount = 0;
    int contributorsStartedCount = 0;
    bool contributorHeadcountReady = false;
    bool normalContributorHeadcountReady = false;
    bool hardContributorHeadcountReady = false;
    int64_t maxPoolHP = 0;
    int64_t totalDamage = 0;
    std::string startedByName;
    std::string startedByPlayerId;
    double startedAtUtc = 0;
    double prepEndsUtc = 0;
    double activeEndsUtc = 0;
    double cooldownEndsUtc = 0;
    bool isLeader = false;
    // An entry may be empty, so test each one before reading it.
    std::vector<std::optional<CloudContribution>> contributions;
    int64_t myTotalDamage = 0;
    int myAttempts = 0;
    int myAttemptsRemaining = 0;
    int maxAttempts = 0;
    // Absent and empty are different answers here: an unset optional means that the answer held no
    // snapshot at all.
    std::optional<std::vector<int64_t>> thresholdSnapshot;
    std::string rewardRevision;
    // Optional twice over: the whole list may be missing, and so may a single tier within it.
    std::optional<std::vector<std::optional<CloudRaidReward>>> rewardTierSnapshot;
    std::optional<CloudRaidReward> rewardKillSnapshot;
    int rewardGoldBonusPercent = 0;
    int myEarnedTiers = 0;
    int myTiersClaimed = 0;
    bool myKillBonusClaimed = false;
    // GetUsedHeroIdsAsync answers an empty list when this is unset, so its caller cannot tell that
    // from no heroes used.
    std::optional<std::vector<std::string>> myHeroIdsUsed;
    std::vector<std::optional<CloudPendingRaidClaim>> pendingRaidClaims;

    QV_RECORD_EXTENDS(CappedResult, noGuild, raidBossId, difficultyTier, raidTierContractVersion,
                      raidTierCombatRevision, hardTierAvailable, hardTierUnlocked, hardTierUnlockReason,
                      hardTierUnlockMessage, normalDuzezoKills, guildMemberCount, normalTargetContributorCount,
                      hardTargetContributorCount, targetContributorCount, contributorsStartedCount,
                      contributorHeadcountReady, normalContributorHeadcountReady, hardContributorHeadcountReady,
                      maxPoolHP, totalDamage, startedByName, startedByPlayerId, startedAtUtc, prepEndsUtc,
                      activeEndsUtc, cooldownEndsUtc, isLeader, contributions, myTotalDamage, myAttempts,
                      myAttemptsRemaining, maxAttempts, thresholdSnapshot, rewardRevision, rewardTierSnapshot,
                      rewardKillSnapshot, rewardGoldBonusPercent, myEarnedTiers, myTiersClaimed, myKillBonusClaimed,
                      myHeroIdsUsed, pendingRaidClaims)
};

// What a claim paid: the reward's own fields, flat in the answer.
struct ClaimResult : BasicResult, CloudRaidReward {
    // As this type also derives from CloudRaidReward, the contract's BuildSummary can take the
    // whole answer. The amounts are read from the same level as `ok`, not from a nested object.
    int tiersClaimed = 0;
    int totalTiersClaimed = 0;
    bool killBonus = false;
    Json trustedProfile;

    // Both bases have theirs; this one lists every field.
    template <class Visitor>
    void VisitFields(Visitor&& visit) {
        // The visitor goes to both bases as an lvalue and is not forwarded, because it is used
        // again after each. A new field must be added to the name string and to the arguments at
        // the same place, as names and values are paired by order.
        BasicResult::VisitFields(visit);
        CloudRaidReward::VisitFields(visit);
        visit("tiersClaimed, totalTiersClaimed, killBonus, trustedProfile", tiersClaimed, totalTiersClaimed, killBonus,
              trustedProfile);
    }
};

struct BeginResult : CappedResult {
    std::string ticket;
    int difficultyTier = 0;
    int raidTierContractVersion = 0;
    std::string raidTierCombatRevision;
    int64_t damageCap = 0;
    int64_t dynamicCap = 0;
    int64_t partyPower = 0;
    // -1 marks a missing figure, as 0 is a real one: an emptied pool. The same holds for
    // startRemainingHP and startPoolFraction.
    int64_t remainingHP = -1;
    int64_t startRemainingHP = -1;
    double startPoolFraction = -1;
    int attemptsRemaining = 0;
    std::string fightSeed;

    QV_RECORD_EXTENDS(CappedResult, ticket, difficultyTier, raidTierContractVersion, raidTierCombatRevision, damageCap,
                      dynamicCap, partyPower, remainingHP, startRemainingHP, startPoolFraction, attemptsRemaining,
                      fightSeed)
};

struct AttemptResult : CappedResult {
    int64_t acceptedDamage = 0;
    int64_t newPersonalTotal = 0;
    // Defaults to 0, not to -1 as in BeginResult, so 0 alone does not show that the field was
    // sent.
    int64_t remainingHP = 0;
    bool bossDefeated = false;
    int newTiersUnlocked = 0;
    int64_t guildXpAwarded = 0;
    int attemptsRemaining = 0;
    int64_t personalDamageBefore = 0;
    int64_t personalDamageRemainingBefore = 0;
    bool personalCapClamped = false;
    bool personalCapClipped = false;

    QV_RECORD_EXTENDS(CappedResult, acceptedDamage, newPersonalTotal, remainingHP, bossDefeated, newTiersUnlocked,
                      guildXpAwarded, attemptsRemaining, personalDamageBefore, personalDamageRemainingBefore,
                      personalCapClamped, personalCapClipped)
};

}  // namespace qv::RaidCloud
