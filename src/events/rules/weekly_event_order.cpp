/*
 * Orders events by the day key in the last eight characters of their ids, so "arenaclash_20261228"
 * compares as "20261228" and an id without a prefix yields no day.
 */
#include "events/rules/weekly_event_order.h"

#include "base/date_time.h"

namespace qv {
namespace {

constexpr size_t kDayKeyLength = 8;

std::string_view StartDay(std::string_view eventId) {
    return eventId.size() > kDayKeyLength ? eventId.substr(eventId.size() - kDayKeyLength) : std::string_view{};
}

}  // namespace

bool IsLaterWeeklyEvent(std::string_view eventId, std::string_view current) {
    if (eventId.empty()) return false;
    if (current.empty()) return true;
    return IsLaterDay(StartDay(eventId), StartDay(current));
}

}  // namespace qv
