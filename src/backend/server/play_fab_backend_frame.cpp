// What every request of the server client shares: the busy-code retry, the resend after a cloud-script limit, the
// fences and the wait for instant claims.
#include <algorithm>
#include <array>

#include "app/game_services.h"
#include "backend/server/play_fab_backend.h"
#include "backend/server/request_frame.h"
#include "base/log.h"
#include "base/random.h"
#include "base/strings.h"
#include "campaign/rules/faction_campaign_progression.h"
#include "core/profile/player_profile.h"
#include "core/records/battle_records.h"
#include "core/records/upgrade_records.h"
#include "economy/optimistic_claim_coordinator.h"

namespace qv {
namespace {

constexpr std::array<std::string_view, 3> kSettledScriptCodes = {
    "CloudScriptAPIRequestCountExceeded", "CloudScriptAPIRequestError", "CloudScriptExecutionTimeLimitExceeded"};
constexpr int kInstantClaimSettlementMs = 15'000;
constexpr int kSettledBackoffLowestMs = 15'000;
constexpr int kSettledBackoffHighestMs = 20'000;

// Exact, case-sensitive comparison; a code that merely contains one of the entries does not match.
bool IsOneOf(std::string_view code, const std::array<std::string_view, 3>& codes) {
    return std::ranges::find(codes, code) != codes.end();
}

}  // namespace

bool PlayFabBackend::IsSettledCloudScriptRetryCode(std::string_view code) { return IsOneOf(code, kSettledScriptCodes); }

// The success flag is checked first, so a code left on a successful result does not cause a
// resend.
bool PlayFabBackend::IsSettledCloudScriptRetry(const TrustedUpgradeResult& result) {
    return !result.success && IsSettledCloudScriptRetryCode(result.errorCode);
}

// The + 1 counts on an upper bound that is itself left out, so the waits run from 15000 to 20000
// ms.
int PlayFabBackend::SettledCloudScriptBackoffMs() {
    return Random::Range(kSettledBackoffLowestMs, kSettledBackoffHighestMs + 1);
}

// True only while the account, the services object, its backend and its current player are all
// those the request began with. The order matters: the services are tested for null before they
// are dereferenced, and so is the player.
bool PlayFabBackend::IsCurrentPlayerResourceRetryContext(const Ref<GameServices>& ownerServices,
                                                         const std::string& ownerPlayerId,
                                                         int64_t accountGeneration) const {
    if (!IsCurrentAccountOperation(ownerPlayerId, accountGeneration)) return false;
    if (!ownerServices || ownerServices.Get() != GameServices::Instance()) return false;
    if (ownerServices->Backend().get() != this) return false;
    const auto& player = ownerServices->CurrentPlayer();
    return player && player->playerId == ownerPlayerId;
}

// Taken before a request waits and handed to IsCurrent afterwards; the two together tell whether
// an answer still belongs to the player who asked.
PlayFabBackend::ResourceOwner PlayFabBackend::CaptureResourceOwner() const {
    return {Ref<GameServices>(GameServices::Instance()), PlayerId(), AccountGeneration()};
}

bool PlayFabBackend::IsCurrent(const ResourceOwner& owner) const {
    return IsCurrentPlayerResourceRetryContext(owner.services, owner.playerId, owner.generation);
}

// Returns true at once if no claim is pending. False means either that the time ran out or that
// the account changed meanwhile, and only the first is logged.
Task<bool> PlayFabBackend::WaitForInstantClaimSettlement(std::string operation) {
    if (!OptimisticClaimCoordinator::HasPendingClaims()) co_return true;
    // Read before the wait; read afterwards, they would describe the new account and the
    // comparison would prove nothing.
    const std::string owner = PlayerId();
    const int64_t generation = AccountGeneration();
    const bool settled = co_await OptimisticClaimCoordinator::WaitForSettlementAsync(kInstantClaimSettlementMs);
    const bool current = IsCurrentAccountOperation(owner, generation);
    if (current && !settled) Log::Warning("[PlayFab] {} is waiting for an instant reward to settle.", operation);
    co_return current&& settled;
}

}  // namespace qv

namespace qv::request_frame {

// Turns the two callbacks into one task. A service error arrives as an outcome of kind
// ServiceFailed and not as an exception, so callers have to look at the kind.
Task<DirectCloudOutcome> CallCloudScript(std::string functionName, Json parameter, bool generatePlayStreamEvent) {
    const CompletionSource<DirectCloudOutcome> done;
    ServiceClient::Get().Call(
        ServiceOperation::ExecuteCloudScript,
        CloudScriptRequest(functionName, std::move(parameter), generatePlayStreamEvent),
        [done](const Json& response) {
            done.TrySetResult({.kind = DirectCloudOutcome::Kind::Answered, .answer = {response}});
        },
        [done](const ServiceError& error) {
            done.TrySetResult({.kind = DirectCloudOutcome::Kind::ServiceFailed, .error = error});
        });
    return done.GetTask();
}

Task<DirectCloudOutcome> CallCloudScriptWithin(std::string functionName, Json parameter, bool generatePlayStreamEvent,
                                               int timeoutMs) {
    const Task<DirectCloudOutcome> answer =
        CallCloudScript(std::move(functionName), std::move(parameter), generatePlayStreamEvent);
    // Running out of time gives a default outcome and does not cancel the call. The script may
    // still run on the server, so a timeout does not prove that nothing happened there.
    if (!co_await CompletesWithin(answer, timeoutMs)) co_return DirectCloudOutcome{};
    co_return answer.Result();
}

}  // namespace qv::request_frame

namespace qv::request_frame {

// Only the part before the first hyphen decides: "12-3" is tested as chapter 12, and what follows
// is not checked. An id without a hyphen, or with text in place of the number, gives false.
bool IsFactionCampaignStageId(std::string_view stageId) {
    const size_t hyphen = stageId.find('-');
    if (hyphen == std::string_view::npos) return false;
    const std::optional<int> chapter = ParseInt(stageId.substr(0, hyphen));
    return chapter && FactionCampaignProgression::IsFactionChapter(*chapter);
}

// Adds the same set of order fields to whichever event is named, so the events can be compared.
// The error code is sent even when it is empty.
void TrackFactionOrders(std::string_view eventName, EventBody body, const FactionOrderResult& result,
                        std::string_view errorCode) {
    body.Merge({{"orders_spent", result.factionOrdersSpent},
                {"tokens_earned", result.factionTokensEarned},
                {"token_item", result.factionTokenItemTypeName},
                {"wins_toward_next", result.factionWinsTowardNext},
                {"wins_required", result.factionWinsRequired},
                {"first_victory_bonus", result.factionFirstVictoryTokenAwarded},
                {"weekly_stage_10_bonus", result.factionWeeklyStage10TokenAwarded},
                {"error_code", errorCode}});
    AnalyticsTracker::Track(eventName, std::move(body));
}

}  // namespace qv::request_frame
