// The limited progress events: a player's status in the expedition or ascension that runs or has just ended, and the
// claim of its milestones. A player's progress in an event is a row of "limited_events" under "player:event"; a claim
// raises the claimed mask and grants its rewards to the profile in the frame's one transaction, and a request id that
// was seen gets its stored answer back, so that a claim sent again pays nothing more.
#include <fmt/format.h>

#include "core/profile/player_profile.h"
#include "core/records/limited_event_records.h"
#include "events/limited_progress_event_schedule.h"
#include "events/rules/limited_progress_event_progress.h"
#include "service/functions/function.h"
#include "service/functions/limited_event_scores.h"
#include "service/functions/trusted_snapshot.h"
#include "service/store/store.h"

namespace qv::service {
namespace {

using LimitedProgressEventRules::Progress;
constexpr const char* kTable = "limited_events";

std::string RowKey(const std::string& playerId, const std::string& eventId) {
    return fmt::format("{}:{}", playerId, eventId);
}

Progress LoadProgress(FunctionCall& call, const std::string& eventId, bool forUpdate) {
    const std::string key = RowKey(call.playerId, eventId);
    const std::optional<std::string> row =
        forUpdate ? call.store.FindRowForUpdate(kTable, key) : call.store.FindRow(kTable, key);
    Progress progress = row ? FromJsonText<Progress>(*row).value_or(Progress{}) : Progress{};
    progress.eventId = eventId;
    return progress;
}

void SaveProgress(FunctionCall& call, const Progress& progress) {
    call.store.SaveRow(kTable, {RowKey(call.playerId, progress.eventId), ToJsonText(progress)});
}

LimitedProgressEventStatus StatusIn(FunctionCall& call, const LimitedProgressEventWindow& window) {
    return LimitedProgressEventRules::StatusOf(LoadProgress(call, window.eventId, false), window, call.now);
}

// As on the device: the event that ended last while something of it is left to claim, else the current or next one.
LimitedProgressEventStatus CurrentStatus(FunctionCall& call) {
    LimitedProgressEventStatus previous = StatusIn(call, LimitedProgressEventSchedule::Previous(call.now));
    return previous.claimableMask != 0 ? previous
                                       : StatusIn(call, LimitedProgressEventSchedule::CurrentOrNext(call.now));
}

LimitedProgressEventClaimResult Refused(LimitedProgressEventClaimResult claim, const char* code, const char* message) {
    claim.success = false;
    claim.errorCode = code;
    claim.errorMessage = message;
    return claim;
}

FunctionAnswer Claim(FunctionCall& call) {
    const Json& parameter = call.parameter;
    const std::string eventId = parameter["eventId"].IsString() ? parameter["eventId"].AsString() : "";
    const int targetMask = parameter["targetMask"].IsNumber() ? parameter["targetMask"].AsInt() : 0;
    LimitedProgressEventClaimResult claim{CurrentStatus(call)};
    claim.requestId = parameter["requestId"].IsString() ? parameter["requestId"].AsString() : "";
    claim.targetMask = targetMask;
    if (!LimitedProgressEventRules::CanClaim(claim, eventId, targetMask))
        return FunctionAnswer::Result(
            ToJson(Refused(claim, "reward_not_claimable", "One or more selected rewards are not claimable")));

    Progress progress = LoadProgress(call, eventId, true);
    progress.claimedMask |= targetMask;
    SaveProgress(call, progress);
    claim.rewards = LimitedProgressEventRules::RewardsOf(claim, targetMask);
    LimitedProgressEventRules::Grant(call.profile, claim.rewards);
    AdvanceRevision(call.profile);
    const LimitedProgressEventStatus after = CurrentStatus(call);
    static_cast<LimitedProgressEventStatus&>(claim) = after;
    claim.claimed = true;
    claim.trustedProfile = std::make_shared<TrustedProfileSnapshot>(TrustedSnapshotOf(call.profile, call.now));
    return FunctionAnswer::Result(ToJson(claim));
}

const FunctionRegistration status{Read("GetLimitedProgressEventStatus", [](FunctionCall& call) {
    return FunctionAnswer::Result(ToJson(CurrentStatus(call)));
})};
const FunctionRegistration claim{Mutation("ClaimLimitedProgressEventRewards", Claim)};

}  // namespace

void CreditLimitedEvents(FunctionCall& call, std::string_view sourceId, int energySpent) {
    const LimitedProgressEventWindow window = LimitedProgressEventSchedule::Active(call.now);
    if (window.kind != LimitedProgressEventKind::Expedition || window.eventId.empty()) return;
    Progress progress = LoadProgress(call, window.eventId, true);
    if (LimitedProgressEventRules::AddExpeditionEnergy(progress, sourceId, energySpent)) SaveProgress(call, progress);
}

void CreditAscensionUpgrade(FunctionCall& call, std::string_view action, int64_t goldSpent, int levelsGained) {
    const LimitedProgressEventWindow window = LimitedProgressEventSchedule::Active(call.now);
    const int points = LimitedProgressEventRules::AscensionPointsFor(action, goldSpent, levelsGained);
    if (window.kind != LimitedProgressEventKind::Ascension || window.eventId.empty() || points < 1) return;
    Progress progress = LoadProgress(call, window.eventId, true);
    LimitedProgressEventRules::AddAscensionPoints(progress, points);
    SaveProgress(call, progress);
}

void CreditEnergyPack(FunctionCall& call, std::string_view productId) {
    const LimitedProgressEventWindow window = LimitedProgressEventSchedule::Active(call.now);
    if (window.kind != LimitedProgressEventKind::Expedition || window.eventId.empty()) return;
    if (LimitedProgressEventRules::PackCapacityFor(productId) == 0) return;
    Progress progress = LoadProgress(call, window.eventId, true);
    if (LimitedProgressEventRules::AddPaidCapacity(progress, productId)) SaveProgress(call, progress);
}

}  // namespace qv::service
