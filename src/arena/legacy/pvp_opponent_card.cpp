/*
 * Shows one ladder opponent on a card and passes its attack tap on. Setup stores the entry and the
 * controller, then fills the texts, defenders and difficulty from that entry. The card starts no
 * fight itself: the tap hands the stored entry to the controller.
 */
#include "arena/legacy/pvp_opponent_card.h"

#include "app/game_services.h"
#include "arena/legacy/pvp_screen_controller.h"
#include "arena/pvp_manager.h"
#include "arena/rules/arena_hub_texts.h"
#include "base/format.h"
#include "core/definitions/hero_database.h"
#include "core/profile/player_profile.h"
#include "core/records/arena_records.h"
#include "engine/assets/assets.h"

namespace qv::legacy {

QV_COMPONENT(PvPOpponentCard);

// Both limits are inclusive: rank 10 is high tier, 11 and 100 are mid, 101 is low.
Color PvPOpponentCard::GetRankColor(int rank) const {
    if (rank <= 10) return highTierColor;
    return rank <= 100 ? midTierColor : lowTierColor;
}

Color PvPOpponentCard::GetRarityColor(Rarity rarity) {
    switch (rarity) {
        case Rarity::Common: return {0.85f, 0.85f, 0.9f, 1};
        case Rarity::Rare: return {0.4f, 0.7f, 1, 1};
        case Rarity::Epic: return {0.8f, 0.45f, 1, 1};
        case Rarity::Legendary: return {1, 0.85f, 0.3f, 1};
        case Rarity::Uncommon: return {0.55f, 0.85f, 0.55f, 1};
    }
    return kWhite;
}

// Parts the layout lacks are skipped. With a null entry the card keeps its former look, but
// OnAttack then does nothing because the stored entry is null.
void PvPOpponentCard::Setup(std::shared_ptr<LadderEntry> entry, PvPScreenController* controller) {
    _entry = std::move(entry);
    _controller = controller;
    if (!_entry) return;
    if (nameText) nameText->SetText(_entry->displayName);
    if (ratingText) {
        ratingText->SetText(fmt::format("#{}", _entry->rank));
        ratingText->SetColor(GetRankColor(_entry->rank));
    }
    if (powerText) powerText->SetText("Power: " + Grouped(_entry->teamPower));
    ShowDefenders(*_entry);
    if (attackButton) attackButton->SetHandler(this, &PvPOpponentCard::OnAttack);
    if (attackButtonText) attackButtonText->SetText("ATTACK");
    ApplyDifficulty(*_entry);
}

void PvPOpponentCard::ShowDefenders(const LadderEntry& entry) {
    if (heroPortraits.empty() || entry.defenseHeroIds.empty()) return;
    for (size_t i = 0; i < heroPortraits.size(); ++i) {
        const Ref<Image>& portrait = heroPortraits[i];
        if (!portrait) continue;
        // Portraits beyond the team's size are made transparent; white below makes a reused one
        // visible again.
        if (i >= entry.defenseHeroIds.size()) {
            portrait->SetColor(kWhite.WithAlpha(0));
            continue;
        }
        const HeroData* hero = HeroDatabase::GetById(entry.defenseHeroIds[i]);
        if (hero && !hero->portrait.empty()) {
            portrait->SetSprite(Assets::LoadSprite(hero->portrait));
            portrait->SetColor(kWhite);
            portrait->SetPreserveAspect(true);
        }
        if (hero && i < heroFrames.size() && heroFrames[i]) heroFrames[i]->SetColor(GetRarityColor(hero->rarity));
    }
}

// Measures the opponent against the player's defence power, with 0 standing in when there is no
// profile.
void PvPOpponentCard::ApplyDifficulty(const LadderEntry& entry) {
    const std::shared_ptr<PlayerProfile> profile = GameServices::Instance() ? GameServices::Player() : nullptr;
    const int64_t mine = profile ? PvPManager::ComputePlayerDefensePower(*profile) : 0;
    const ArenaHubTexts::Difficulty difficulty = ArenaHubTexts::DifficultyFor(entry.teamPower, mine);
    // One lit pip means easy and two even; any other count takes the hard colour.
    const Color color = difficulty.litPips == 1 ? easyColor : difficulty.litPips == 2 ? evenColor : hardColor;
    if (difficultyLabel) {
        difficultyLabel->SetText(difficulty.word);
        difficultyLabel->SetColor(color);
    }
    for (size_t i = 0; i < difficultyPips.size(); ++i) {
        // With two lit, pips 0 and 1 take the difficulty colour and later ones the unlit colour.
        if (difficultyPips[i])
            difficultyPips[i]->SetColor(static_cast<int>(i) < difficulty.litPips ? color : difficultyPipUnlit);
    }
}

void PvPOpponentCard::OnAttack() {
    // Does nothing until Setup has supplied both an entry and a controller.
    if (_entry && _controller) _controller->OnAttackOpponent(_entry);
}

}  // namespace qv::legacy
