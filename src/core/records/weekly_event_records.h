// Results of the three weekly events: boss, relic and arena.
#pragma once

#include "base/record.h"
#include "core/profile/trusted_profile_snapshot.h"
#include "core/records/reward_records.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace qv {

// A weekly event's window and the player's standing in it: the boss rush's whole status, and the start of the arena
// clash's.
struct WeeklyEventStatus {
    bool success = false;
    std::string errorMessage;
    std::string eventId;
    std::string title;
    // The times are plain strings here, unlike the DateTime fields of EventConfig, so they have to
    // be parsed before any comparison with a clock.
    std::string startsAtUtc;
    std::string endsAtUtc;
    std::string claimUntilUtc;
    bool isActive = false;
    bool isClaimWindow = false;
    bool alreadyClaimed = false;
    bool canClaim = false;
    int score = 0;
    // Starts at 0, so 0 is also what an unset rank looks like.
    int rank = 0;
    int rewardSchemaVersion = 0;

    QV_RECORD(success, errorMessage, eventId, title, startsAtUtc, endsAtUtc, claimUntilUtc, isActive, isClaimWindow,
              alreadyClaimed, canClaim, score, rank, rewardSchemaVersion)
};

using WeeklyBossEventStatus = WeeklyEventStatus;

// A rank reward of the boss event or the relic event.
struct WeeklyBossEventReward {
    // The relic claim result uses this type too, so a change to its fields affects both events.
    std::string eventId;
    int rank = 0;
    std::string tierLabel;
    int gems = 0;
    std::string relicShardKey;
    int relicShardCount = 0;
    std::string tomeKey;
    int tomeCount = 0;
    std::string gearRarity;  // a Rarity name
    bool granted = false;
    int rewardSchemaVersion = 0;

    QV_RECORD(eventId, rank, tierLabel, gems, relicShardKey, relicShardCount, tomeKey, tomeCount, gearRarity, granted,
              rewardSchemaVersion)
};

// The claim of a weekly event's rank reward, for the boss event's reward or the arena clash's.
template <class Reward>
struct WeeklyEventClaimResult {
    bool success = false;
    std::string errorMessage;
    // Separate from success: one flag tells how the request went and the other whether the reward
    // was claimed, so check the one you mean.
    bool claimed = false;
    std::string eventId;
    int rewardSchemaVersion = 0;
    // Empty unless a reward is set, so test it before reading. Reward is held by value and must be
    // a complete type wherever the template is instantiated.
    std::optional<Reward> reward;
    std::shared_ptr<TrustedProfileSnapshot> trustedProfile;

    QV_RECORD(success, errorMessage, claimed, eventId, rewardSchemaVersion, reward, trustedProfile)
};

using WeeklyBossEventClaimResult = WeeklyEventClaimResult<WeeklyBossEventReward>;

// Repeats the window and standing fields instead of deriving from WeeklyEventStatus, so code that
// takes a WeeklyEventStatus does not accept it. It has no rewardSchemaVersion.
struct WeeklyRelicEventStatus {
    bool success = false;
    std::string errorMessage;
    std::string eventId;
    std::string title;
    std::string bossId;
    std::string nextBossId;
    std::string startsAtUtc;
    std::string endsAtUtc;
    std::string claimUntilUtc;
    bool isActive = false;
    bool isClaimWindow = false;
    bool alreadyClaimed = false;
    bool canClaim = false;
    int score = 0;
    int rank = 0;
    bool rankPending = false;
    // A second score and rank pair beside score and rank above. Nothing here keeps the two pairs
    // equal.
    int leaderboardScore = 0;
    int leaderboardRank = 0;

    QV_RECORD(success, errorMessage, eventId, title, bossId, nextBossId, startsAtUtc, endsAtUtc, claimUntilUtc,
              isActive, isClaimWindow, alreadyClaimed, canClaim, score, rank, rankPending, leaderboardScore,
              leaderboardRank)
};

// Not an instance of WeeklyEventClaimResult, because it adds errorCode and retryable and has no
// rewardSchemaVersion.
struct WeeklyRelicEventClaimResult {
    bool success = false;
    std::string errorMessage;
    std::string errorCode;
    // Starts false, so a failure that does not say otherwise reads as one not to retry.
    bool retryable = false;
    bool claimed = false;
    std::string eventId;
    std::optional<WeeklyBossEventReward> reward;
    std::shared_ptr<TrustedProfileSnapshot> trustedProfile;

    QV_RECORD(success, errorMessage, errorCode, retryable, claimed, eventId, reward, trustedProfile)
};

// A milestone holds no index of its own. Its place in progressMilestones, counted from 0, matches
// its bit in progressClaimedMask, so sorting or filtering that list breaks the match.
struct WeeklyArenaProgressMilestone {
    int requiredBattles = 0;
    std::string rewardKey;
    int amount = 0;
    bool isGold = false;
    bool isGems = false;
    bool earned = false;
    bool claimed = false;
    bool claimable = false;

    QV_RECORD(requiredBattles, rewardKey, amount, isGold, isGems, earned, claimed, claimable)
};

// Adds battle progress to the shared window and standing. Passing it by value as a
// WeeklyEventStatus would cut off these added fields, so pass a reference.
struct WeeklyArenaEventStatus : WeeklyEventStatus {
    int scoringVersion = 0;
    bool progressEnabled = false;
    int completedBattles = 0;
    int progressGoal = 0;
    bool canClaimProgress = false;
    // Counting starts at 0: a mask of 5, binary 101, means milestones 0 and 2 are claimed and
    // milestone 1 is not. Test milestone i with (mask >> i) & 1.
    int progressClaimedMask = 0;  // bit i set, milestone i claimed
    std::vector<WeeklyArenaProgressMilestone> progressMilestones;

    // Names the base first and then only the fields added here. The inherited fields are listed in
    // WeeklyEventStatus.
    QV_RECORD_EXTENDS(WeeklyEventStatus, scoringVersion, progressEnabled, completedBattles, progressGoal,
                      canClaimProgress, progressClaimedMask, progressMilestones)
};

// Has the fields of WeeklyBossEventReward except gearRarity. It is a separate type, so the two
// claim results cannot be assigned to each other.
struct WeeklyArenaEventReward {
    std::string eventId;
    int rank = 0;
    std::string tierLabel;
    int gems = 0;
    std::string relicShardKey;
    int relicShardCount = 0;
    std::string tomeKey;
    int tomeCount = 0;
    bool granted = false;
    int rewardSchemaVersion = 0;

    QV_RECORD(eventId, rank, tierLabel, gems, relicShardKey, relicShardCount, tomeKey, tomeCount, granted,
              rewardSchemaVersion)
};

using WeeklyArenaEventClaimResult = WeeklyEventClaimResult<WeeklyArenaEventReward>;

struct WeeklyArenaProgressClaimResult {
    bool success = false;
    std::string errorMessage;
    std::string errorCode;
    bool retryable = false;
    bool claimed = false;
    bool alreadyProcessed = false;
    std::string eventId;
    int completedBattles = 0;
    // Starts at 0, which reads as nothing claimed. Check success before copying it over the mask
    // of a WeeklyArenaEventStatus, or a failed claim could wipe the known state.
    int progressClaimedMask = 0;
    std::vector<ServerLootDrop> drops;
    std::shared_ptr<TrustedProfileSnapshot> trustedProfile;

    QV_RECORD(success, errorMessage, errorCode, retryable, claimed, alreadyProcessed, eventId, completedBattles,
              progressClaimedMask, drops, trustedProfile)
};

}  // namespace qv
