// What the raid backends answer and keep: the contract's plain records, shared by the device and the service.
#pragma once

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "base/enum.h"
#include "base/record.h"
#include "raid/raid_boss_definition.h"
#include "raid/raid_difficulty.h"

namespace qv {

// RaidOpResult::Fail uses an enumerator's name as the message when none is given, so renaming one
// can change a text that is passed on.
QV_ENUM(RaidErrorCode, Success, NotInGuild, NotAuthorized, NoActiveRaid, RaidAlreadyActive, InPrepWindow, InCooldown,
        NoHeroesLeft, PersonalDamageCapReached, NothingToClaim, NetworkError, Unknown, RaidParticipationCooldown,
        HardTierUnavailable, HardTierLocked, HardStartConfirmationRequired);

// How a failed attempt submission is to be treated.
QV_ENUM(RaidSubmitFailureDisposition, None, Retryable, Terminal, Quarantined, StaleAccount);

// The lobby treats the three states after Idle as a raid under way: Cooldown still shows the
// raid's damage, difficulty and reward snapshot.
QV_ENUM(RaidState, Idle, Preparing, Active, Cooldown);

// Test success, not error: a default-built result has success false while its error still reads
// Success. Ok and Fail set both together.
struct RaidOpResult {
    bool success = false;
    RaidErrorCode error = RaidErrorCode::Success;
    std::string message;

    static RaidOpResult Ok(std::string message) { return {true, RaidErrorCode::Success, std::move(message)}; }
    // Without a message the code's own name stands for it.
    static RaidOpResult Fail(RaidErrorCode error, std::optional<std::string> message = std::nullopt) {
        return {false, error, message ? *message : ToString(error)};
    }

    QV_RECORD(success, error, message)
};

// One player's share in one raid. RaidRewards::Take reads the damage and updates the two claim
// fields, which are what keeps a reward from being paid twice.
struct RaidContributionRecord {
    std::string playerId;
    std::string playerName;
    int64_t totalDamage = 0;
    int attempts = 0;
    std::vector<std::string> heroIdsUsed;
    // How many tiers, counted from the lowest, have been paid, and so also the index of the next
    // one to pay: at 2, tiers[2] is next. This holds only while the raid's tier list keeps its
    // order.
    int tiersClaimed = 0;
    bool killBonusClaimed = false;
    std::string lastUpdatedUtc;

    QV_RECORD(playerId, playerName, totalDamage, attempts, heroIdsUsed, tiersClaimed, killBonusClaimed, lastUpdatedUtc)
};

// The rewards of a raid as they were fixed at its start, which the raid keeps and its status shows.
struct RaidRewardSnapshot {
    // Must not be empty, or HasValidRewardSnapshot rejects the whole snapshot.
    std::string rewardRevision;
    // A valid list has 1 to 12 tiers with thresholds above 0, each higher than the one before.
    std::vector<RaidRewardTier> rewardTierSnapshot;
    int killBonusGoldSnapshot = 0;
    std::vector<RaidItemReward> killBonusItemsSnapshot;
    int killBonusDuzororShardsSnapshot = 0;
    // Goes with the shard count that follows: the id is empty when the count is 0 and names the
    // hero when it is above 0. Any other pairing makes the snapshot invalid.
    std::string killBonusFeaturedHeroIdSnapshot;
    int killBonusFeaturedHeroShardsSnapshot = 0;
    // From 0 to 30. The gold amounts in the snapshot are stored without it; it is added once, to
    // the sum of a claim.
    int rewardGoldBonusPercent = 0;
};

// How a raid limits an attempt's damage, fixed at its start; its status, tickets and outcomes carry it.
struct RaidCapPolicy {
    int capPolicyVersion = 0;
    std::string capPolicySource;
    int64_t hardAttemptCap = 0;
    int64_t dynamicCapFloor = 0;
    double trustedPowerMultiplier = 0;
};

// One raid as it was fixed at its start.
struct RaidMetaRecord : RaidRewardSnapshot, RaidCapPolicy {
    std::string raidBossId;
    // Has to be set before RaidRewards::BuildSnapshot runs, which picks the tiers, kill bonus and
    // revision by it.
    RaidDifficulty difficultyTier = RaidDifficulty::Normal;
    int raidTierContractVersion = 0;
    std::string raidTierCombatRevision;
    int state = 0;
    std::string startedByName;
    int64_t startedAtUtcTicks = 0;
    // RaidRewards::Take measures a contribution against this when its caller does not say whether
    // the boss fell.
    int64_t maxPoolHP = 0;
    int64_t activeEndsUtcTicks = 0;
    int64_t cooldownEndsUtcTicks = 0;
    int64_t guildXpReward = 0;
    bool guildXpGranted = false;
    int64_t personalDamageCapSnapshot = 0;

