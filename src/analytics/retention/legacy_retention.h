// The retention values that older versions kept for the whole device. They go to the first account that loads.
#pragma once

#include <optional>

#include "base/date_time.h"

namespace qv {

struct RetentionCalendar;

namespace LegacyRetention {

// Once for each account.
void MigrateLegacyStateIfEligible(const RetentionCalendar& calendar);
// Only for the account that took the values over.
std::optional<DateTime> LastPlay(const RetentionCalendar& calendar);

}  // namespace LegacyRetention
}  // namespace qv
