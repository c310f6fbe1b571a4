/*
 * Fills a popup with one row per reward tier, marks the player's tier and shows one hero's shards.
 * OnFirstFrame builds the rows, while Open only sets the hero and the tier. Either may come first,
 * because both choices are kept in members that Populate reads again. _rows runs parallel to
 * tiers, so one index means the same tier in both.
 */
#include "arena/legacy/arena_rewards_popup_controller.h"

#include "arena/legacy/reward_tier_row_view.h"

namespace qv::legacy {

QV_COMPONENT(ArenaRewardsPopupController);

void ArenaRewardsPopupController::OnFirstFrame() {
    for (const Ref<Button>& button : {closeButton, closeXButton, backgroundDim}) {
        if (button) button->OnClick().Subscribe(this, &ArenaRewardsPopupController::Close);
    }
    Populate();
}

Sprite ArenaRewardsPopupController::FeaturedShardIcon() const { return _featured ? _featured->shardIcon : Sprite(); }

void ArenaRewardsPopupController::Open(const std::string& currentTierId, const std::string& featuredHeroId) {
    Widget(this).Active(true);
    SetFeatured(featuredHeroId);
    _currentTier = currentTierId;
    ApplyHighlight();
}

void ArenaRewardsPopupController::SetFeatured(const std::string& heroId) {
    const auto found =
        std::ranges::find_if(featuredHeroes, [&heroId](const FeaturedHero& hero) { return hero.heroId == heroId; });
    // An id that matches no entry keeps the hero chosen before.
    if (found == featuredHeroes.end()) return;
    _featured = *found;
    if (featuredEmblem && _featured->emblem) featuredEmblem->SetSprite(_featured->emblem);
    if (featuredValue) {
        featuredValue->SetText(_featured->displayName);
        featuredValue->SetColor(_featured->tint);
    }
    for (const Ref<RewardTierRowView>& row : _rows) {
        if (row) row->SetShardIcon(_featured->shardIcon);
    }
}

void ArenaRewardsPopupController::Populate() {
    for (const Ref<RewardTierRowView>& row : _rows) {
        // The old rows go first, so a second call replaces the list and does not append to it.
        if (row) Widget(row).Destroy();
    }
    _rows.clear();
    if (rewardList && !rowPrefab.empty()) {
        for (const TierData& tier : tiers) {
            const Widget copy = rewardList.AddTemplate(rowPrefab);
            // Stopping keeps _rows a prefix of tiers. Skipping one row would pair each later row
            // with the wrong tier.
            if (!copy) break;
            Ref<RewardTierRowView> row = &copy.With<RewardTierRowView>();
            row->Setup(tier, FeaturedShardIcon());
            _rows.push_back(row);
        }
    }
    ApplyHighlight();
}

void ArenaRewardsPopupController::ApplyHighlight() {
    for (size_t i = 0; i < _rows.size() && i < tiers.size(); ++i) {
        if (_rows[i]) _rows[i]->SetHighlighted(tiers[i].id == _currentTier);
    }
}

void ArenaRewardsPopupController::SetCurrentTier(const std::string& tierId) {
    _currentTier = tierId;
    ApplyHighlight();
}

void ArenaRewardsPopupController::Close() { Widget(this).Active(false); }

}  // namespace qv::legacy
