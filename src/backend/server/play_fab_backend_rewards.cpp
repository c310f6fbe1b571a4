// The login reward tracks, the daily missions and their bundle, the battle pass, the star rewards and the comeback
// supply drop.
#include "backend/server/play_fab_backend.h"
#include "backend/server/request_frame.h"
#include "core/records/battle_pass_records.h"
#include "core/records/daily_reward_records.h"
#include "core/records/mission_records.h"
#include "core/records/reward_records.h"
#include "economy/optimistic_claim_coordinator.h"
#include "economy/optimistic_upgrade_coordinator.h"

namespace qv {
namespace {

using request_frame::Failure;
using request_frame::FilledFailure;
using request_frame::kRewardSyncingMessage;

// Used by the state read as well as the claim, so its wording has to fit both.
constexpr const char* kDailyRewardInterrupted = "Daily reward request interrupted";
constexpr const char* kMissionClaimInterrupted = "Mission claim interrupted";
constexpr const char* kBundleInterrupted = "Mission bundle claim interrupted";
// Given both when the account changes before the call and when it changes during it. In the second
// case the server may already have acted, hence the advice to repeat the same request.
constexpr const char* kComebackStale = "The player account changed. Retry the same comeback reward request.";
// In milliseconds, so 15 seconds for each server call in this file.
constexpr int kRewardLimitMs = 15'000;

// Echoes the id and the track, so a caller with claims open on both tracks can tell which one
// failed. The code and message are used as given; the detailed factory of the claim fills them
// first.
DailyRewardClaimResult DailyClaimFailure(const DailyRewardClaimRequest& request, std::string code,
                                         std::string message) {
    auto result = Failure<DailyRewardClaimResult>(std::move(code), std::move(message));
    result.requestId = request.requestId;
    result.track = request.track;
    return result;
}

// Also uses code and message as given, so ClaimMissionReward applies the defaults before it calls
// this.
MissionClaimResult MissionFailure(const MissionClaimRequest& request, std::string code, std::string message) {
    auto result = Failure<MissionClaimResult>(std::move(code), std::move(message));
    result.requestId = request.requestId;
    result.missionId = request.missionId;
    return result;
}

// A bundle claim shares its result type with single missions.
MissionClaimResult BundleFailure(const MissionBundleClaimRequest& request, std::string code, std::string message) {
    auto result = Failure<MissionClaimResult>(std::move(code), std::move(message));
    result.requestId = request.requestId;
    // Marks the failure as one of the bundle; no mission id is set, since the request is for the
    // whole bundle.
    result.bundleClaim = true;
    return result;
}

// Echoes tier and premium along with the id, because one tier can be claimed on either side and
// the number alone would not tell the two apart.
BattlePassClaimResult BattlePassFailure(const BattlePassClaimRequest& request, std::string code, std::string message) {
    auto result = Failure<BattlePassClaimResult>(std::move(code), std::move(message));
    result.requestId = request.requestId;
    result.tierNumber = request.tierNumber;
    result.premium = request.premium;
    return result;
}

// Unlike its neighbours this starts from AnswerTo(request), which ties the answer to the request,
// and then sets only the code and the message.
StarRewardClaimResult StarFailure(const StarRewardClaimRequest& request, std::string code, std::string message) {
    StarRewardClaimResult result = AnswerTo(request);
    result.errorCode = std::move(code);
    result.errorMessage = std::move(message);
    return result;
}

ComebackRewardResult ComebackFailure(const ComebackRewardRequest& request, std::string code, std::string message) {
    auto result = Failure<ComebackRewardResult>(std::move(code), std::move(message));
    result.requestId = request.requestId;
    return result;
}

// The match is exact and case-sensitive: "hard_chapter" passes, "Chapter" does not. A new kind has
// to be added here, or ClaimStarReward refuses it before any call is made.
bool IsStarRewardKind(const std::string& kind) { return kind == "chapter" || kind == "boss" || kind == "hard_chapter"; }

}  // namespace

// Reads the state through RetryBusyAnswers, which is handed an ownership check, a sender and an
// answer for a changed account. As a coroutine it keeps those locals alive in its frame until the
// read is over.
Task<DailyRewardStateResult> PlayFabBackend::GetDailyRewardState() {
    // Must be captured before the first await. Taken later, it could already describe a new
    // account and the check would then compare that account with itself.
    const ResourceOwner owner = CaptureResourceOwner();
    const auto accountChanged = [] {
        return Failure<DailyRewardStateResult>("account_changed",
                                               "Daily reward refresh stopped because the player account changed");
    };
    // Builds a fresh call each time it is run. The flag for the first call is ignored here, so
    // every attempt waits for optimistic upgrades, unlike in the claim below.
    const auto send = [this](bool) {
        return request_frame::CallFunction<DailyRewardStateResult>(
            *this,
            {
                .functionName = "GetDailyRewardState",
                .parameter = Json::Object(),
                .failureFactory = [] { return Failure<DailyRewardStateResult>("retryable", kDailyRewardInterrupted); },
                .timeoutMs = kRewardLimitMs,
                .label = "Daily reward state",
                .generatePlayStreamEvent = false,
                .detailedFailureFactory =
                    [](std::string code, std::string message) {
                        // This factory gets a code and message from outside, so they go through
                        // FilledFailure with the interrupted text as fallback; the plain factory
                        // above has fixed ones.
                        return FilledFailure<DailyRewardStateResult>(std::move(code), std::move(message),
                                                                     kDailyRewardInterrupted);
                    },
                .waitForOptimisticUpgrades = true,
            });
    };
    co_return co_await request_frame::RetryBusyAnswers<DailyRewardStateResult>(
        [this, owner] { return IsCurrent(owner); }, send, accountChanged);
}

// Works like the state read, with a request id that stays the same over every attempt, so a repeat
// is the same claim and not a second one.
Task<DailyRewardClaimResult> PlayFabBackend::ClaimDailyReward(DailyRewardClaimRequest request) {
    // The track is compared as text, so only "7" and "30" pass; "14" or "07" is refused.
    if (request.requestId.empty() || (request.track != "7" && request.track != "30"))
        co_return Failure<DailyRewardClaimResult>("invalid_request", "Invalid daily reward request");
    const ResourceOwner owner = CaptureResourceOwner();
    // Worked out once, before sending, because the answer decides whether the first attempt waits.
    const bool outboxOwned = OptimisticClaimCoordinator::OwnsRequestId(request.requestId);
    const auto accountChanged = [request] {
        return DailyClaimFailure(request, "account_changed",
                                 "Daily reward claim stopped because the player account changed");
    };
    // The request is captured by copy and not moved out, so the lambda can run again with the same
    // contents. Only the first attempt of a claim outside the outbox waits for optimistic
    // upgrades: firstCall true and outboxOwned false gives a wait, while a repeat or an outbox
    // claim goes straight out.
    const auto send = [this, request, outboxOwned](bool firstCall) {
        return request_frame::CallFunction<DailyRewardClaimResult>(
            *this, {
                       .functionName = "ClaimDailyReward",
                       .parameter = ToJson(request),
                       .requestId = request.requestId,
                       .failureFactory =
                           [request] { return DailyClaimFailure(request, "retryable", kDailyRewardInterrupted); },
                       .timeoutMs = kRewardLimitMs,
                       .label = "Daily reward claim",
                       .generatePlayStreamEvent = true,
                       .detailedFailureFactory =
                           [request](std::string code, std::string message) {
                               // FilledFailure knows nothing of the request, so the id and the
                               // track are added by hand, the same two fields that
                               // DailyClaimFailure sets.
                               auto result = FilledFailure<DailyRewardClaimResult>(std::move(code), std::move(message),
                                                                                   kDailyRewardInterrupted);
                               result.requestId = request.requestId;
                               result.track = request.track;
                               return result;
                           },
                       .waitForOptimisticUpgrades = firstCall && !outboxOwned,
                   });
    };
    co_return co_await request_frame::RetryBusyAnswers<DailyRewardClaimResult>(
        [this, owner] { return IsCurrent(owner); }, send, accountChanged);
}

// Waits for optimistic upgrades before reading, while the two mission claims below do not wait.
// With no detailed factory set, this call supplies only the interrupted answer.
Task<MissionStateResult> PlayFabBackend::GetMissionState() {
    return request_frame::CallFunction<MissionStateResult>(
        *this,
        {
            .functionName = "GetMissionState",
            .parameter = Json::Object(),
            .failureFactory = [] { return Failure<MissionStateResult>("retryable", "Mission request interrupted"); },
            .timeoutMs = kRewardLimitMs,
            .label = "Mission state",
            .generatePlayStreamEvent = false,
            .waitForOptimisticUpgrades = true,
        });
}

Task<MissionClaimResult> PlayFabBackend::ClaimMissionReward(MissionClaimRequest request) {
    // Both ids are needed: one names the attempt, the other the mission. The refusal is a plain
    // Failure, so neither is echoed in it.
    if (request.requestId.empty() || request.missionId.empty())
        return FromResult(Failure<MissionClaimResult>("invalid_request", "Invalid mission claim"));
    // Each factory holds its own copy of the request, since the parameter ends when this function
    // returns its task and a failure may come later.
    return request_frame::CallFunction<MissionClaimResult>(
        *this,
        {
            .functionName = "ClaimMissionReward",
            .parameter = ToJson(request),
            .requestId = request.requestId,
            .failureFactory = [request] { return MissionFailure(request, "retryable", kMissionClaimInterrupted); },
            .timeoutMs = kRewardLimitMs,
            .label = "Mission claim",
            .generatePlayStreamEvent = true,
            .detailedFailureFactory =
                [request](std::string code, std::string message) {
                    // Defaults are applied here and not in MissionFailure, because the plain
                    // factory passes a code and text that are already complete.
                    return MissionFailure(request, request_frame::OrRetryable(std::move(code)),
                                          request_frame::Or(std::move(message), kMissionClaimInterrupted));
                },
            .waitForOptimisticUpgrades = false,
        });
}

// The bundle has no mission id to check, so the request id is the only field that can be refused
// locally.
Task<MissionClaimResult> PlayFabBackend::ClaimDailyMissionBundle(MissionBundleClaimRequest request) {
    if (request.requestId.empty())
        return FromResult(Failure<MissionClaimResult>("invalid_request", "Invalid mission bundle claim"));
    return request_frame::CallFunction<MissionClaimResult>(
        *this, {
                   .functionName = "ClaimDailyMissionBundle",
                   .parameter = ToJson(request),
                   .requestId = request.requestId,
                   .failureFactory = [request] { return BundleFailure(request, "retryable", kBundleInterrupted); },
                   .timeoutMs = kRewardLimitMs,
                   .label = "Mission bundle claim",
                   .generatePlayStreamEvent = true,
                   .detailedFailureFactory =
                       [request](std::string code, std::string message) {
                           // Same defaults as for a single mission, but built by BundleFailure so
                           // that the answer keeps its bundle mark.
                           return BundleFailure(request, request_frame::OrRetryable(std::move(code)),
                                                request_frame::Or(std::move(message), kBundleInterrupted));
                       },
                   .waitForOptimisticUpgrades = false,
               });
}

// The schedule version goes along as a parameter of the read, so it has to change together with
// what the server and BattlePassStateResult agree on.
Task<BattlePassStateResult> PlayFabBackend::GetBattlePassState() {
    return request_frame::CallFunction<BattlePassStateResult>(
        *this, {
                   .functionName = "GetBattlePassState",
                   .parameter = Json::Object({{"battlePassScheduleVersion", 3}}),
                   .failureFactory =
                       [] { return Failure<BattlePassStateResult>("retryable", "Battle Pass request interrupted"); },
                   .timeoutMs = kRewardLimitMs,
                   .label = "Battle Pass state",
                   .generatePlayStreamEvent = false,
                   .waitForOptimisticUpgrades = true,
               });
}

Task<BattlePassClaimResult> PlayFabBackend::ClaimBattlePassReward(BattlePassClaimRequest request) {
    // Tiers 1 to 100 pass, both ends included; 0 and 101 are refused without a call. A season with
    // more tiers would need this limit raised.
    if (request.requestId.empty() || request.seasonId.empty() || request.tierNumber < 1 || request.tierNumber > 100)
        return FromResult(Failure<BattlePassClaimResult>("invalid_request", "Invalid Battle Pass claim"));
    // Claims owned by the coordinator skip the wait for optimistic upgrades; claims with any other
    // id wait first.
    return request_frame::CallFunction<BattlePassClaimResult>(
        *this, {
                   .functionName = "ClaimBattlePassReward",
                   .parameter = ToJson(request),
                   .requestId = request.requestId,
                   .failureFactory =
                       [request] { return BattlePassFailure(request, "retryable", "Battle Pass claim interrupted"); },
                   .timeoutMs = kRewardLimitMs,
                   .label = "Battle Pass claim",
                   .generatePlayStreamEvent = true,
                   .waitForOptimisticUpgrades = !OptimisticClaimCoordinator::OwnsRequestId(request.requestId),
               });
}

Task<StarRewardClaimResult> PlayFabBackend::ClaimStarReward(StarRewardClaimRequest request) {
    // A threshold of 1 is the lowest accepted and no upper limit is checked here, so whether the
    // stars were earned is left to the server.
    if (request.requestId.empty() || !IsStarRewardKind(request.kind) || request.threshold < 1)
        return FromResult(Failure<StarRewardClaimResult>("invalid_request", "Invalid star reward claim"));
    // Follows the battle pass claim: the id decides whether the call waits, and the failure
    // factory keeps a copy of the request for its echo.
    return request_frame::CallFunction<StarRewardClaimResult>(
        *this,
        {
            .functionName = "ClaimStarReward",
            .parameter = ToJson(request),
            .requestId = request.requestId,
            .failureFactory = [request] { return StarFailure(request, "retryable", "Star reward claim interrupted"); },
            .timeoutMs = kRewardLimitMs,
            .label = "Star reward claim",
            .generatePlayStreamEvent = true,
            .waitForOptimisticUpgrades = !OptimisticClaimCoordinator::OwnsRequestId(request.requestId),
        });
}

// Reads the state or makes the claim, depending on the action. It does its own waiting before the
// call and compares the account twice, once before sending and once after the answer.
Task<ComebackRewardResult> PlayFabBackend::RequestComebackReward(ComebackRewardRequest request) {
    // Both actions need a request id, even the one that only asks for the state.
    if (request.requestId.empty() || (request.action != "state" && request.action != "claim"))
        co_return Failure<ComebackRewardResult>("invalid_request", "Invalid comeback reward request");
    // Id and generation are both taken before the first await, so the later checks compare against
    // the account that made the request.
    const std::string owner = PlayerId();
    const int64_t generation = AccountGeneration();
    // An id owned by the coordinator skips both waits; otherwise a claim being settled could end
    // up waiting for itself.
    if (!OptimisticClaimCoordinator::OwnsRequestId(request.requestId)) {
        // If settlement does not succeed, nothing is sent, and the answer carries the request id
        // for a later attempt.
        if (!co_await WaitForInstantClaimSettlement("Comeback reward"))
            co_return ComebackFailure(request, "reward_syncing", kRewardSyncingMessage);
        // The outcome of this wait is not read, so the request goes on afterwards either way,
        // provided the account is still the same.
        co_await OptimisticUpgradeCoordinator::WaitForSettlementAsync(15'000);
    }
    // The waits above give the player time to switch accounts. Without this check the request of
    // the earlier account would be sent under the new one.
    if (!IsCurrentAccountOperation(owner, generation))
        co_return ComebackFailure(request, "stale_account", kComebackStale);
    // The frame is told not to wait for upgrades, as that was already done above for every id that
    // needs it.
    ComebackRewardResult result = co_await request_frame::CallFunction<ComebackRewardResult>(
        *this,
        {
            .functionName = "ComebackReward",
            .parameter = ToJson(request),
            .requestId = request.requestId,
            .failureFactory =
                [request] { return ComebackFailure(request, "retryable", "Comeback reward interrupted"); },
            .timeoutMs = kRewardLimitMs,
            .label = "Comeback reward",
            .generatePlayStreamEvent = true,
            .detailedFailureFactory =
                [request](std::string code, std::string message) { return ComebackFailure(request, code, message); },
            .waitForOptimisticUpgrades = false,
        });
    // The account may also change while the call is under way. Even a successful answer is then
    // replaced by the failure, so one account's reward is not shown to another.
    if (!IsCurrentAccountOperation(owner, generation))
        co_return ComebackFailure(request, "stale_account", kComebackStale);
    co_return result;
}

}  // namespace qv
