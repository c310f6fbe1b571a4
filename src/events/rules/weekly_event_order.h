// The order of a weekly event's ids, which end in their start's day key ("arenaclash_20261228").
#pragma once

#include <string_view>

namespace qv {

// Whether `eventId` starts later than `current`; an empty or unreadable `current` is earlier than every event. A
// profile moves on to another event only this way, so that a clock stepped back never opens a week again.
bool IsLaterWeeklyEvent(std::string_view eventId, std::string_view current);

}  // namespace qv
