// Requests and results of the referral program.
#pragma once

#include "base/record.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace qv {

struct ReferralItemReward {
    std::string itemKey;
    int amount = 0;

    QV_RECORD(itemKey, amount)
};

// One reward can combine gold, gems, several items and a hero. A default one holds nothing: zero
// amounts, no items and an empty heroId, which is how to tell that no hero is included.
struct ReferralRewardDefinition {
    int gold = 0;
    int gems = 0;
    std::vector<ReferralItemReward> items;
    std::string heroId;
    int heroStarFloor = 0;

    QV_RECORD(gold, gems, items, heroId, heroStarFloor)
};

// A requirement left at 0 is met from the start. ReferralInviteeStatus has the counts to show
// against these three, but the verdict itself is in ReferralMilestoneStatus::eligible.
struct ReferralMilestoneDefinition {
    std::string id;
    int requiredLevel = 0;
    int requiredVerifiedActiveDays = 0;
    int requiredAccountAgeDays = 0;
    bool finalReward = false;
    ReferralRewardDefinition reward;

    QV_RECORD(id, requiredLevel, requiredVerifiedActiveDays, requiredAccountAgeDays, finalReward, reward)
};

// The flags are independent, and canBindReferral and canInvite concern two different roles: being
// invited and inviting others.
struct ReferralProgramResult {
    bool success = false;
    bool enabled = false;
    bool canBindReferral = false;
    bool canInvite = false;
    bool hasReferrer = false;
    // The program status, for example "unavailable" or "config_pending".
    std::string status;
    int programVersion = 0;
    int rewardPolicyVersion = 0;
    std::string referralCode;
    std::string referrerDisplayName;
    std::string shareUrl;
    std::string referralHeroId;
    int finalRewardsClaimed = 0;
    // Starts at 0, the same as finalRewardsClaimed, so an unfilled result looks like a used-up
    // limit; check success before showing it.
    int maxFinalRewardsPerReferrer = 0;
    int referrerMinLevel = 0;
    int referrerMinAccountAgeDays = 0;
    std::vector<ReferralMilestoneDefinition> milestones;
    std::string errorCode;
    std::string errorMessage;

    QV_RECORD(success, enabled, canBindReferral, canInvite, hasReferrer, status, programVersion, rewardPolicyVersion,
              referralCode, referrerDisplayName, shareUrl, referralHeroId, finalRewardsClaimed,
              maxFinalRewardsPerReferrer, referrerMinLevel, referrerMinAccountAgeDays, milestones, errorCode,
              errorMessage)
};

struct ReferralBindRequest {
    // A static constant and so not in the record list; requests carry its value through
    // schemaVersion.
    static constexpr int CurrentSchemaVersion = 1;

    int schemaVersion = CurrentSchemaVersion;
    std::string referralCode;
    std::string requestId;

    QV_RECORD(schemaVersion, referralCode, requestId)
};

// bound and alreadyBound are separate from success, so a repeated binding can be told from a new
// one.
struct ReferralBindResult {
    bool success = false;
    bool bound = false;
    bool alreadyBound = false;
    // The binding is recorded but not yet indexed on the referrer's board.
    bool indexPending = false;
    std::string requestId;
    int programVersion = 0;
    int rewardPolicyVersion = 0;
    std::string boundUtc;
    std::string errorCode;
    std::string errorMessage;
    int retryAfterMs = 0;

    QV_RECORD(success, bound, alreadyBound, indexPending, requestId, programVersion, rewardPolicyVersion, boundUtc,
              errorCode, errorMessage, retryAfterMs)
};

// The defaults ask for the first five invited friends. For the next page, send the nextOffset of
// the last answer instead of adding pageSize to the offset.
struct ReferralOverviewRequest {
    int schemaVersion = 1;
    int offset = 0;
    int pageSize = 5;

    QV_RECORD(schemaVersion, offset, pageSize)
};

struct ReferralMilestoneStatus {
    std::string id;
    bool eligible = false;
    bool claimed = false;
    // May be absent, and then id is still there to find the milestone among
    // ReferralProgramResult::milestones.
    std::optional<ReferralMilestoneDefinition> definition;

    QV_RECORD(id, eligible, claimed, definition)
};

// inviteeReference is the value that ReferralClaimRequest sends back, so keep it unchanged with
// the row; displayName is only for showing.
struct ReferralInviteeStatus {
    std::string inviteeReference;  // an opaque reference to the invited friend
    std::string displayName;
    int playerLevel = 0;
    int verifiedActiveDays = 0;
    int accountAgeDays = 0;
    std::vector<ReferralMilestoneStatus> milestones;

    QV_RECORD(inviteeReference, displayName, playerLevel, verifiedActiveDays, accountAgeDays, milestones)
};

struct ReferralOverviewResult {
    bool success = false;
    bool enabled = false;
    std::string status;
    std::string referralCode;
    int offset = 0;
    // Use this only while hasMore is true. It starts at 0, so following it without that check
    // could load the first page again and repeat its friends.
    int nextOffset = 0;
    bool hasMore = false;
    int finalRewardsClaimed = 0;
    int maxFinalRewardsPerReferrer = 0;
    std::vector<ReferralInviteeStatus> invitees;
    std::string errorCode;
    std::string errorMessage;
    int retryAfterMs = 0;

    QV_RECORD(success, enabled, status, referralCode, offset, nextOffset, hasMore, finalRewardsClaimed,
              maxFinalRewardsPerReferrer, invitees, errorCode, errorMessage, retryAfterMs)
};

// A claim needs both the friend and the milestone, because the same milestone id can occur under
// several friends.
struct ReferralClaimRequest {
    int schemaVersion = 1;
    std::string inviteeReference;
    std::string milestoneId;
    std::string requestId;

    QV_RECORD(schemaVersion, inviteeReference, milestoneId, requestId)
};

// Carries no profile snapshot, unlike ArenaRefillResult, so the balances come as plain fields.
struct ReferralClaimResult {
    bool success = false;
    bool alreadyClaimed = false;
    bool profileSyncPending = false;
    std::string requestId;
    std::string inviteeReference;
    std::string milestoneId;
    // The granted amounts are ints, while the balances below are 64 bits wide. A balance is a
    // total to be set, not an amount to be added: granting 500 to reach 1,500 means showing 1,500.
    int goldGranted = 0;
    int gemsGranted = 0;
    int64_t goldBalance = 0;
    int64_t gemsBalance = 0;
    std::vector<ReferralItemReward> itemsGranted;
    std::string heroId;
    int heroStarFloor = 0;
    std::string errorCode;
    std::string errorMessage;
    int retryAfterMs = 0;

    QV_RECORD(success, alreadyClaimed, profileSyncPending, requestId, inviteeReference, milestoneId, goldGranted,
              gemsGranted, goldBalance, gemsBalance, itemsGranted, heroId, heroStarFloor, errorCode, errorMessage,
              retryAfterMs)
};

}  // namespace qv
