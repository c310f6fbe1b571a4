// Requests and results of the login reward tracks and the comeback reward.
#pragma once

#include "base/record.h"
#include "core/profile/trusted_profile_snapshot.h"
#include "core/records/reward_records.h"

#include <memory>
#include <string>
#include <vector>

namespace qv {

// The track is text, not a number, so compare it with "7" or "30". Both it and claimDay start
// empty and have to be set.
struct DailyRewardClaimRequest {
    int schemaVersion = 2;
    std::string requestId;
    std::string track;     // "7" for the 7-day track, "30" for the 30-day track
    std::string claimDay;  // the UTC day claimed, "yyyy-MM-dd"

    QV_RECORD(schemaVersion, requestId, track, claimDay)
};

// Holds both tracks side by side: fields ending in 7 belong to the 7-day track and those ending in
// 30 to the 30-day track. Reading canClaim7 with day30 would mix two separate schedules.
struct DailyRewardStateResult {
    bool success = false;
    std::string errorCode;
    std::string errorMessage;
    int retryAfterMs = 0;
    int day7 = 0;
    int lastClaimed7 = 0;
    std::string lastLogin7;
    bool canClaim7 = false;
    int day30 = 0;
    int lastClaimed30 = 0;
    std::string lastLogin30;
    bool canClaim30 = false;
    bool firstDaySuppressed = false;  // the first day's reward is held back for a new account
    int firstDaySecondsRemaining = 0;
    std::string firstDayUnlockUtc;
    int gemPackGrantedToday = 0;
    int gemPackRemaining = 0;
    int gemPackDailyAmount = 0;
    int gemPackRunGranted = 0;
    std::shared_ptr<TrustedProfileSnapshot> trustedProfile;

    QV_RECORD(success, errorCode, errorMessage, retryAfterMs, day7, lastClaimed7, lastLogin7, canClaim7, day30,
              lastClaimed30, lastLogin30, canClaim30, firstDaySuppressed, firstDaySecondsRemaining, firstDayUnlockUtc,
              gemPackGrantedToday, gemPackRemaining, gemPackDailyAmount, gemPackRunGranted, trustedProfile)
};

// Adds the claim to the state of both tracks. The inherited fields don't say which track was
// claimed; track does, so for "30" the matching state is in day30, lastClaimed30 and canClaim30.
struct DailyRewardClaimResult : DailyRewardStateResult {
    bool alreadyProcessed = false;
    std::string requestId;
    std::string track;
    std::string claimDay;
    int claimedDay = 0;
    std::string rewardType;
    std::string rewardKey;
    int rewardAmount = 0;

    QV_RECORD_EXTENDS(DailyRewardStateResult, alreadyProcessed, requestId, track, claimDay, claimedDay, rewardType,
                      rewardKey, rewardAmount)
};

// One request serves reading and claiming, and action starts empty, so the caller has to choose
// one explicitly.
struct ComebackRewardRequest {
    int schemaVersion = 2;
    std::string requestId;
    std::string action;  // "state" to read, "claim" to collect
    // The preview version and policy id recur in ComebackRewardResult, so a claim can name the
    // preview that the player was shown.
    int rewardPreviewVersion = 0;
    std::string rewardPolicyId;

    QV_RECORD(schemaVersion, requestId, action, rewardPreviewVersion, rewardPolicyId)
};

struct ComebackRewardResult {
    bool success = false;
    bool armed = false;
    bool ready = false;
    bool claimed = false;
    bool alreadyProcessed = false;
    // In seconds, unlike the retryAfterMs fields of other records: a minute and a half is 90 here
    // and 90000 there.
    int remainingSeconds = 0;
    std::string requestId;
    std::string rewardType;
    std::string rewardKey;
    int rewardAmount = 0;
    int rewardPreviewVersion = 0;
    std::string rewardPolicyId;
    // Kept apart from drops so that a previewed reward is not mistaken for one that was handed
    // out.
    std::vector<ServerLootDrop> rewardPreviewDrops;
    std::vector<ServerLootDrop> drops;
    std::shared_ptr<TrustedProfileSnapshot> trustedProfile;
    std::string errorCode;
    std::string errorMessage;

    QV_RECORD(success, armed, ready, claimed, alreadyProcessed, remainingSeconds, requestId, rewardType, rewardKey,
              rewardAmount, rewardPreviewVersion, rewardPolicyId, rewardPreviewDrops, drops, trustedProfile, errorCode,
              errorMessage)
};

}  // namespace qv
