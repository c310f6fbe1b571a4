// GetMissionState, ClaimMissionReward and ClaimDailyMissionBundle: the missions that the service counted from what it
// settled (see mission_progress.h), the day they belong to, and their claims by the rules the offline game uses. Every
// answer echoes its request's id, mission and kind, refusals too, so that the game can match it to its claim.
#include <cmath>

#include "core/profile/player_profile.h"
#include "core/records/mission_records.h"
#include "economy/rules/player_level_data.h"
#include "economy/rules/player_level_rules.h"
#include "progression/rules/mission_rules.h"
#include "service/functions/claim_replay.h"
#include "service/functions/function.h"
#include "service/functions/mission_progress.h"
#include "service/functions/trusted_snapshot.h"

namespace qv::service {
namespace {

constexpr int kSigilWeeklyLimit = 3;

// The day's reset, when the day turned since the player was last seen.
void EnterDay(FunctionCall& call) {
    // The revision rises only when the reset did something, so repeated calls on one day leave it
    // alone. Claims call this before they look for obstacles, so that they are judged on today's
    // progress.
    if (MissionRules::ResetDailyMissionsForDay(call.profile, ServiceMissionCatalogue(), call.now.DayKey()))
        AdvanceRevision(call.profile);
}

// Fills the part that a state answer and a granted claim have in common. A claim must call it
// after its grants and AdvanceRevision, because the claimed flags, the bundle state and the
// snapshot are all read from the profile as it stands now.
void FillState(MissionStateResult& state, const FunctionCall& call) {
    const PlayerProfile& profile = call.profile;
    state.success = true;
    state.currentUtcDate = call.now.DayKey();
    state.serverUtcMs = call.now.UnixMilliseconds();
    // Makes the list present even if the catalogue holds no missions, and gives push_back a list
    // to add to.
    state.missions.emplace();
    for (const MissionData* mission : ServiceMissionCatalogue().All()) {
        state.missions->push_back({.missionId = mission->missionId,
                                   .progress = profile.GetMissionProgress(mission->missionId),
                                   .claimed = profile.IsMissionClaimed(mission->missionId)});
    }
    state.bundleClaimed = MissionRules::IsBundleClaimedOn(profile, state.currentUtcDate);
    // An empty obstacle means the bundle can be claimed. ClaimDailyMissionBundle asks the same
    // rule, so the flag shown and the claim's verdict agree for the same profile and day.
    state.bundleCanClaim =
        MissionRules::BundleObstacle(profile, ServiceMissionCatalogue(), state.currentUtcDate).empty();
    state.orrerySigilWeeklyLimit = kSigilWeeklyLimit;
    state.trustedProfile = std::make_shared<TrustedProfileSnapshot>(TrustedSnapshotOf(profile, call.now));
}

FunctionAnswer GetMissionState(FunctionCall& call) {
    EnterDay(call);
    MissionStateResult state;
    FillState(state, call);
    return FunctionAnswer::Result(ToJson(state));
}

MissionClaimResult Envelope(std::string requestId, std::string missionId, bool bundle) {
    MissionClaimResult result;
    result.requestId = std::move(requestId);
    result.missionId = std::move(missionId);
    result.bundleClaim = bundle;
    return result;
}

// Refusals do not go through Granted, so they are not kept for replay. The same request id can be
// sent again once the obstacle is gone and is then judged afresh.
FunctionAnswer Refused(MissionClaimResult envelope, std::string code, std::string message) {
    envelope.errorCode = std::move(code);
    envelope.errorMessage = std::move(message);
    return FunctionAnswer::Result(ToJson(envelope));
}

// The three currencies get a fixed name and one flag, and `key` is ignored: Gold with an empty key
// becomes "Gold" with isGold set. Any other type keeps `key` and has all three flags false.
ServerLootDrop DropOf(MissionRewardType type, int amount, const std::string& key) {
    return {.key = type == MissionRewardType::Gold     ? "Gold"
                   : type == MissionRewardType::Gem    ? "Gems"
                   : type == MissionRewardType::Energy ? "Energy"
                                                       : key,
            .amount = amount,
            .isGold = type == MissionRewardType::Gold,
            .isGems = type == MissionRewardType::Gem,
            .isEnergy = type == MissionRewardType::Energy};
}

// What claiming the mission adds to the account's level: a fixed amount for an achievement, a share of the current
// level's need for a daily.
int64_t ClaimXpOf(const MissionData& mission, const PlayerProfile& profile, const PlayerLevelData& levels) {
    if (mission.type == MissionType::Achievement) return MissionRules::kAchievementClaimXp;
    const std::optional<int64_t> need = PlayerLevelRules::XpNeeded(levels, profile);
    // Without a need there is nothing to take a share of; the 0 makes GrantClaimXp stop before it
    // grants.
    if (!need) return 0;
    // Rounded up and never below 1. If the fraction were 0.1, a need of 1005 would give 100.5 and
    // so 101, and a need of 3 would give 1.
    return std::max<int64_t>(1, static_cast<int64_t>(std::ceil(*need * MissionRules::kDailyClaimXpFraction)));
}

// Without an active level table the claim still succeeds, only without experience.
void GrantClaimXp(MissionClaimResult& result, FunctionCall& call, const MissionData& mission) {
    const PlayerLevelData* levels = PlayerLevelDatabase::GetActive();
    if (!levels) return;
    // Worked out before GainXp, so a daily's share is taken from the level the player had when
    // claiming, even if the gain then raises it.
    result.claimXp = ClaimXpOf(mission, call.profile, *levels);
    if (result.claimXp <= 0) return;
    const PlayerLevelUpSummary summary = PlayerLevelRules::GainXp(call.profile, *levels, result.claimXp, call.now);
    result.levelReward = PlayerLevelRules::ServerSummary(summary, call.profile, "mission");
}

// Keeps the same JSON that it returns, so a repeat of the request gets an identical answer. The
// answer is stored before it is moved into the result.
FunctionAnswer Granted(FunctionCall& call, const MissionClaimResult& result) {
    Json answer = ToJson(result);
    KeepGrantedClaim(call, answer);
    return FunctionAnswer::Result(std::move(answer));
}

FunctionAnswer ClaimMissionReward(FunctionCall& call) {
    // The replay comes before every check. A claim granted just before midnight and sent again
    // after it gets its stored answer, where the checks below would refuse it as expired.
    if (std::optional<Json> replay = ReplayedClaim(call)) return FunctionAnswer::Result(std::move(*replay));
    const MissionClaimRequest request = FromJson<MissionClaimRequest>(call.parameter).value_or(MissionClaimRequest{});
    MissionClaimResult result = Envelope(request.requestId, request.missionId, false);
    if (request.requestId.empty() || request.missionId.empty())
        return Refused(result, "invalid_request", "Invalid mission claim");
    const MissionData* mission = ServiceMissionCatalogue().GetById(request.missionId);
    if (!mission) return Refused(result, "invalid_mission", "This mission does not exist");
    EnterDay(call);
    // Only dailies are tied to a day; an achievement's claimDay is not looked at. A daily finished
    // yesterday cannot be claimed today, since EnterDay has already moved the profile to the new
    // day.
    if (mission->type == MissionType::Daily && request.claimDay != call.now.DayKey())
        return Refused(result, "claim_day_expired", "That day's missions are over");
    // The obstacle's text is itself the error code sent to the game.
    if (const std::string obstacle = MissionRules::ClaimObstacle(call.profile, *mission); !obstacle.empty())
        return Refused(result, obstacle, "This mission cannot be claimed");

    // All refusals lie above this line. From here the order matters: the reward and the experience
    // go in, the revision rises, and only then does FillState copy the result.
    MissionRules::GrantMission(call.profile, *mission);
    GrantClaimXp(result, call, *mission);
    AdvanceRevision(call.profile);
    FillState(result, call);
    result.rewardType = ToString(mission->rewardType);
    result.rewardKey = mission->rewardItemKey;
    result.rewardAmount = mission->rewardAmount;
    // Lists the mission's own reward and its bonus. The experience is reported apart, in claimXp
    // and levelReward.
    result.rewards = {DropOf(mission->rewardType, mission->rewardAmount, mission->rewardItemKey)};
    if (mission->HasBonusReward())
        result.rewards.push_back(
            DropOf(mission->bonusRewardType, mission->bonusRewardAmount, mission->bonusRewardItemKey));
    return Granted(call, result);
}

// Follows the order of ClaimMissionReward: replay, request check, day, obstacle, grant. There is
// no mission to look up, the day is checked for every claim, and no claim experience is granted.
FunctionAnswer ClaimDailyMissionBundle(FunctionCall& call) {
    if (std::optional<Json> replay = ReplayedClaim(call)) return FunctionAnswer::Result(std::move(*replay));
    const MissionBundleClaimRequest request =
        FromJson<MissionBundleClaimRequest>(call.parameter).value_or(MissionBundleClaimRequest{});
    MissionClaimResult result = Envelope(request.requestId, "", true);
    if (request.requestId.empty()) return Refused(result, "invalid_request", "Invalid mission bundle claim");
    EnterDay(call);
    if (request.claimDay != call.now.DayKey())
        return Refused(result, "claim_day_expired", "That day's missions are over");
    const std::string obstacle =
        MissionRules::BundleObstacle(call.profile, ServiceMissionCatalogue(), call.now.DayKey());
    if (!obstacle.empty()) return Refused(result, obstacle, "The daily bundle cannot be claimed");

    MissionRules::GrantBundle(call.profile, call.now);
    AdvanceRevision(call.profile);
    FillState(result, call);
    // Built from the rule constants, not from anything GrantBundle returns, so a change to what
    // the bundle pays must be made here too. Gold and gems need no key, because DropOf names them
    // by type.
    result.rewards = {DropOf(MissionRewardType::Gold, MissionRules::kBundleGold, ""),
                      DropOf(MissionRewardType::Gem, MissionRules::kBundleGems, ""),
                      DropOf(MissionRewardType::Item, MissionRules::kBundleMythril, "UpgradeMythrilShard"),
                      DropOf(MissionRewardType::Item, MissionRules::kBundleSteel, "UpgradeSteelIngot")};
    return Granted(call, result);
}

// A read of the profile and the time: it runs beside the writer unless the day turned.
const FunctionRegistration state{Query("GetMissionState", GetMissionState)};
// Their request ids are their own (see claim_replay.h).
const FunctionRegistration claim{Read("ClaimMissionReward", ClaimMissionReward)};
const FunctionRegistration bundle{Read("ClaimDailyMissionBundle", ClaimDailyMissionBundle)};

}  // namespace
}  // namespace qv::service
