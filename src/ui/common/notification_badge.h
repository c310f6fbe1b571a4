// The red dot on a menu button: it asks one notification question every second, and shows or hides its dot.
#pragma once

#include "engine/ui/widget.h"

namespace qv {

QV_ENUM(NotificationBadgeType, DailyReward, HeroCollection, Summon, Campaign, Mission, Ranking, Shop, Inventory, Guild,
        Upgrade, Boss, Friends, Community, BattlePass, CampaignStarReward);

class NotificationBadge : public Component {
public:
    using BadgeType = NotificationBadgeType;

    BadgeType type = BadgeType::DailyReward;
    Widget badgeObject;  // not this component's own node, which would stop it once hidden
    float checkInterval = 1;
    QV_RECORD(type, badgeObject, checkInterval)

    void Refresh();

private:
    void OnEnable() override { Refresh(); }
    void Update() override;

    float _timer = 0;
};

}  // namespace qv
