// GetBattlePassState and ClaimBattlePassReward: the pass as the service keeps it (experience, claimed tiers, premium
// ownership and the day's experience under its cap, in the shared table "battle_pass_days"), and the claim of one
// tier's reward by the rules the offline game uses. A claim's answer echoes the request's season, tier and track,
// refusals too.
#include "service/functions/battle_pass.h"
#include "base/date_time.h"

#include "base/data_assets.h"
#include "core/profile/player_profile.h"
#include "core/records/battle_pass_records.h"
#include "progression/rules/battle_pass_rules.h"
#include "service/functions/claim_replay.h"
#include "service/functions/function.h"
#include "service/functions/trusted_snapshot.h"
#include "service/store/store.h"

namespace qv::service {
namespace {

constexpr const char* kDaysTable = "battle_pass_days";

// One player's row in the days table, kept as JSON: the day key and the experience credited on
// that day. It holds no season, so a season that turns midday does not give back experience
// already used.
struct DayUse {
    std::string day;
    int used = 0;
    QV_RECORD(day, used)
};

// The day's use, which is the latest day's: a clock behind the day stored counts on that day.
DayUse TodaysUse(FunctionCall& call) {
    // A missing row, or one that cannot be parsed, counts as nothing used today. Nothing is
    // written here; the new day reaches the store when CreditBattlePassWin saves a credit.
    const std::optional<std::string> row = call.store.FindRow(kDaysTable, call.playerId);
    const std::optional<DayUse> use = row ? FromJsonText<DayUse>(*row) : std::nullopt;
    if (!use || IsLaterDay(call.now.DayKey(), use->day)) return {call.now.DayKey(), 0};
    return *use;
}

int UsedToday(FunctionCall& call) { return TodaysUse(call).used; }

// The end is exclusive: at exactly seasonEndUtc the season is over. An end that does not parse
// means no end at all, and a season without tiers is not running.
bool IsRunning(const BattlePassData& season, DateTime now) {
    const std::optional<DateTime> end = DateTime::Parse(season.seasonEndUtc);
    return !season.tiers.empty() && (!end || now < *end);
}

// The profile's pass belongs to the running season; true when it had to start over.
bool EnterSeason(PlayerProfile& profile, const BattlePassData& season) {
    if (!profile.ResetBattlePassIfNewSeason(season.seasonId)) return false;
    // Advances the revision just when the reset changed the profile, so a plain read within the
    // same season leaves it alone.
    AdvanceRevision(profile);
    return true;
}

// Shared by the state query and the claim, whose larger result takes the same fields. Call it
// after EnterSeason and after any change to the profile, because it copies experience, claimed
// tiers and the snapshot as they stand at that moment.
void FillState(BattlePassStateResult& state, FunctionCall& call, const BattlePassData& season) {
    const PlayerProfile& profile = call.profile;
    state.success = true;
    state.seasonId = season.seasonId;
    state.seasonEndUtc = season.seasonEndUtc;
    state.active = IsRunning(season, call.now);
    state.xp = profile.battlePassXp;
    state.xpMax = season.MaxXp();
    state.dailyXpCap = BattlePassRules::kDailyXpCap;
    // Clamped so that a stored use above the cap, as after the cap is lowered, is shown as a full
    // day.
    state.dailyXpUsed = std::min(UsedToday(call), BattlePassRules::kDailyXpCap);
    state.premiumOwned = profile.battlePassPremium;
    state.claimedFreeTiers = profile.claimedFreeTiers;
    state.claimedPremiumTiers = profile.claimedPremiumTiers;
    state.trustedProfile = std::make_shared<TrustedProfileSnapshot>(TrustedSnapshotOf(profile, call.now));
}

FunctionAnswer Unavailable(const Json& parameter) {
    return FunctionAnswer::Result(RefusalRecord(parameter, "state_unavailable", "Battle Pass is not running"));
}

// A season past its end is still answered, with active false; the refusal is for having no season
// at all.
FunctionAnswer GetBattlePassState(FunctionCall& call) {
    const BattlePassData* season = ServiceBattlePassSeason();
    if (!season) return Unavailable(call.parameter);
    EnterSeason(call.profile, *season);
    BattlePassStateResult state;
    FillState(state, call, *season);
    return FunctionAnswer::Result(ToJson(state));
}

FunctionAnswer Refused(const BattlePassClaimRequest& request, std::string code, std::string message) {
    BattlePassClaimResult result;
    result.requestId = request.requestId;
    result.seasonId = request.seasonId;
    result.tierNumber = request.tierNumber;
    result.premium = request.premium;
    result.errorCode = std::move(code);
    result.errorMessage = std::move(message);
    return FunctionAnswer::Result(ToJson(result));
}

// Currencies get a fixed key and a flag, other rewards their item key. A Gold reward of 500
// becomes key "Gold", amount 500 and isGold true, whatever its rewardItemKey says.
ServerLootDrop DropOf(const BattlePassReward& reward) {
    return {.key = reward.rewardType == BattlePassRewardType::Gold  ? "Gold"
                   : reward.rewardType == BattlePassRewardType::Gem ? "Gems"
                                                                    : reward.rewardItemKey,
            .amount = reward.rewardAmount,
            .isGold = reward.rewardType == BattlePassRewardType::Gold,
            .isGems = reward.rewardType == BattlePassRewardType::Gem};
}

FunctionAnswer ClaimBattlePassReward(FunctionCall& call) {
    // Comes before every check, so a repeated request gets its kept answer even after the season
    // has ended or now that the tier counts as claimed.
    if (std::optional<Json> replay = ReplayedClaim(call)) return FunctionAnswer::Result(std::move(*replay));
    const BattlePassClaimRequest request =
        FromJson<BattlePassClaimRequest>(call.parameter).value_or(BattlePassClaimRequest{});
    // A parameter that does not parse has become an empty request and is refused here too. The
    // bounds are a first filter; TierByNumber below decides whether the season has that tier.
    if (request.requestId.empty() || request.seasonId.empty() || request.tierNumber < 1 || request.tierNumber > 100)
        return Refused(request, "invalid_request", "Invalid Battle Pass claim");
    const BattlePassData* season = ServiceBattlePassSeason();
    // Checked before EnterSeason, so a claim naming another season is refused without resetting
    // the profile's pass.
    if (!season || season->seasonId != request.seasonId || !IsRunning(*season, call.now))
        return Refused(request, "season_ended", "This Battle Pass season has ended");
    EnterSeason(call.profile, *season);
    const BattlePassTier* tier = season->TierByNumber(request.tierNumber);
    if (!tier) return Refused(request, "invalid_request", "Invalid Battle Pass claim");
    // Needs EnterSeason first: otherwise tiers claimed and experience earned in an earlier season
    // would be judged against this one.
    const std::string obstacle = BattlePassRules::ClaimObstacle(call.profile, *tier, request.premium);
    // Answered like an unknown tier, while the other obstacles go out under their own code and
    // message. The dereference of RewardOf further down relies on a track without a reward being
    // turned away here.
    if (obstacle == "reward_unavailable") return Refused(request, "invalid_request", "Invalid Battle Pass claim");
    if (!obstacle.empty()) return Refused(request, obstacle, BattlePassRules::MessageOf(obstacle));

    BattlePassRules::Claim(call.profile, *tier, request.premium, false);
    // Claim, then revision, then FillState: the answer must show the tier as claimed and carry a
    // snapshot of the profile after the grant.
    AdvanceRevision(call.profile);
    const BattlePassReward& reward = *tier->RewardOf(request.premium);
    BattlePassClaimResult result;
    FillState(result, call, *season);
    result.requestId = request.requestId;
    result.tierNumber = tier->tierNumber;
    result.premium = request.premium;
    result.rewardType = ToString(reward.rewardType);
    result.rewardKey = reward.rewardItemKey;
    result.rewardAmount = reward.rewardAmount;
    result.rewards = {DropOf(reward)};
    Json answer = ToJson(result);
    // Kept once the answer is complete, since a repeat returns it as it is. Refusals return
    // earlier and are not kept, so the same request can be judged afresh later.
    KeepGrantedClaim(call, answer);
    return FunctionAnswer::Result(std::move(answer));
}

// A read of the profile and the time: it runs beside the writer unless the season turned.
const FunctionRegistration state{Query("GetBattlePassState", GetBattlePassState)};
// Its request id is its own (see claim_replay.h).
const FunctionRegistration claim{Read("ClaimBattlePassReward", ClaimBattlePassReward)};

}  // namespace

const BattlePassData* ServiceBattlePassSeason() {
    // Loaded on the first call and held for the life of the process, so later calls return the
    // same pointer. With several seasons in the folder, the first one in LoadAll's order is used.
    static const std::vector<const BattlePassData*> seasons = DataAssets::LoadAll<BattlePassData>("BattlePass");
    return seasons.empty() ? nullptr : seasons.front();
}

void CreditBattlePassWin(FunctionCall& call) {
    const BattlePassData* season = ServiceBattlePassSeason();
    if (!season || !IsRunning(*season, call.now)) return;
    // Must precede the credit calculation, which reads battlePassXp: a total left from an earlier
    // season would count against this season's ceiling.
    EnterSeason(call.profile, *season);
    DayUse use = TodaysUse(call);
    // Suppose a win is worth 50, the day has 30 left and the season's ceiling is far off: the
    // credit is 30, and both the pass and the day's use grow by 30.
    const int credit = BattlePassRules::CreditableXp(season->xpPerBattleWin, call.profile.battlePassXp, season->MaxXp(),
                                                     BattlePassRules::kDailyXpCap, use.used);
    // At the daily cap or the season's ceiling there is nothing to add, and the stored row stays
    // untouched.
    if (credit <= 0) return;
    call.profile.battlePassXp += credit;
    use.used += credit;
    // The row keeps the day that TodaysUse chose. If the clock has fallen behind the stored day,
    // the credit is added to that later day and cannot open a fresh allowance.
    call.store.SaveRow(kDaysTable, {call.playerId, ToJsonText(use)});
}

}  // namespace qv::service
