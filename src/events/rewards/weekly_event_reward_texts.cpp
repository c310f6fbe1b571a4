/*
 * Turns reward records, event windows and boss ids into the short strings of the rewards popups.
 * The time is passed in rather than read here, so a caller can use one moment for a whole text.
 * Reward keys are shortened to their grade, and boss ids are looked up for a display name; both
 * fall back to the raw value when there is no match. The relic texts also depend on the schedule,
 * which names the boss for a window.
 */
#include "events/rewards/weekly_event_reward_texts.h"

#include <fmt/format.h>

#include <cmath>

#include "events/boss/boss_database.h"
#include "events/boss/rules/boss_definition.h"
#include "events/weekly_relic_event_schedule.h"

namespace qv::WeeklyEventRewardTexts {
namespace {

// The grade of a shard or tome key, after its prefix.
std::string ShortName(std::string_view key, std::string_view prefix, const char* empty) {
    // An empty key gives the caller's general word. Only an exact prefix plus grade is shortened:
    // "RelicShardEpic" becomes "Epic", while an unlisted ending returns the whole key. Testing the
    // prefix first also keeps substr within the key's length.
    if (key.empty()) return empty;
    for (const char* grade : {"Legendary", "Epic", "Rare", "Uncommon"}) {
        if (key.starts_with(prefix) && key.substr(prefix.size()) == grade) return grade;
    }
    return std::string(key);
}

}  // namespace

// Shows the two largest units and drops the rest: 3180 minutes give 3180 / 1440 = 2 days and 53 %
// 24 = 5 hours, so "2d 5h". Below an hour it rounds up, so 42.2 minutes read "43m" and the last
// seconds still read "1m".
std::string FormatDuration(TimeSpan span) {
    const double minutes = std::max(0.0, span.TotalMinutes());
    const auto whole = static_cast<int64_t>(std::floor(minutes));
    if (minutes >= 24 * 60) return fmt::format("{}d {}h", whole / (24 * 60), whole / 60 % 24);
    if (minutes >= 60) return fmt::format("{}h {}m", whole / 60, whole % 60);
    return fmt::format("{}m", static_cast<int64_t>(std::ceil(minutes)));
}

std::string ShortShardName(std::string_view key) { return ShortName(key, "RelicShard", "Shards"); }
std::string ShortTomeName(std::string_view key) { return ShortName(key, "SkillTome", "Tome"); }

std::string FormatTomeReward(const std::optional<WeeklyBossEventReward>& reward) {
    if (!reward || reward->tomeCount < 1 || reward->tomeKey.empty()) return "-";
    return fmt::format("{} {}", reward->tomeCount, ShortTomeName(reward->tomeKey));
}

std::string CalendarSubtitle(const WeeklyEventWindow& current, const WeeklyEventWindow& next, DateTime utcNow,
                             int activeHours) {
    // Only a running event counts down to its end; in a claim window the text already counts down
    // to the next start.
    if (current.isActive) return fmt::format("Live now - ends in {}.", FormatDuration(current.endUtc - utcNow));
    return fmt::format("Starts in {}. Runs for {} hours.", FormatDuration(next.startUtc - utcNow), activeHours);
}

std::string BossDisplayName(std::string_view bossId) {
    if (bossId.empty()) return "";
    const BossDefinition* boss = BossDatabase::GetById(bossId);
    // An id without a database entry, or with an empty display name, is shown as it is, so the
    // sentence does not lose its subject.
    return boss && !boss->displayName.empty() ? boss->displayName : std::string(bossId);
}

std::string RelicHuntSubtitle(DateTime utcNow) {
    using Schedule = WeeklyRelicEventSchedule;
    const WeeklyEventWindow current = Schedule::Current(utcNow);
    if (current.isActive) {
        // Next week's boss comes from this window's start plus seven days, not from utcNow, so it
        // stays the same throughout the event.
        return fmt::format("GLOBAL LEADERBOARD: {} - ends in {}. Next week: {}.",
                           BossDisplayName(Schedule::BossIdForWindow(current)), FormatDuration(current.endUtc - utcNow),
                           BossDisplayName(Schedule::BossIdForStart(current.startUtc.AddDays(7))));
    }
    const WeeklyEventWindow next = Schedule::Next(utcNow);
    return fmt::format("Next target: {}. Starts in {}. Runs for 48 hours.",
                       BossDisplayName(Schedule::BossIdForStart(next.startUtc)),
                       FormatDuration(next.startUtc - utcNow));
}

// Three cases: no bracket explains the global boss alone, a shared target names one boss for both
// hunts, and a lower bracket names two and says that they score separately.
std::string RelicHuntScoringNote(const std::optional<WeeklyRelicPersonalBracket>& bracket) {
    if (!bracket) {
        return "Only kills of this week's global boss give event points. Stage 1 pays 10 points per kill - stage 20 "
               "pays 200.";
    }
    if (!bracket->isLowerBracket) {
        return fmt::format("GLOBAL + YOUR HUNT: {}. Stage 1 pays 10 points per kill - stage 20 pays 200.",
                           BossDisplayName(bracket->globalBossId));
    }
    return fmt::format("GLOBAL: only {} affects the global leaderboard. YOUR HUNT: {} is your server-assigned lower "
                       "bracket and scores separately.",
                       BossDisplayName(bracket->globalBossId), BossDisplayName(bracket->personalBossId));
}

}  // namespace qv::WeeklyEventRewardTexts
