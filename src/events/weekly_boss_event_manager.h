// The client's side of the weekly boss rush: the player's status and the event's board, the rank reward's claim, and,
// offline, the score kept on the profile and handed to the device's board. Status reads and claims asked again before
// they answer are shared for one account; every request is bounded and fenced to the account that started it, and
// score submissions run one at a time.
#pragma once

#include <string>
#include <string_view>

#include "app/game_services.h"
#include "core/records/arena_records.h"
#include "core/records/weekly_event_records.h"
#include "engine/async/task.h"
#include "events/weekly_boss_event_schedule.h"

namespace qv {

struct PlayerProfile;

class WeeklyBossEventManager {
public:
    static constexpr int RequestTimeoutMs = 15000;

    static WeeklyBossEventWindow CurrentWindow();
    // Moves the profile to this event, when it is a later one. Nothing carries over from another week.
    static void EnsureActiveProfileEvent(PlayerProfile& profile, std::string_view eventId);
    // Offline only, while the rush runs: adds newly earned boss points to the week's score and submits the total.
    static void RecordBossPoints(PlayerProfile& profile, int bossPoints);

    // Never absent; a failure is a record.
    static Task<WeeklyBossEventStatus> GetStatus();
    static Task<LadderPage> GetLeaderboard(std::string eventId, int startRank, int count);
    // The backend grants the reward; this only asks.
    static Task<WeeklyBossEventClaimResult> ClaimReward(std::string eventId);

    // True once the backend has accepted at least what the profile owes for the event. A submission that the same
    // account already had confirmed at that score or higher sends nothing.
    static Task<bool> SubmitScore(AccountFence context, std::string eventId, int score);
    // The last score that the backend confirmed for this account and event; -1 for none.
    static int ConfirmedScore(const AccountFence& context, std::string_view eventId);
};

}  // namespace qv
