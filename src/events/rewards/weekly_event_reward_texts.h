// The short texts of the weekly events' rank reward popups, with no widgets.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "base/date_time.h"
#include "core/records/weekly_event_records.h"
#include "events/weekly_event_calendar.h"
#include "events/weekly_relic_event_schedule.h"

namespace qv::WeeklyEventRewardTexts {

// "2d 5h", "3h 7m" or "43m"; a negative span reads 0m.
std::string FormatDuration(TimeSpan span);
std::string ShortShardName(std::string_view key);
std::string ShortTomeName(std::string_view key);
// "1 Rare", or "-" without a tome.
std::string FormatTomeReward(const std::optional<WeeklyBossEventReward>& reward);
// "Live now - ends in 1d 3h." or "Starts in 4h 0m. Runs for 48 hours."
std::string CalendarSubtitle(const WeeklyEventWindow& current, const WeeklyEventWindow& next, DateTime utcNow,
                             int activeHours);

// The relic hunt's.
std::string BossDisplayName(std::string_view bossId);
std::string RelicHuntSubtitle(DateTime utcNow);
std::string RelicHuntScoringNote(const std::optional<WeeklyRelicPersonalBracket>& bracket);

}  // namespace qv::WeeklyEventRewardTexts
