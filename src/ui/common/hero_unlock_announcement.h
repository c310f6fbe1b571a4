// The account's queue of hero unlocks that have yet to be celebrated.
#pragma once

#include <string_view>

namespace qv {

class HeroUnlockAnnouncement {
public:
    static void Queue(std::string_view heroName);
};

}  // namespace qv
