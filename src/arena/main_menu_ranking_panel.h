// The rankings overlay.
#pragma once

namespace qv {

class MainMenuRankingPanel {
public:
    static void Show();
    // Open on the board of one weekly event.
    static void ShowArenaEvent();
    static void ShowBossEvent();
    static void ShowRelicEvent();
};

}  // namespace qv
