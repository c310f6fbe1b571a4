// ComebackReward: the comeback supply drop, one for each account. "state" arms it for a player who comes back after
// a long absence (ready some hours later) and tells how far it is; "claim" collects it once. The service keeps each
// player's drop in the shared table "comeback_drops": when it last saw them, when the drop is ready, whether it was
// collected.
#include <cmath>

#include "base/record.h"
#include "core/profile/player_profile.h"
#include "core/records/daily_reward_records.h"
#include "progression/rules/comeback_supply_drop.h"
#include "service/functions/claim_replay.h"
#include "service/functions/function.h"
#include "service/functions/mission_progress.h"
#include "service/functions/trusted_snapshot.h"
#include "service/store/store.h"

namespace qv::service {
namespace {

constexpr const char* kTable = "comeback_drops";

struct DropRow {
    std::string lastSeenUtc;
    std::string readyUtc;  // empty while not armed
    bool claimed = false;
    QV_RECORD(lastSeenUtc, readyUtc, claimed)
};

DropRow Load(FunctionCall& call) {
    const std::optional<std::string> row = call.store.FindRowForUpdate(kTable, call.playerId);
    return row ? FromJsonText<DropRow>(*row).value_or(DropRow{}) : DropRow{};
}

void Save(FunctionCall& call, const DropRow& row) { call.store.SaveRow(kTable, {call.playerId, ToJsonText(row)}); }

// A player seen again after the absence is armed; everyone is seen now.
void See(DropRow& row, DateTime now) {
    const std::optional<DateTime> seen = DateTime::Parse(row.lastSeenUtc);
    if (!row.claimed && row.readyUtc.empty() && seen &&
        now - *seen >= TimeSpan::FromHours(ComebackSupplyDrop::kAbsenceHours)) {
        row.readyUtc = (now + TimeSpan::FromSeconds(ComebackSupplyDrop::kReadyDelaySeconds)).ToIso();
    }
    row.lastSeenUtc = now.ToIso();
}

int RemainingSeconds(const DropRow& row, DateTime now) {
    const std::optional<DateTime> ready = DateTime::Parse(row.readyUtc);
    return ready && now < *ready ? static_cast<int>(std::ceil((*ready - now).TotalSeconds())) : 0;
}

ComebackRewardResult StateOf(const DropRow& row, const ComebackRewardRequest& request, DateTime now) {
    ComebackRewardResult result{.success = true, .claimed = row.claimed, .requestId = request.requestId};
    result.armed = !row.claimed && !row.readyUtc.empty();
    if (!result.armed) return result;
    result.remainingSeconds = RemainingSeconds(row, now);
    result.ready = result.remainingSeconds == 0;
    result.rewardPreviewVersion = ComebackSupplyDrop::kPreviewVersion;
    result.rewardPolicyId = ComebackSupplyDrop::kPolicyId;
    result.rewardPreviewDrops = ComebackSupplyDrop::Drops();
    return result;
}

FunctionAnswer Refused(ComebackRewardResult result, std::string code, std::string message) {
    result.success = false;
    result.errorCode = std::move(code);
    result.errorMessage = std::move(message);
    return FunctionAnswer::Result(ToJson(result));
}

FunctionAnswer Claim(FunctionCall& call, DropRow& row, const ComebackRewardRequest& request) {
    const ComebackRewardResult state = StateOf(row, request, call.now);
    if (row.claimed) return Refused(state, "already_claimed", "The supply drop was already collected");
    if (!state.armed) return Refused(state, "not_armed", "No supply drop is on its way");
    if (!state.ready) return Refused(state, "not_ready", "The supply drop has not arrived yet");

    const std::vector<ServerLootDrop> drops = ComebackSupplyDrop::Drops();
    ComebackSupplyDrop::Grant(call.profile, drops);
    for (const ServerLootDrop& drop : drops) {
        if (drop.isGold) RecordMissionProgress(call, MissionEvent::GoldGained, drop.amount);
    }
    row.claimed = true;
    Save(call, row);
    AdvanceRevision(call.profile);
    ComebackRewardResult result{.success = true, .claimed = true, .requestId = request.requestId, .drops = drops};
    result.rewardPreviewVersion = ComebackSupplyDrop::kPreviewVersion;
    result.rewardPolicyId = ComebackSupplyDrop::kPolicyId;
    // The answer names what it granted as the preview promised it, and the first drop as its summary.
    result.rewardPreviewDrops = drops;
    const ServerLootDrop& first = drops.front();
    result.rewardType = first.isGold ? "Gold" : first.isGems ? "Gems" : "Item";
    result.rewardKey = first.key;
    result.rewardAmount = first.amount;
    result.trustedProfile = std::make_shared<TrustedProfileSnapshot>(TrustedSnapshotOf(call.profile, call.now));
    Json answer = ToJson(result);
    KeepGrantedClaim(call, answer);
    return FunctionAnswer::Result(std::move(answer));
}

FunctionAnswer ComebackReward(FunctionCall& call) {
    const ComebackRewardRequest request =
        FromJson<ComebackRewardRequest>(call.parameter).value_or(ComebackRewardRequest{});
    if (!ComebackSupplyDrop::IsValidRequestId(request.requestId) ||
        (request.action != "state" && request.action != "claim")) {
        return FunctionAnswer::Result(
            RefusalRecord(call.parameter, "invalid_request", "Invalid comeback reward request"));
    }
    if (request.action == "claim") {
        if (std::optional<Json> replay = ReplayedClaim(call)) return FunctionAnswer::Result(std::move(*replay));
    }
    DropRow row = Load(call);
    if (request.action == "claim") return Claim(call, row, request);
    See(row, call.now);
    Save(call, row);
    return FunctionAnswer::Result(ToJson(StateOf(row, request, call.now)));
}

// A claim's request id is its own (see claim_replay.h); a state read needs none kept.
const FunctionRegistration registration{Read("ComebackReward", ComebackReward)};

}  // namespace
}  // namespace qv::service
