// The calendar of the relic hunt, which runs on Wednesday and Thursday, and the rotation of its bosses.
#pragma once

#include <array>

#include "events/weekly_event_calendar.h"

namespace qv {

using WeeklyRelicEventWindow = WeeklyEventWindow;

// The boss that one player would hunt: the week's, or the hardest one that the player's level unlocks.
struct WeeklyRelicPersonalBracket {
    std::string eventId;
    std::string globalBossId;
    std::string personalBossId;
    int requiredPlayerLevel = 0;
    bool isLowerBracket = false;
};

class WeeklyRelicEventSchedule : public WeeklyEventSchedule<WeeklyRelicEventSchedule> {
public:
    static constexpr int ActiveHours = 48;
    static constexpr const char* Title = "Relic Hunt";
    // In rising order of the level that they need.
    static constexpr std::array<std::string_view, 4> BossRotation = {"IceGolem", "TempestWyvern", "Demon02",
                                                                     "RedDragon"};

    static DateTime FirstEventStartUtc() { return {2026, 8, 12}; }
    static const WeeklyEventCalendar& Calendar();
    static DateTime WednesdayStartUtc(DateTime utcNow) { return utcNow.StartOfWeek(DayOfWeek::Wednesday); }

    static std::string BossIdForStart(DateTime startUtc);
    static std::string BossIdForWindow(const WeeklyEventWindow& window);
    // Empty for an id that cannot be read.
    static std::string BossIdForEventId(std::string_view eventId);
    // No level unlocks an unknown boss.
    static int RequiredPlayerLevel(std::string_view bossId);
    // The hunt's points for one kill: only the week's boss scores, only while the hunt runs, 10 a stage up to 20.
    static int PointsForKill(std::string_view bossId, int bossStage, DateTime utcNow);
    static std::string HighestUnlockedBossId(int playerLevel);
    static std::optional<WeeklyRelicPersonalBracket> TryResolvePersonalBracket(int playerLevel,
                                                                               const WeeklyEventWindow& window);
};

// No server offers personal brackets yet, so everybody hunts the week's boss.
class PersonalRelicHuntAuthority {
public:
    static constexpr const char* RequiredServerContract = "highest_unlocked_personal_v1";

    static std::optional<WeeklyRelicPersonalBracket> TryResolveAuthorizedBracket(const WeeklyEventWindow& window,
                                                                                 int playerLevel);
};

}  // namespace qv
