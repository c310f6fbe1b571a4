/*
 * Connects the boss rush to the shared weekly score service. One struct gives that service the
 * rush's record types, schedule, profile fields, backend calls and texts, and the public methods
 * pass their arguments on to the resulting instantiation. The class holds no state and makes no
 * decisions, so a change to the behaviour here belongs in the struct, the schedule or the service.
 */
#include "events/weekly_boss_event_manager.h"

#include "events/weekly_score_event_service.h"

namespace qv {
namespace {

struct BossRush {
    using Status = WeeklyBossEventStatus;
    using ClaimResult = WeeklyBossEventClaimResult;
    using Schedule = WeeklyBossEventSchedule;
    // Pointers to members let one service work on whichever profile fields an event names. The
    // relic hunt names a different pair, which keeps the two scores apart.
    static constexpr auto EventId = &PlayerProfile::weeklyBossEventId;
    static constexpr auto Score = &PlayerProfile::weeklyBossEventScore;
    static constexpr auto GetStatus = &IBackendService::GetWeeklyBossEventStatus;
    static constexpr auto GetLeaderboard = &IBackendService::GetWeeklyBossEventLeaderboard;
    static constexpr auto SubmitScore = &IBackendService::SubmitWeeklyBossEventScore;
    static constexpr auto ClaimReward = &IBackendService::ClaimWeeklyBossEventReward;
    static constexpr const char* Log = "[BossEvent]";
    static constexpr const char* Event = "Boss event";
    static constexpr const char* Ranking = "Boss ranking";
    static constexpr const char* Reward = "Boss reward";
    static constexpr const char* RewardClaim = "Boss reward claim";
    static constexpr const char* EventScore = "Boss event score";
};

using Service = WeeklyScoreEventService<BossRush>;

}  // namespace

WeeklyBossEventWindow WeeklyBossEventManager::CurrentWindow() { return Service::CurrentWindow(); }

void WeeklyBossEventManager::EnsureActiveProfileEvent(PlayerProfile& profile, std::string_view eventId) {
    Service::EnsureActiveProfileEvent(profile, eventId);
}

void WeeklyBossEventManager::RecordBossPoints(PlayerProfile& profile, int bossPoints) {
    Service::AddPoints(profile, bossPoints);
}

Task<WeeklyBossEventStatus> WeeklyBossEventManager::GetStatus() { return Service::GetStatus(); }

// This is a plain function that returns the service's task, so its own parameters are gone before
// the task need be finished. The id is therefore moved on, not lent as a view.
Task<LadderPage> WeeklyBossEventManager::GetLeaderboard(std::string eventId, int startRank, int count) {
    return Service::GetLeaderboard(std::move(eventId), startRank, count);
}

Task<WeeklyBossEventClaimResult> WeeklyBossEventManager::ClaimReward(std::string eventId) {
    return Service::ClaimReward(std::move(eventId));
}

Task<bool> WeeklyBossEventManager::SubmitScore(AccountFence context, std::string eventId, int score) {
    return Service::SubmitScore(std::move(context), std::move(eventId), score);
}

int WeeklyBossEventManager::ConfirmedScore(const AccountFence& context, std::string_view eventId) {
    return Service::ConfirmedScore(context, eventId);
}

}  // namespace qv
