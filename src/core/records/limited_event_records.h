// Results of the limited progress events, the expedition and the ascension.
#pragma once

#include "base/record.h"
#include "core/profile/trusted_profile_snapshot.h"
#include "core/records/reward_records.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace qv {

// Repeats per milestone what the status also packs into its masks: claimed and claimable
// correspond to the bit at position index.
struct LimitedProgressEventMilestone {
    int index = 0;
    int requiredScore = 0;
    std::vector<StarRewardGrant> rewards;
    bool earned = false;
    bool claimed = false;
    bool claimable = false;

    QV_RECORD(index, requiredScore, rewards, earned, claimed, claimable)
};

struct LimitedProgressEventStatus {
    bool success = false;
    std::string eventId;
    std::string eventKind;   // "expedition" or "ascension"
    int64_t startUtcMs = 0;  // start, Unix milliseconds
    int64_t endUtcMs = 0;
    // Comparing the start and end with this time avoids relying on the device's clock, which the
    // player can change.
    int64_t serverUtcMs = 0;
    bool isActive = false;
    bool isUpcoming = false;  // not started yet
    bool isClaimWindow = false;
    int64_t claimUntilUtcMs = 0;
    int score = 0;
    int goal = 0;
    int organicScore = 0;
    int organicCap = 0;
    int paidScoreCapacity = 0;
    // For example, 5 is binary 101, so milestones 0 and 2 are claimed and 1 is not. Test milestone
    // i with mask & (1 << i); a 32-bit int has room for milestones 0 to 30 without touching the
    // sign bit.
    int claimedMask = 0;    // bit i set: milestone i claimed
    int claimableMask = 0;  // bit i set: milestone i claimable
    std::vector<LimitedProgressEventMilestone> milestones;
    std::string errorCode;
    std::string errorMessage;

    QV_RECORD(success, eventId, eventKind, startUtcMs, endUtcMs, serverUtcMs, isActive, isUpcoming, isClaimWindow,
              claimUntilUtcMs, score, goal, organicScore, organicCap, paidScoreCapacity, claimedMask, claimableMask,
              milestones, errorCode, errorMessage)
};

// Here claimed and rewards describe the claim as a whole, while the fields of the same names
// inside milestones describe one milestone.
struct LimitedProgressEventClaimResult : LimitedProgressEventStatus {
    bool alreadyProcessed = false;
    bool claimed = false;
    std::string requestId;
    int targetMask = 0;
    std::vector<StarRewardGrant> rewards;
    std::shared_ptr<TrustedProfileSnapshot> trustedProfile;
    bool profileSyncPending = false;
    bool retryable = false;

    QV_RECORD_EXTENDS(LimitedProgressEventStatus, alreadyProcessed, claimed, requestId, targetMask, rewards,
                      trustedProfile, profileSyncPending, retryable)
};

}  // namespace qv