    // The fields of both bases are named here too, because those structs have no QV_RECORD of
    // their own. A field added to a base must also be named in the lists of the types that derive
    // from it.
    QV_RECORD(raidBossId, difficultyTier, raidTierContractVersion, raidTierCombatRevision, state, startedByName,
              startedAtUtcTicks, maxPoolHP, activeEndsUtcTicks, cooldownEndsUtcTicks, guildXpReward, guildXpGranted,
              capPolicyVersion, capPolicySource, hardAttemptCap, dynamicCapFloor, trustedPowerMultiplier,
              personalDamageCapSnapshot, rewardRevision, rewardTierSnapshot, killBonusGoldSnapshot,
              killBonusItemsSnapshot, killBonusDuzororShardsSnapshot, killBonusFeaturedHeroIdSnapshot,
              killBonusFeaturedHeroShardsSnapshot, rewardGoldBonusPercent)
};

// An unclaimed reward of an earlier raid.
struct RaidPendingClaimView {
    std::string entitlementId;
    std::string guildId;
    int cycle = 0;
    int64_t personalDamage = 0;
    int earnedTiers = 0;
    // The kill bonus is separate from earnedTiers, so a claim can be open for it even with 0
    // tiers.
    bool killBonusAvailable = false;

    QV_RECORD(entitlementId, guildId, cycle, personalDamage, earnedTiers, killBonusAvailable)
};

// The raid as one player sees it: the shared pool and ranking, together with that player's own
// contribution, limits and claims. The lobby's texts are all worked out from this record.
struct RaidStatusView : RaidRewardSnapshot, RaidCapPolicy {
    RaidState state = RaidState::Idle;
    // The lobby asks this before state. It can come together with pendingRaidClaims, since rewards
    // outlast the membership.
    bool noGuild = false;
    std::string raidBossId;
    // Used for the reward tiers only while state is not Idle; before that the lobby goes by the
    // player's selection.
    RaidDifficulty difficultyTier = RaidDifficulty::Normal;
    int raidTierContractVersion = 0;
    std::string raidTierCombatRevision;
    bool hardTierAvailable = false;
    bool hardTierUnlocked = false;
    std::string hardTierUnlockReason;
    std::string hardTierUnlockMessage;
    int normalDuzezoKills = 0;
    int guildMemberCount = 0;
    int normalTargetContributorCount = 14;
    int hardTargetContributorCount = 18;
    int targetContributorCount = 14;
    int contributorsStartedCount = 0;
    bool contributorHeadcountReady = false;
    bool normalContributorHeadcountReady = false;
    bool hardContributorHeadcountReady = false;
    // 0 means there is no pool: BossDefeated is then false and HpFraction 0.
    int64_t maxPoolHP = 0;
    int64_t totalDamage = 0;
    std::string startedByName;
    int64_t startedAtUtcTicks = 0;
    // This and the next two each end one phase: Preparing, Active and Cooldown. The lobby counts
    // down to the one that matches state.
    int64_t prepEndsUtcTicks = 0;
    int64_t activeEndsUtcTicks = 0;
    int64_t cooldownEndsUtcTicks = 0;
    bool isLeader = false;
    // May be in any order, as the lobby sorts a copy for its ranking.
    std::vector<RaidContributionRecord> contributions;
    // Empty when the player has no share in the raid. Its playerId is what marks the player's row
    // in the ranking.
    std::optional<RaidContributionRecord> myContribution;
    // Even one entry enables the claim button, whatever the present raid's state.
    std::vector<RaidPendingClaimView> pendingRaidClaims;
    int maxAttempts = 0;
    int myAttemptsRemaining = 0;
    int64_t personalDamageCap = 0;
    int64_t personalDamageRemaining = 0;
    // While a raid is under way, this decides whether the lobby uses rewardTierSnapshot and
    // myEarnedTiers. When false, it falls back to the boss's tiers and counts by damage.
    bool rewardSnapshotAvailable = false;
    int myEarnedTiers = 0;
    int raidParticipationPolicyVersion = 0;
    bool raidParticipationEligible = true;
    bool raidParticipationBoundToCurrentCycle = false;
    // When an account that is not eligible becomes free again. 0 or below means that no time is
    // set.
    int64_t nextRaidEligibleAtUtcTicks = 0;

    // Damage can exceed the pool: 1200 against 1000 gives 0, not -200.
    int64_t RemainingHP() const { return std::max<int64_t>(0, maxPoolHP - totalDamage); }
    // The first test is needed because 0 damage against a pool of 0 would otherwise count as a
    // victory.
    bool BossDefeated() const { return maxPoolHP >= 1 && totalDamage >= maxPoolHP; }
    int PendingRaidClaimCount() const { return static_cast<int>(pendingRaidClaims.size()); }
    bool HasPendingRaidClaims() const { return PendingRaidClaimCount() > 0; }
    static float Mathf01(float value) { return std::clamp(value, 0.0f, 1.0f); }
    // 300 damage to a pool of 1200 leaves 900, so 0.75. The test for an empty pool avoids a
    // division by zero.
    float HpFraction() const {
        return maxPoolHP <= 0 ? 0 : Mathf01(static_cast<float>(RemainingHP()) / static_cast<float>(maxPoolHP));
    }

