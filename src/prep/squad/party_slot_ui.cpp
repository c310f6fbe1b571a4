/*
 * Shows one squad slot and passes taps on the slot and on its delete button to two separate
 * callbacks. SetHero can be called again with another hero or with none: it switches between the
 * empty and filled looks first, and fills in the rest only for a hero. The added-hero animation is
 * a separate call and belongs after SetHero, as it plays only while the filled look is visible.
 */
#include "prep/squad/party_slot_ui.h"

#include <cmath>

#include "base/format.h"
#include "base/log.h"
#include "base/strings.h"
#include "core/definitions/hero_data.h"
#include "core/definitions/owned_hero.h"
#include "engine/ui/ui.h"
#include "guild/ui/guild_assets.h"
#include "ui/common/reward_box_ui.h"

namespace qv {
namespace {

std::string LeaderIcon(const HeroData& hero) {
    const GuildAssets& guildArt = GuildAssets::Load();
    return OrElse(hero.leaderAbility.icon, OrElse(guildArt.iconCrown, guildArt.iconShield));
}

}  // namespace

QV_COMPONENT(PartySlotUI);

void PartySlotUI::OnCreate() {
    deleteButton->SetHandler(this, [this] {
        Log::Info("[PartySlotUI] Click absorbed by delete button on {}", GetNode().Name());
        if (OnDeleteTapped) OnDeleteTapped();
    });
}

void PartySlotUI::OnPointerClick(const PointerEvent&) {
    Log::Info("[PartySlotUI] Slot tapped on {} — OnSlotTapped null? {}", GetNode().Name(), BoolText(!OnSlotTapped));
    if (OnSlotTapped) OnSlotTapped();
}

void PartySlotUI::SetHero(const OwnedHero* hero, std::string_view slotLabel, bool isLeader) {
    // A hero without data counts as an empty slot, so nothing below reads through a null.
    const bool present = hero && hero->data;
    emptyState.Active(!present).SetText(slotLabel);
    filledState.Active(present);
    Widget(deleteButton).Active(present);
    const std::string badge = present && isLeader ? LeaderIcon(*hero->data) : "";
    leaderCrown.Active(!badge.empty()).Icon(badge);
    if (!present) return;

    const HeroData& data = *hero->data;
    portraitImage->SetSprite(data.portrait);
    heroNameText->SetText(data.heroName);
    heroDescText->SetText(fmt::format("Lv {} • {}", hero->level, slotLabel));

    const Rarity border = data.rarity == Rarity::Uncommon ? Rarity::Common : data.rarity;
    groundImage->SetSprite(RewardBoxUI::FrameSpriteForRarity(data.rarity));
    borderImage->SetSprite("ui/card_frame_" + ToLower(ToString(border)));
    for (const Ref<Image>& ornament : {borderDecoLeft, borderDecoRight}) {
        ornament->SetColor(RewardBoxUI::RarityColorFor(border));
    }
}

void PartySlotUI::PlayHeroAddedFeedback() {
    // A second call during the animation starts it over instead of running two at once.
    if (filledState->IsActiveInHierarchy()) RestartRoutine(_heroAddedFeedbackRoutine, HeroAddedFeedbackRoutine());
}

Routine PartySlotUI::HeroAddedFeedbackRoutine() {
    constexpr Color kFlash{1, 0.78f, 0.26f, 1};
    const auto swell = [this, kFlash](float t) {
        // Swells from 1 to 1.075 at the halfway point and back, while the border fades from gold
        // to white.
        filledState.Scale(1 + 0.075f * std::sin(kPi * t));
        borderImage->SetColor(Lerp(kFlash, kWhite, t));
    };
    co_await Animate(0.34f, swell, TimeBase::Unscaled);
    // The sine of a float pi is not exactly 0, so the scale is set back exactly.
    filledState.Scale(1);
}

}  // namespace qv
