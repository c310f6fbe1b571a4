/*
 * Connects the relic hunt to the same weekly score service as the boss rush, through a struct with
 * the same member names. Most methods only forward. The exception is the scoring of battles: the
 * schedule prices a single kill, this class multiplies it by the number of battles, and the
 * service receives the total.
 */
#include "events/weekly_relic_event_manager.h"

#include "events/weekly_score_event_service.h"

namespace qv {
namespace {

// The service finds these members by name, so they must keep the names that BossRush uses. Each
// struct makes its own instantiation, and static members of the service template are not shared
// between the two events.
struct RelicHunt {
    using Status = WeeklyRelicEventStatus;
    using ClaimResult = WeeklyRelicEventClaimResult;
    using Schedule = WeeklyRelicEventSchedule;
    static constexpr auto EventId = &PlayerProfile::weeklyRelicEventId;
    static constexpr auto Score = &PlayerProfile::weeklyRelicEventScore;
    static constexpr auto GetStatus = &IBackendService::GetWeeklyRelicEventStatus;
    static constexpr auto GetLeaderboard = &IBackendService::GetWeeklyRelicEventLeaderboard;
    static constexpr auto SubmitScore = &IBackendService::SubmitWeeklyRelicEventScore;
    static constexpr auto ClaimReward = &IBackendService::ClaimWeeklyRelicEventReward;
    static constexpr const char* Log = "[RelicEvent]";
    static constexpr const char* Event = "Relic event";
    static constexpr const char* Ranking = "Relic ranking";
    static constexpr const char* Reward = "Relic reward";
    static constexpr const char* RewardClaim = "Relic reward claim";
    static constexpr const char* EventScore = "Relic event score";
};

using Service = WeeklyScoreEventService<RelicHunt>;

}  // namespace

WeeklyEventWindow WeeklyRelicEventManager::CurrentWindow() { return Service::CurrentWindow(); }

void WeeklyRelicEventManager::EnsureActiveProfileEvent(PlayerProfile& profile, std::string_view eventId) {
    Service::EnsureActiveProfileEvent(profile, eventId);
}

int WeeklyRelicEventManager::PointsForKill(std::string_view bossId, int bossStage, DateTime utcNow) {
    return WeeklyRelicEventSchedule::PointsForKill(bossId, bossStage, utcNow);
}

// The clock is read once, so a whole sweep is priced at the same moment. Five battles against the
// week's boss at stage 12 add 5 * 120 = 600 points; against another boss the total is 0. A kill is
// worth at most 200, which leaves the product far from overflowing for ordinary counts.
void WeeklyRelicEventManager::RecordRelicPoints(PlayerProfile& profile, const std::string& bossId, int bossStage,
                                                int battlesRun) {
    if (battlesRun <= 0) return;
    Service::AddPoints(profile, battlesRun * PointsForKill(bossId, bossStage, Clock::UtcNow()));
}

Task<WeeklyRelicEventStatus> WeeklyRelicEventManager::GetStatus() { return Service::GetStatus(); }

Task<LadderPage> WeeklyRelicEventManager::GetLeaderboard(std::string eventId, int startRank, int count) {
    return Service::GetLeaderboard(std::move(eventId), startRank, count);
}

Task<WeeklyRelicEventClaimResult> WeeklyRelicEventManager::ClaimReward(std::string eventId) {
    return Service::ClaimReward(std::move(eventId));
}

// The fence and the id are moved into the service's call, since this function's copies end when it
// returns the task.
Task<bool> WeeklyRelicEventManager::SubmitScore(AccountFence context, std::string eventId, int score) {
    return Service::SubmitScore(std::move(context), std::move(eventId), score);
}

int WeeklyRelicEventManager::ConfirmedScore(const AccountFence& context, std::string_view eventId) {
    return Service::ConfirmedScore(context, eventId);
}

}  // namespace qv
