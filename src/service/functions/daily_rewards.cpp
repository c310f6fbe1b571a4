// GetDailyRewardState and ClaimDailyReward: the 7-day and 30-day login tracks, moved by the service one day on each UTC
// date the player asks, by the rules the offline game uses. A new account waits a day for its first reward. A claim's
// answer echoes its request's id, track and day, refusals too.
#include "base/data_assets.h"
#include "core/profile/player_profile.h"
#include "core/records/daily_reward_records.h"
#include "progression/rules/daily_login_rules.h"
#include "service/functions/claim_replay.h"
#include "service/functions/function.h"
#include "service/functions/mission_progress.h"
#include "service/functions/trusted_snapshot.h"
#include "service/store/store.h"

namespace qv::service {
namespace {

// The data loads on the first call and the pointer is kept from then on. It may be null, which
// ClaimDailyReward answers as a day without a reward.
const DailyRewardData* Content() {
    static const DailyRewardData* data = DataAssets::Load<DailyRewardData>("DailyReward/DailyRewardData");
    return data;
}

// An account that the store does not find has no creation time to count from, so it waits 0
// seconds and both tracks are open to it.
int FirstDayWait(FunctionCall& call) {
    const std::optional<AccountRecord> account = call.store.FindAccount(call.playerId);
    if (!account) return 0;
    return DailyLoginRules::FirstDaySecondsRemaining(DateTime::FromUnixMilliseconds(account->createdMs), call.now);
}

// Moves both tracks into today, or holds them at day 0 while the first day waits. Answers the seconds still to wait.
int EnterDay(FunctionCall& call) {
    const int wait = FirstDayWait(call);
    // A Track writes through to the profile it was made from, so the loop below changes
    // `call.profile` itself and the old state has to be copied first.
    const PlayerProfile before = call.profile;
    for (const bool shortTrack : {true, false}) {
        const DailyLoginRules::Track track = DailyLoginRules::TrackOf(call.profile, shortTrack);
        if (wait > 0) {
            DailyLoginRules::RepairSuppressed(track);
        } else {
            DailyLoginRules::Advance(track, call.now.DayKey());
        }
    }
    // Comparing the whole profile as text catches a change in either track without knowing which
    // fields the rules touched. When nothing moved the revision must stay put: raising it would
    // itself change the profile, and each state query would then have to run again under the lock.
    if (ToJsonText(before) != ToJsonText(call.profile)) AdvanceRevision(call.profile);
    return wait;
}

// Shared by the query and a granted claim, whose result record extends the state. It sets
// `success`, so a refusal must not pass through it. `wait` is the value that EnterDay answered:
// above 0 it closes both claims, whatever the tracks say.
void FillState(DailyRewardStateResult& state, const FunctionCall& call, int wait) {
    const PlayerProfile& profile = call.profile;
    state.success = true;
    state.day7 = profile.daily7DayCurrentDay;
    state.lastClaimed7 = profile.daily7DayLastClaimedDay;
    state.lastLogin7 = profile.daily7DayLastLoginUtc;
    state.canClaim7 = wait == 0 && DailyLoginRules::CanClaim(profile, true);
    state.day30 = profile.daily30DayCurrentDay;
    state.lastClaimed30 = profile.daily30DayLastClaimedDay;
    state.lastLogin30 = profile.daily30DayLastLoginUtc;
    state.canClaim30 = wait == 0 && DailyLoginRules::CanClaim(profile, false);
    state.firstDaySuppressed = wait > 0;
    state.firstDaySecondsRemaining = wait;
    // Written only during the wait: with 3600 seconds left it is the call's time plus one hour.
    if (wait > 0) state.firstDayUnlockUtc = (call.now + TimeSpan::FromSeconds(wait)).ToIso();
    state.gemPackRemaining = profile.gemPackRemainingPortions;
    state.gemPackDailyAmount = profile.gemPackDailyAmount;
    state.gemPackRunGranted = profile.gemPackRunGranted;
    state.trustedProfile = std::make_shared<TrustedProfileSnapshot>(TrustedSnapshotOf(profile, call.now));
}

FunctionAnswer GetDailyRewardState(FunctionCall& call) {
    const int wait = EnterDay(call);
    DailyRewardStateResult state;
    FillState(state, call, wait);
    return FunctionAnswer::Result(ToJson(state));
}

// Built without FillState, so a refusal carries neither the tracks nor a profile snapshot.
FunctionAnswer Refused(const DailyRewardClaimRequest& request, std::string code, std::string message) {
    DailyRewardClaimResult result;
    result.requestId = request.requestId;
    result.track = request.track;
    result.claimDay = request.claimDay;
    result.errorCode = std::move(code);
    result.errorMessage = std::move(message);
    return FunctionAnswer::Result(ToJson(result));
}

FunctionAnswer ClaimDailyReward(FunctionCall& call) {
    // This comes before the other checks because a granted claim marks its day as claimed: a retry
    // of it would otherwise be told "already_claimed" instead of getting its reward's answer back.
    if (std::optional<Json> replay = ReplayedClaim(call)) return FunctionAnswer::Result(std::move(*replay));
    const DailyRewardClaimRequest request =
        FromJson<DailyRewardClaimRequest>(call.parameter).value_or(DailyRewardClaimRequest{});
    if (request.requestId.empty() || (request.track != "7" && request.track != "30"))
        return Refused(request, "invalid_request", "Invalid daily reward request");
    const bool shortTrack = request.track == "7";
    // The tracks must stand in today before the day is checked below. A refusal after this point
    // still leaves them moved in `call.profile`.
    const int wait = EnterDay(call);
    if (wait > 0) return Refused(request, "daily_rewards_first_day", "Daily rewards start on your second day");
    const DailyLoginRules::Track track = DailyLoginRules::TrackOf(call.profile, shortTrack);
    // The claim must name today and the day the track last entered. One sent just before midnight
    // UTC that arrives after it is refused, so it cannot take the new day's reward by mistake.
    if (request.claimDay != call.now.DayKey() || track.lastLoginUtc != request.claimDay)
        return Refused(request, "claim_day_expired", "That day's reward is over");
    if (!track.CanClaim()) return Refused(request, "already_claimed", "Today's reward was already claimed");
    const std::optional<DescribedDailyReward> reward =
        Content() ? DescribeDeterministicReward(Content()->GetEntry(shortTrack, track.currentDay)) : std::nullopt;
    // ApplyReward changes the profile, so it stands last, after each check that could refuse. The
    // day is marked as claimed only once it has succeeded.
    if (!reward || !DailyLoginRules::ApplyReward(call.profile, *reward, true))
        return Refused(request, "invalid_request", "This day has no reward");

    const int day = track.currentDay;
    track.lastClaimedDay = day;
    if (reward->rewardType == "Gold") RecordMissionProgress(call, MissionEvent::GoldGained, reward->rewardAmount);
    // Raised before FillState, so that the snapshot shows the profile as it will be saved. The
    // day's first call, when it is a claim, raises the revision twice: in EnterDay and here.
    AdvanceRevision(call.profile);
    DailyRewardClaimResult result;
    FillState(result, call, 0);
    result.requestId = request.requestId;
    result.track = request.track;
    result.claimDay = request.claimDay;
    result.claimedDay = day;
    result.rewardType = reward->rewardType;
    result.rewardKey = reward->rewardKey;
    result.rewardAmount = reward->rewardAmount;
    Json answer = ToJson(result);
    // The answer is kept before it is moved into the return value. Refusals returned earlier and
    // are not kept here, so a refused id is judged afresh when it comes again.
    KeepGrantedClaim(call, answer);
    return FunctionAnswer::Result(std::move(answer));
}

// A read of the profile and the time: it runs beside the writer unless the day turned.
const FunctionRegistration state{Query("GetDailyRewardState", GetDailyRewardState)};
// Its request id is its own (see claim_replay.h).
const FunctionRegistration claim{Read("ClaimDailyReward", ClaimDailyReward)};

}  // namespace
}  // namespace qv::service
