// Requests and results of missions and the daily mission bundle.
#pragma once

#include "base/record.h"
#include "core/profile/trusted_profile_snapshot.h"
#include "core/records/reward_records.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace qv {

struct MissionClaimRequest {
    int schemaVersion = 2;
    std::string requestId;
    std::string missionId;
    std::string claimDay;  // "yyyy-MM-dd" of the daily mission's day

    QV_RECORD(schemaVersion, requestId, missionId, claimDay)
};

// Names no mission: the bundle is identified by its day alone, so claimDay has to be set.
struct MissionBundleClaimRequest {
    int schemaVersion = 2;
    std::string requestId;
    std::string claimDay;

    QV_RECORD(schemaVersion, requestId, claimDay)
};

struct MissionStateResult {
    bool success = false;
    std::string currentUtcDate;
    int64_t serverUtcMs = 0;
    // A present but empty vector is a third case, an answer that lists no missions. Test the
    // optional first, because replacing the progress with an empty list when it is absent would
    // erase it.
    std::optional<std::vector<MissionProgress>> missions;  // absent: the answer leaves the progress as it is
    bool bundleClaimed = false;
    bool bundleCanClaim = false;
    std::string orrerySigilWeekId;
    int orrerySigilsGrantedThisWeek = 0;
    // Subtract the granted count to get what is left this week: a limit of 3 with 1 granted leaves
    // 2.
    int orrerySigilWeeklyLimit = 0;
    bool nextBundleGrantsOrrerySigil = false;
    std::string errorCode;
    std::string errorMessage;
    std::shared_ptr<TrustedProfileSnapshot> trustedProfile;

    QV_RECORD(success, currentUtcDate, serverUtcMs, missions, bundleClaimed, bundleCanClaim, orrerySigilWeekId,
              orrerySigilsGrantedThisWeek, orrerySigilWeeklyLimit, nextBundleGrantsOrrerySigil, errorCode, errorMessage,
              trustedProfile)
};

// Covers the claim of one mission and that of the bundle; check bundleClaim before relying on
// missionId. The inherited state lets the mission list be refreshed from the same answer.
struct MissionClaimResult : MissionStateResult {
    bool alreadyProcessed = false;
    std::string requestId;
    std::string missionId;
    bool bundleClaim = false;
    std::string rewardType;
    std::string rewardKey;
    int rewardAmount = 0;
    std::vector<ServerLootDrop> rewards;
    bool orrerySigilGranted = false;
    int64_t claimXp = 0;
    // Absent when no level reward is reported, even if claimXp is above 0.
    std::optional<ServerLevelRewardSummary> levelReward;

    QV_RECORD_EXTENDS(MissionStateResult, alreadyProcessed, requestId, missionId, bundleClaim, rewardType, rewardKey,
                      rewardAmount, rewards, orrerySigilGranted, claimXp, levelReward)
};

}  // namespace qv