    QV_RECORD(state, noGuild, raidBossId, difficultyTier, raidTierContractVersion, raidTierCombatRevision,
              hardTierAvailable, hardTierUnlocked, hardTierUnlockReason, hardTierUnlockMessage, normalDuzezoKills,
              guildMemberCount, normalTargetContributorCount, hardTargetContributorCount, targetContributorCount,
              contributorsStartedCount, contributorHeadcountReady, normalContributorHeadcountReady,
              hardContributorHeadcountReady, maxPoolHP, totalDamage, startedByName, startedAtUtcTicks, prepEndsUtcTicks,
              activeEndsUtcTicks, cooldownEndsUtcTicks, isLeader, contributions, myContribution, pendingRaidClaims,
              maxAttempts, myAttemptsRemaining, capPolicyVersion, capPolicySource, hardAttemptCap, dynamicCapFloor,
              trustedPowerMultiplier, personalDamageCap, personalDamageRemaining, rewardSnapshotAvailable,
              rewardRevision, rewardTierSnapshot, killBonusGoldSnapshot, killBonusItemsSnapshot,
              killBonusDuzororShardsSnapshot, killBonusFeaturedHeroIdSnapshot, killBonusFeaturedHeroShardsSnapshot,
              rewardGoldBonusPercent, myEarnedTiers, raidParticipationPolicyVersion, raidParticipationEligible,
              raidParticipationBoundToCurrentCycle, nextRaidEligibleAtUtcTicks)
};

// On success it authorises one attempt.
struct RaidAttemptTicket : RaidCapPolicy {
    bool success = false;
    std::string ticket;
    int64_t damageCap = 0;
    int64_t dynamicDamageCap = 0;  // `damageCap` holds when this is below 1
    int64_t partyPower = 0;
    // These three are -1 when not given.
    int64_t remainingPoolHP = -1;
    int64_t startRemainingPoolHP = -1;
    double startPoolFraction = -1;
    int attemptsRemaining = 0;
    RaidDifficulty difficultyTier = RaidDifficulty::Normal;
    int raidTierContractVersion = 0;
    std::string raidTierCombatRevision;
    int64_t personalDamageCap = 0;
    int64_t personalDamageRemaining = 0;
    int raidParticipationPolicyVersion = 0;
    bool raidParticipationEligible = true;
    bool raidParticipationBoundToCurrentCycle = false;
    int64_t nextRaidEligibleAtUtcTicks = 0;
    // The seed of the fight's chances, which the service plays the attempt again from.
    std::string fightSeed;
    RaidErrorCode error = RaidErrorCode::Success;
    std::string errorCode;
    std::string message;

    QV_RECORD(success, ticket, damageCap, dynamicDamageCap, partyPower, remainingPoolHP, startRemainingPoolHP,
              startPoolFraction, attemptsRemaining, capPolicyVersion, difficultyTier, raidTierContractVersion,
              raidTierCombatRevision, capPolicySource, hardAttemptCap, dynamicCapFloor, trustedPowerMultiplier,
              personalDamageCap, personalDamageRemaining, raidParticipationPolicyVersion, raidParticipationEligible,
              raidParticipationBoundToCurrentCycle, nextRaidEligibleAtUtcTicks, fightSeed, error, errorCode, message)
};

// When success is false, failureDisposition decides the wording: Quarantined reads as needing
// review, any other value as refused, None included.
struct RaidAttemptOutcome : RaidCapPolicy {
    bool success = false;
    int64_t damageDealt = 0;
    int64_t newPersonalTotal = 0;
    int64_t newRemainingHP = 0;
    bool bossDefeated = false;
    int newTiersUnlocked = 0;
    int64_t guildXpAwarded = 0;
    // For a successful attempt that did not fell the boss, the result popup looks in this text,
    // ignoring case, for "wipe", "turn" and "retreat", in that order. Rewording it can change the
    // reason shown.
    std::string message;
    std::string errorCode;
    std::string ticketKey;
    int retryAfterMs = 0;
    int64_t personalDamageCap = 0;
    int64_t personalDamageBefore = 0;
    int64_t personalDamageRemainingBefore = 0;
    int64_t personalDamageRemaining = 0;
    bool personalCapClipped = false;
    std::string recoveryOrigin;
    int submitAttempts = 0;
    RaidSubmitFailureDisposition failureDisposition = RaidSubmitFailureDisposition::None;

    QV_RECORD(success, damageDealt, newPersonalTotal, newRemainingHP, bossDefeated, newTiersUnlocked, guildXpAwarded,
              message, errorCode, ticketKey, retryAfterMs, capPolicyVersion, capPolicySource, hardAttemptCap,
              dynamicCapFloor, trustedPowerMultiplier, personalDamageCap, personalDamageBefore,
              personalDamageRemainingBefore, personalDamageRemaining, personalCapClipped, recoveryOrigin,
              submitAttempts, failureDisposition)
};

// What one claim brought, as RaidRewards::Describe fills it in. success is false when there was no
// new tier and no kill bonus.
struct RaidClaimResult {
    bool success = false;
    // Only the tiers of this claim, unlike the running count of the same name in
    // RaidContributionRecord.
    int tiersClaimed = 0;
    bool killBonusClaimed = false;
    std::string summary;

    QV_RECORD(success, tiersClaimed, killBonusClaimed, summary)
};

}  // namespace qv
