// There is no referral program offline: its milestones are shown as a preview, and everything else is refused.
#include "backend/offline/local_mock_backend.h"
#include "base/strings.h"
#include "core/records/referral_records.h"

namespace qv {
namespace {

constexpr const char* LOCAL_REFERRAL_HERO_ID = "Seren";
constexpr int LOCAL_REFERRAL_HERO_STAR_FLOOR = 6;
constexpr const char* kConfigPending = "config_pending";

ReferralMilestoneDefinition Milestone(std::string id, int level, int days, ReferralRewardDefinition reward) {
    return {.id = std::move(id),
            .requiredLevel = level,
            .requiredVerifiedActiveDays = days,
            .requiredAccountAgeDays = days,
            .finalReward = !reward.heroId.empty(),
            .reward = reward};
}

std::vector<ReferralMilestoneDefinition> PreviewMilestones() {
    return {
        Milestone("level_5", 5, 1, {.gold = 5000}),
        Milestone("level_10", 10, 2, {.gems = 50}),
        Milestone("level_20", 20, 4, {.gold = 10000, .items = {{"SkillTomeRare", 1}}}),
        Milestone("level_30", 30, 7, {.gems = 100, .items = {{"RelicShardEpic", 3}}}),
        Milestone("level_45", 45, 14, {.gems = 150, .items = {{"SkillTomeEpic", 1}}}),
        Milestone("level_60", 60, 21,
                  {.heroId = LOCAL_REFERRAL_HERO_ID, .heroStarFloor = LOCAL_REFERRAL_HERO_STAR_FLOOR}),
    };
}

template <class Result>
Task<Result> Disabled(Result result) {
    result.errorCode = "qa_disabled";
    result.errorMessage = "Referral QA is disabled in release builds.";
    return FromResult(std::move(result));
}

}  // namespace

Task<ReferralProgramResult> LocalMockBackend::GetReferralProgramAsync() {
    return FromResult(ReferralProgramResult{.success = true,
                                            .status = kConfigPending,
                                            .programVersion = 1,
                                            .rewardPolicyVersion = 1,
                                            .referralHeroId = LOCAL_REFERRAL_HERO_ID,
                                            .referrerMinLevel = 10,
                                            .referrerMinAccountAgeDays = 7,
                                            .milestones = PreviewMilestones(),
                                            .errorCode = kConfigPending,
                                            .errorMessage = "Referral QA is unavailable in this build."});
}

Task<ReferralBindResult> LocalMockBackend::BindReferralAsync(ReferralBindRequest request) {
    return Disabled(ReferralBindResult{.requestId = request.requestId});
}

Task<ReferralOverviewResult> LocalMockBackend::GetReferralOverviewAsync(ReferralOverviewRequest) {
    return Disabled(ReferralOverviewResult{.status = "unavailable", .nextOffset = -1, .maxFinalRewardsPerReferrer = 1});
}

Task<ReferralClaimResult> LocalMockBackend::ClaimReferralMilestoneAsync(ReferralClaimRequest request) {
    return Disabled(ReferralClaimResult{.requestId = request.requestId,
                                        .inviteeReference = ToUpper(request.inviteeReference),
                                        .milestoneId = request.milestoneId});
}

}  // namespace qv
