// The calendar and the two point formulas of the arena clash, which runs from Friday to Monday.
#pragma once

#include "events/weekly_event_calendar.h"

namespace qv {

using WeeklyArenaEventWindow = WeeklyEventWindow;

class WeeklyArenaEventSchedule : public WeeklyEventSchedule<WeeklyArenaEventSchedule> {
public:
    static constexpr int ActiveHours = 72;
    static constexpr int BaseWinPoints = 100;
    static constexpr int PointsPerRankClimbed = 10;
    static constexpr int MaxClimbBonus = 200;
    static constexpr const char* Title = "Arena Clash";
    static constexpr int ProgressGoal = 12;
    static constexpr int BountyCandidateDistance = 5;
    static constexpr int kBountyScoringVersion = 2;

    static DateTime FirstEventStartUtc() { return {2026, 7, 24}; }
    static DateTime BountyScoringStartUtc() { return {2026, 7, 31}; }
    static const WeeklyEventCalendar& Calendar();

    // The running event's scoring version, and 1 between events.
    static int ActiveScoringVersion(DateTime utcNow);
    // Scoring version 1 pays for the climb; version 2 pays a bounty on the opponent.
    static int VictoryPoints(int oldRank, int newRank);
    static int BountyPointsForOpponentRank(int opponentRank);
};

}  // namespace qv
