// There is no referral program offline: its milestones are shown as a preview, and everything else is refused.
#include "backend/offline/local_mock_backend.h"
#include "base/strings.h"
#include "core/records/referral_records.h"
#include "referral/rules/referral_rules.h"

namespace qv {
namespace {

// Answers the referral calls without keeping any state. The program query succeeds with the shared
// rules' constants and milestones, while binding, the overview and claims go through one helper
// that stamps the same refusal on them. This code marks the program as pending, both as its status
// and as its error code.
constexpr const char* kConfigPending = "config_pending";

// Sets only the error code and message, so the ids and defaults that the caller filled in reach
// the player's request unchanged. A Result must have both of these fields.
template <class Result>
Task<Result> Disabled(Result result) {
    result.errorCode = "qa_disabled";
    result.errorMessage = "Referral QA is disabled in release builds.";
    return FromResult(std::move(result));
}

}  // namespace

Task<ReferralProgramResult> LocalMockBackend::GetReferralProgramAsync() {
    // Success and an error code stand together here on purpose of display: the milestones can be
    // read, while the status tells that the program is not running.
    return FromResult(ReferralProgramResult{.success = true,
                                            .status = kConfigPending,
                                            .programVersion = ReferralRules::kProgramVersion,
                                            .rewardPolicyVersion = ReferralRules::kRewardPolicyVersion,
                                            .referralHeroId = ReferralRules::kHeroId,
                                            .referrerMinLevel = ReferralRules::kReferrerMinLevel,
                                            .referrerMinAccountAgeDays = ReferralRules::kReferrerMinAccountAgeDays,
                                            .milestones = ReferralRules::Milestones(),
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
    // The invitee reference is echoed in upper case, so "ab12" comes back as "AB12"; the request
    // and milestone ids return as they were sent.
    return Disabled(ReferralClaimResult{.requestId = request.requestId,
                                        .inviteeReference = ToUpper(request.inviteeReference),
                                        .milestoneId = request.milestoneId});
}

}  // namespace qv
