// The boss rush's rank rewards: what each rank of the week's board pays, and how points are earned.
#pragma once

#include "events/rewards/weekly_event_rewards_popup.h"

namespace qv {

class WeeklyBossEventRewardsPopup : public WeeklyEventRewardsPopup {
public:
    // Brings the open one to the front, or builds one.
    static void Show();
    static bool IsOpen() { return _active != nullptr; }
    void Close() override;

private:
    void OnDestroy() override;
    void Build();

    static inline WeeklyBossEventRewardsPopup* _active = nullptr;
};

class WeeklyRelicEventRewardsPopup : public WeeklyEventRewardsPopup {
public:
    static void Show();
    static bool IsOpen() { return _active != nullptr; }
    void Close() override;
    // Routes to the personal target's stages, when the server still grants it.
    void OpenPersonalHunt();

private:
    void OnDestroy() override;
    void Build();
    static Sprite LoadWeekBossSprite();

    bool _hasBracket = false;
    static inline WeeklyRelicEventRewardsPopup* _active = nullptr;
};

}  // namespace qv
