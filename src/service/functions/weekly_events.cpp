// The weekly boss rush and relic hunt: a player's status, pages of an event's board, the rank reward's claim once the
// event has ended, and the points of won battles and sweeps. Each event's board is the store's board named by its
// event id ("bossrush_20261228", "relichunt_20261230"), one score per player. Offline the device keeps the score and
// submits it; online only what the service counted is, so a submission is answered with the service's own score.
#include <fmt/format.h>

#include "arena/rules/ranking_stat_rules.h"
#include "base/clock.h"
#include "core/profile/player_profile.h"
#include "core/records/arena_records.h"
#include "core/records/weekly_event_records.h"
#include "events/boss/rules/boss_definition.h"
#include "events/rules/weekly_event_order.h"
#include "events/weekly_boss_event_schedule.h"
#include "events/weekly_event_reward_tiers.h"
#include "events/weekly_relic_event_schedule.h"
#include "service/functions/event_boards.h"
#include "service/functions/function.h"
#include "service/functions/trusted_snapshot.h"
#include "service/functions/weekly_event_scores.h"
#include "service/store/store.h"

namespace qv::service {
namespace {

constexpr int kLargestPage = 100;

// What sets the two events apart, so that one set of functions serves both. The pointers to
// members pick the event's own fields on the profile, as in `profile.*kind.score`.
struct EventKind {
    const WeeklyEventCalendar& (*calendar)();
    const char* title;
    std::string PlayerProfile::* eventId;
    int PlayerProfile::* score;
    std::string PlayerProfile::* lastClaimedId;
    std::optional<WeeklyBossEventReward> (*forRank)(int, std::string_view);
    int rewardSchemaVersion;
};

// Filled in by position: the event id and the last claimed id have the same type, so swapping them
// would still compile.
const EventKind kBossRush{&WeeklyBossEventSchedule::Calendar,
                          WeeklyBossEventSchedule::Title,
                          &PlayerProfile::weeklyBossEventId,
                          &PlayerProfile::weeklyBossEventScore,
                          &PlayerProfile::weeklyBossEventLastClaimedId,
                          &WeeklyBossEventRewardTiers::ForRank,
                          WeeklyBossEventRewardTiers::RebalancedSchemaVersion};
const EventKind kRelicHunt{&WeeklyRelicEventSchedule::Calendar,
                           WeeklyRelicEventSchedule::Title,
                           &PlayerProfile::weeklyRelicEventId,
                           &PlayerProfile::weeklyRelicEventScore,
                           &PlayerProfile::weeklyRelicEventLastClaimedId,
                           &WeeklyRelicEventRewardTiers::ForRank,
                           0};

// Adds to the score on the profile, then writes the new total to the board. With 120 points in the
// running event, 30 more make 150; if the profile still holds last week's event, the score
// restarts and becomes 30.
void AddPoints(FunctionCall& call, const EventKind& kind, int points) {
    const WeeklyEventWindow window = kind.calendar().Current(call.now);
    // Tested before the profile is touched, so that a battle worth nothing does not move it to the
    // new event.
    if (points <= 0 || !window.isActive) return;
    PlayerProfile& profile = call.profile;
    if (profile.*kind.eventId != window.eventId) {
        // Points of an earlier week than the profile's, from a clock behind it, count for no event.
        if (!IsLaterWeeklyEvent(window.eventId, profile.*kind.eventId)) return;
        // The id and the score change together, or last week's points would count for this event.
        profile.*kind.eventId = window.eventId;
        profile.*kind.score = 0;
    }
    // A negative stored score counts as 0: -5 and 10 more give 10.
    profile.*kind.score = std::max(0, profile.*kind.score) + points;
    const Json extra = Json::Object({{"displayName", DisplayNameOf(call)}});
    // The total is saved, not the points just won, because the board holds one score per player.
    call.store.SaveScore(window.eventId,
                         {call.playerId, profile.*kind.score, call.now.UnixMilliseconds(), extra.Dump()});
}

template <class Status>
Status StatusOf(FunctionCall& call, const EventKind& kind) {
    Status status;
    FillStanding(status, call, kind.calendar().Current(call.now), kind.title, call.profile.*kind.lastClaimedId);
    // The test depends on the template's type, so a status without the field still compiles and is
    // left as it is.
    if constexpr (requires { status.rewardSchemaVersion; }) status.rewardSchemaVersion = kind.rewardSchemaVersion;
    return status;
}

FunctionAnswer Leaderboard(FunctionCall& call, const EventKind& kind) {
    std::string eventId = call.parameter["eventId"].IsString() ? call.parameter["eventId"].AsString() : "";
    if (eventId.empty()) eventId = kind.calendar().Current(call.now).eventId;
    // The id names a board in the store, so one that this event's calendar cannot parse is refused
    // before it is looked up.
    if (!kind.calendar().TryParseEventId(eventId)) {
        return FunctionAnswer::Result(RefusalRecord(call.parameter, "invalid_event", "Unknown event"));
    }
    const int start = std::max(1, call.parameter["startRank"].IsNumber() ? call.parameter["startRank"].AsInt() : 1);
    // Without a number the page has 50 rows; 0 gives 1 and 500 gives 100.
    const int count =
        std::clamp(call.parameter["count"].IsNumber() ? call.parameter["count"].AsInt() : 50, 1, kLargestPage);
    return FunctionAnswer::Result(ToJson(EventBoardPage(call, eventId, start, count)));
}

template <class Result>
Result ClaimRefusal(const std::string& eventId, std::string message, bool alreadyClaimed = false) {
    Result result;
    // A repeated claim is answered as a success that carries a message and no reward; the other
    // refusals have `success` false.
    result.success = alreadyClaimed;
    result.errorMessage = std::move(message);
    result.eventId = eventId;
    return result;
}

// Pays the rank reward of an event that has ended, once.
template <class Result>
FunctionAnswer Claim(FunctionCall& call, const EventKind& kind) {
    const std::string eventId = call.parameter["eventId"].IsString() ? call.parameter["eventId"].AsString() : "";
    if (eventId.empty() || !kind.calendar().TryParseEventId(eventId)) {
        return FunctionAnswer::Result(ToJson(ClaimRefusal<Result>(eventId, "No ranked score for this event")));
    }
    // The window is that of the event asked for, not the current one's, since a claim is for an
    // event that has ended.
    if (!kind.calendar().ForEventId(eventId, call.now).isClaimWindow) {
        return FunctionAnswer::Result(ToJson(ClaimRefusal<Result>(eventId, "Event rewards are not ready yet")));
    }
    // Must come before the reward is added: the id written below is what stops a second payment
    // when the claim is sent again.
    if (call.profile.*kind.lastClaimedId == eventId) {
        return FunctionAnswer::Result(ToJson(ClaimRefusal<Result>(eventId, "Already claimed", true)));
    }
    const BoardStanding standing = StandingOf(call, eventId);
    std::optional<WeeklyBossEventReward> reward = kind.forRank(standing.rank, eventId);
    // A player with no points gets nothing, even if the tiers have a reward for the rank that the
    // standing gives.
    if (standing.score <= 0 || !reward) {
        return FunctionAnswer::Result(ToJson(ClaimRefusal<Result>(eventId, "No ranked score for this event")));
    }
    // The device reports the grant when it reads the answer.
    RankRewardContents(*reward).AddTo(call.profile);
    reward->granted = true;
    call.profile.*kind.lastClaimedId = eventId;
    // After the grant and the claimed id, and before the snapshot below, which is thus taken of a
    // profile with both changes and the new revision.
    AdvanceRevision(call.profile);
    Result result;
    result.success = result.claimed = true;
    result.eventId = eventId;
    if constexpr (requires { result.rewardSchemaVersion; }) result.rewardSchemaVersion = kind.rewardSchemaVersion;
    result.reward = reward;
    result.trustedProfile = std::make_shared<TrustedProfileSnapshot>(TrustedSnapshotOf(call.profile, call.now));
    return FunctionAnswer::Result(ToJson(result));
}

// The device's own count is not trusted: the answer is what the service counted.
FunctionAnswer Submit(FunctionCall& call, const EventKind& kind) {
    const std::string eventId = call.parameter["eventId"].IsString() ? call.parameter["eventId"].AsString() : "";
    // Only the board is read: no score from the parameters is looked at and nothing is saved,
    // since AddPoints has already written each credit.
    const BoardStanding standing = StandingOf(call, eventId);
    return FunctionAnswer::Result(Json::Object({{"success", true}, {"eventId", eventId}, {"score", standing.score}}));
}

// Nothing here reads these constants: each is made at static initialisation for what its
// constructor does with the call's name and handler.
const FunctionRegistration bossStatus{Read("GetWeeklyBossEventStatus", [](FunctionCall& call) {
    return FunctionAnswer::Result(ToJson(StatusOf<WeeklyBossEventStatus>(call, kBossRush)));
})};
const FunctionRegistration bossBoard{
    Read("GetWeeklyBossEventLeaderboard", [](FunctionCall& call) { return Leaderboard(call, kBossRush); })};
const FunctionRegistration bossSubmit{
    Read("SubmitWeeklyBossEventScore", [](FunctionCall& call) { return Submit(call, kBossRush); })};
const FunctionRegistration bossClaim{Read("ClaimWeeklyBossEventReward", [](FunctionCall& call) {
    return Claim<WeeklyBossEventClaimResult>(call, kBossRush);
})};
const FunctionRegistration relicStatus{Read("GetWeeklyRelicEventStatus", [](FunctionCall& call) {
    auto status = StatusOf<WeeklyRelicEventStatus>(call, kRelicHunt);
    status.bossId = WeeklyRelicEventSchedule::BossIdForWindow(WeeklyRelicEventSchedule::Current(call.now));
    status.nextBossId = WeeklyRelicEventSchedule::BossIdForStart(WeeklyRelicEventSchedule::Next(call.now).startUtc);
    return FunctionAnswer::Result(ToJson(status));
})};
const FunctionRegistration relicBoard{
    Read("GetWeeklyRelicEventLeaderboard", [](FunctionCall& call) { return Leaderboard(call, kRelicHunt); })};
const FunctionRegistration relicSubmit{
    Read("SubmitWeeklyRelicEventScore", [](FunctionCall& call) { return Submit(call, kRelicHunt); })};
const FunctionRegistration relicClaim{Read("ClaimWeeklyRelicEventReward", [](FunctionCall& call) {
    return Claim<WeeklyRelicEventClaimResult>(call, kRelicHunt);
})};

}  // namespace

void CreditWeeklyEvents(FunctionCall& call, std::string_view stageId, const BossDefinition* boss, int bossStage,
                        int battlesRun) {
    if (battlesRun <= 0) return;
    // The runs of a sweep are credited in one step: 3 runs at 40 points make one addition of 120.
    // `boss` may be null here; the stage id is passed along with it.
    AddPoints(call, kBossRush, battlesRun * RankingStatRules::ComputeBossKillPoints(stageId, boss, bossStage));
    // The relic hunt's points go by the boss's id, so a stage without a boss earns none.
    if (boss) {
        AddPoints(call, kRelicHunt,
                  battlesRun * WeeklyRelicEventSchedule::PointsForKill(boss->bossId, bossStage, call.now));
    }
}

}  // namespace qv::service
