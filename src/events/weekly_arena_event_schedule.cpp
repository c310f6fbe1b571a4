/*
 * Supplies the arena clash's calendar and turns ranks into points, with the scoring version chosen
 * by an event's start.
 */
#include "events/weekly_arena_event_schedule.h"

#include "base/math.h"

namespace qv {

const WeeklyEventCalendar& WeeklyArenaEventSchedule::Calendar() {
    static const WeeklyEventCalendar calendar{
        .idPrefix = "arenaclash_",
        .startDay = DayOfWeek::Friday,
        .activeHours = ActiveHours,
        .firstStartUtc = FirstEventStartUtc(),
        .scoringVersionFor =
            [](DateTime start) { return start >= BountyScoringStartUtc() ? kBountyScoringVersion : 1; },
    };
    return calendar;
}

int WeeklyArenaEventSchedule::ActiveScoringVersion(DateTime utcNow) {
    const WeeklyEventWindow window = Current(utcNow);
    return window.isActive ? window.scoringVersion : 1;
}

// Climbing from 50 to 45 gives 100 + 50 = 150; from 100 to 10 the bonus stops at 200, giving 300.
int WeeklyArenaEventSchedule::VictoryPoints(int oldRank, int newRank) {
    const int64_t bonus = (int64_t{oldRank} - newRank) * PointsPerRankClimbed;
    return BaseWinPoints + Clamp(SaturateToInt(bonus), 0, MaxClimbBonus);
}

// Rank 1 pays 300 and rank 100 pays 30; rank 1000 rounds to 9 and is raised to 10.
int WeeklyArenaEventSchedule::BountyPointsForOpponentRank(int opponentRank) {
    return std::max(10, FloorToInt(300.0 / std::sqrt(std::max(1, opponentRank)) + 0.5));
}

}  // namespace qv
