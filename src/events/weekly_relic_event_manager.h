// The client's side of the weekly relic hunt, shaped as the boss rush's (events/weekly_boss_event_manager.h): the
// player's status and the hunt's board, the rank reward's claim, and, offline, the score kept on the profile.
#pragma once

#include <string>
#include <string_view>

#include "app/game_services.h"
#include "base/date_time.h"
#include "core/records/arena_records.h"
#include "core/records/weekly_event_records.h"
#include "engine/async/task.h"
#include "events/weekly_relic_event_schedule.h"

namespace qv {

struct PlayerProfile;

class WeeklyRelicEventManager {
public:
    static constexpr int RequestTimeoutMs = 15000;

    static WeeklyEventWindow CurrentWindow();
    // Moves the profile to this event, when it is a later one. Nothing carries over from another week.
    static void EnsureActiveProfileEvent(PlayerProfile& profile, std::string_view eventId);
    // Only the week's boss scores, and only while the hunt runs.
    static int PointsForKill(std::string_view bossId, int bossStage, DateTime utcNow);
    // Offline only: the points of won relic boss battles, a sweep's included, added to the week's score and submitted.
    static void RecordRelicPoints(PlayerProfile& profile, const std::string& bossId, int bossStage, int battlesRun);

    static Task<WeeklyRelicEventStatus> GetStatus();
    static Task<LadderPage> GetLeaderboard(std::string eventId, int startRank, int count);
    static Task<WeeklyRelicEventClaimResult> ClaimReward(std::string eventId);
    static Task<bool> SubmitScore(AccountFence context, std::string eventId, int score);
    static int ConfirmedScore(const AccountFence& context, std::string_view eventId);
};

}  // namespace qv
