// The older fixed login bonus: granted once per UTC date by the offline game, and shown on a panel of its own the next
// time the main menu loads.
#pragma once

#include <optional>

#include "engine/scene/scenes.h"
#include "engine/scene/singleton.h"
#include "engine/scene_file/component_type.h"

namespace qv::legacy {

class DailyLoginReward : public Singleton<DailyLoginReward> {
public:
    static constexpr const char* LAST_LOGIN_KEY = "last_login_date";

    int dayBonusMultiplier = 1;
    int day1Gold = 500;
    int day1Gems = 10;
    QV_RECORD(dayBonusMultiplier, day1Gold, day1Gems)
    QV_ACTIONS(CheckAndShow)

    struct PendingReward {
        int gold = 0;
        int gems = 0;
    };
    std::optional<PendingReward> pendingReward;

    void CheckAndShow();
    void ApplyReward(int gold, int gems);
    static void ShowRewardPanel(int gold, int gems);

private:
    void OnSceneLoaded(const Scene& scene);
};

}  // namespace qv::legacy
