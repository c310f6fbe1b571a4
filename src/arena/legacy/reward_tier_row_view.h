// One tier of the arena rewards popup: its badge or top plaque, label, gems and shards, lit when it is the player's.
#pragma once

#include "arena/legacy/arena_rewards_popup_controller.h"
#include "engine/scene_file/component_type.h"
#include "engine/ui/widget.h"

namespace qv::legacy {

class RewardTierRowView : public Component {
public:
    Ref<Image> rowBackground;
    Sprite bgNormal, bgHighlight;
    Widget highlightBorder, tierBadgeRoot;
    Ref<Image> tierBadge;
    Ref<Text> tierNumber;
    Widget topPlaqueRoot;
    Ref<Text> topNumber, tierLabel, tierSubLabel, gemAmount;
    Ref<Image> shardIcon;
    Ref<Text> shardAmount;
    QV_RECORD(rowBackground, bgNormal, bgHighlight, highlightBorder, tierBadgeRoot, tierBadge, tierNumber,
              topPlaqueRoot, topNumber, tierLabel, tierSubLabel, gemAmount, shardIcon, shardAmount)

    void Setup(const ArenaRewardsPopupController::TierData& tier, const Sprite& featuredShardIcon);
    void SetHighlighted(bool on);
    void SetShardIcon(const Sprite& icon);
    bool IsHighlighted() const { return _highlighted; }

private:
    bool _highlighted = false;
};

}  // namespace qv::legacy
