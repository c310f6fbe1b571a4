// The account's queue of new heroes that have yet to be celebrated. It is stored on the device, and a name leaves it
// only when its popup has been finished.
#pragma once

#include <string_view>

#include "base/event.h"

namespace qv {

class Widget;

class HeroUnlockAnnouncement {
public:
    static constexpr const char* LegacyOwnerlessPrefKey = "pending_campaign_hero_unlocks_v1";
    static constexpr const char* ScopedPrefKeyPrefix = "pending_campaign_hero_unlocks_v2_";

    // The start-up hook: automatic popups hold back while announcements wait.
    static void Install();
    static void Queue(std::string_view heroName);
    static bool HasPending();
    // True when a popup was opened.
    static bool TryShowNext(const Widget& parent);
    static Event<>& PendingChanged();
};

}  // namespace qv
