// A popup of the ladder's reward tiers laid out in an arena scene, with the hero whose shards the ladder pays. The
// arena screen opens it when its scene has one, and the shared tiers popup otherwise.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "engine/scene_file/component_type.h"
#include "engine/ui/widget.h"

namespace qv::legacy {

class RewardTierRowView;

class ArenaRewardsPopupController : public Component {
public:
    struct TierData {
        std::string id, label, subLabel;
        Sprite badge;
        std::string badgeNumber;
        Color badgeTint = kWhite;
        std::string gems, shards;
        QV_RECORD(id, label, subLabel, badge, badgeNumber, badgeTint, gems, shards)
    };
    struct FeaturedHero {
        std::string heroId, displayName;
        Sprite emblem, shardIcon;
        Color tint = kWhite;
        QV_RECORD(heroId, displayName, emblem, shardIcon, tint)
    };

    std::vector<TierData> tiers;
    std::vector<FeaturedHero> featuredHeroes;
    Ref<Image> featuredEmblem;
    Ref<Text> featuredValue;
    Widget rewardList;
    std::string rowPrefab;
    Ref<Button> closeButton, closeXButton, backgroundDim;
    QV_RECORD(tiers, featuredHeroes, featuredEmblem, featuredValue, rewardList, rowPrefab, closeButton, closeXButton,
              backgroundDim)
    QV_ACTIONS(Close)

    void Open(const std::string& currentTierId, const std::string& featuredHeroId);
    void SetFeatured(const std::string& heroId);
    void SetCurrentTier(const std::string& tierId);
    void Populate();
    void ApplyHighlight();
    void Close();

    const std::vector<Ref<RewardTierRowView>>& Rows() const { return _rows; }

private:
    void OnFirstFrame() override;
    Sprite FeaturedShardIcon() const;

    std::vector<Ref<RewardTierRowView>> _rows;
    std::string _currentTier;
    std::optional<FeaturedHero> _featured;
};

}  // namespace qv::legacy
