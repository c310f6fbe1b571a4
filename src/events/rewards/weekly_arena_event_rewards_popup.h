// The arena clash's rank rewards and its participation track.
#pragma once

namespace qv {

class WeeklyArenaEventRewardsPopup {
public:
    static void Show();
};

}  // namespace qv
