/*
 * Hands out the process's one channel for each kind of profile news. Each function keeps its event
 * in a local static, built on the first call, so a listener can subscribe before the first raise,
 * even during start-up of another source file. Raiser and listener share the channel only through
 * the returned reference.
 */
#include "core/profile/profile_events.h"

namespace qv::ProfileEvents {

Event<const PlayerProfile&>& ShardsChanged() {
    static Event<const PlayerProfile&> event;
    return event;
}

// A string_view does not own its text, so a listener that keeps the name must copy it into a
// string of its own.
Event<std::string_view>& HeroToAnnounce() {
    static Event<std::string_view> event;
    return event;
}

Event<std::string_view, std::string_view, std::string_view>& HeroUnlocked() {
    static Event<std::string_view, std::string_view, std::string_view> event;
    return event;
}

Event<std::string_view, int, int, int, std::string_view>& HeroStarredUp() {
    static Event<std::string_view, int, int, int, std::string_view> event;
    return event;
}

Event<std::string_view, int64_t, std::string_view, int64_t>& CurrencyEarned() {
    static Event<std::string_view, int64_t, std::string_view, int64_t> event;
    return event;
}

Event<std::string_view, int, std::string_view>& ItemEarned() {
    static Event<std::string_view, int, std::string_view> event;
    return event;
}

Event<const PlayerProfile&, std::string_view, int64_t, int>& HeroUpgraded() {
    static Event<const PlayerProfile&, std::string_view, int64_t, int> event;
    return event;
}

}  // namespace qv::ProfileEvents
