/*
 * Decides which boss belongs to a week, which bosses a level unlocks and what a kill is worth. The
 * boss follows from the number of whole weeks since the first event, so no rotation state is
 * saved. Level rules and personal brackets build on the order of BossRotation, while points depend
 * only on the week's boss, the stage and the time.
 */
#include "events/weekly_relic_event_schedule.h"

#include "base/collections.h"
#include "base/math.h"

namespace qv {
namespace {

// Matched to BossRotation by position. The array takes its size from there, so a boss added
// without a level would get 0 and be open to everyone.
constexpr std::array<int, WeeklyRelicEventSchedule::BossRotation.size()> kRequiredLevels = {10, 18, 32, 38};

}  // namespace

const WeeklyEventCalendar& WeeklyRelicEventSchedule::Calendar() {
    // Built on the first call and kept, so the returned reference stays valid.
    static const WeeklyEventCalendar calendar{.idPrefix = "relichunt_",
                                              .startDay = DayOfWeek::Wednesday,
                                              .activeHours = ActiveHours,
                                              .firstStartUtc = FirstEventStartUtc()};
    return calendar;
}

std::string WeeklyRelicEventSchedule::BossIdForStart(DateTime startUtc) {
    // Rounding down keeps dates before the first event in the cycle: 5 August 2026 is week -1,
    // which wraps to index 3, RedDragon. 9 September is week 4 and returns to IceGolem.
    const int64_t weeks = FloorDivide((startUtc.Date() - FirstEventStartUtc()).Days(), 7);
    return std::string(BossRotation[FloorModulo(weeks, Count(BossRotation))]);
}

std::string WeeklyRelicEventSchedule::BossIdForWindow(const WeeklyEventWindow& window) {
    return BossIdForStart(window.startUtc);
}

std::string WeeklyRelicEventSchedule::BossIdForEventId(std::string_view eventId) {
    const std::optional<DateTime> start = TryParseEventId(eventId);
    return start ? BossIdForStart(*start) : "";
}

int WeeklyRelicEventSchedule::RequiredPlayerLevel(std::string_view bossId) {
    const int index = IndexOf(BossRotation, bossId);
    return index < 0 ? INT32_MAX : kRequiredLevels[index];
}

std::string WeeklyRelicEventSchedule::HighestUnlockedBossId(int playerLevel) {
    std::string_view highest;
    // The last match wins, which is the hardest boss only because the rotation rises by level.
    // Level 20 gives TempestWyvern; below 10 the result is empty.
    for (std::string_view bossId : BossRotation) {
        if (RequiredPlayerLevel(bossId) <= playerLevel) highest = bossId;
    }
    return std::string(highest);
}

std::optional<WeeklyRelicPersonalBracket> WeeklyRelicEventSchedule::TryResolvePersonalBracket(
    int playerLevel, const WeeklyEventWindow& window) {
    const std::string global = BossIdForWindow(window);
    // A player who can face the week's boss gets it, even when a harder one is unlocked. At level
    // 20 in a RedDragon week the bracket drops to TempestWyvern, with a required level of 18.
    const std::string personal =
        playerLevel >= RequiredPlayerLevel(global) ? global : HighestUnlockedBossId(playerLevel);
    if (personal.empty()) return std::nullopt;
    return WeeklyRelicPersonalBracket{.eventId = window.eventId,
                                      .globalBossId = global,
                                      .personalBossId = personal,
                                      .requiredPlayerLevel = RequiredPlayerLevel(personal),
                                      .isLowerBracket = personal != global};
}

std::optional<WeeklyRelicPersonalBracket> PersonalRelicHuntAuthority::TryResolveAuthorizedBracket(
    const WeeklyEventWindow&, int) {
    return std::nullopt;
}

int WeeklyRelicEventSchedule::PointsForKill(std::string_view bossId, int bossStage, DateTime utcNow) {
    constexpr int kLastStage = 20;
    constexpr int kPointsPerStage = 10;
    const WeeklyEventWindow window = Current(utcNow);
    if (!window.isActive || bossId != BossIdForWindow(window)) return 0;
    // A stage above 20 earns nothing; it is not capped. Stage 20 gives 200 points and stage 21
    // gives 0.
    return bossStage >= 1 && bossStage <= kLastStage ? bossStage * kPointsPerStage : 0;
}

}  // namespace qv
