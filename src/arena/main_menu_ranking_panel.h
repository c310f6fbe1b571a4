// The rankings overlay.
#pragma once

namespace qv {

class MainMenuRankingPanel {
public:
    static void Show();
};

}  // namespace qv
