/*
 * Fills one hero card and then lays marks over its border: element badge, boss matchup chip,
 * leader mark and, for a new hero, an outline with one pulse. Setup runs these steps in turn. The
 * marks are added and nothing here takes them off, so a card is set up once and a redrawn list
 * needs new cards.
 */
#include "prep/squad/hero_picker_card.h"

#include <cmath>

#include "base/format.h"
#include "base/strings.h"
#include "battle/rules/element_matrix.h"
#include "core/definitions/hero_data.h"
#include "engine/ui/ui.h"
#include "prep/battle_choice.h"
#include "prep/squad/hero_sort_util.h"
#include "ui/common/element_badge.h"
#include "ui/common/reward_box_ui.h"

namespace qv {
namespace {

struct MatchupLook {
    const char* word;
    // A factor on damage, where 1 is no bonus. The chip prints the part above 1, so 1.25 would
    // show 0.25 as a percentage.
    float damageMultiplier;
    Color accent;
    Color background;
    Color outline;
    float outlineWidth;
};

constexpr MatchupLook kStrong{"STRONG",
                              ElementMatrix::COUNTER_DAMAGE_MULT,
                              {0.18f, 0.78f, 0.42f},
                              {0.03f, 0.15f, 0.11f, 0.98f},
                              {0.36f, 0.93f, 0.45f, 0.98f},
                              4};
constexpr MatchupLook kGloam{
    "GLOAM", ElementMatrix::GLOAM_DAMAGE_MULT, {0.73f, 0.64f, 1}, {0.12f, 0.08f, 0.2f, 0.98f}, {0.7f, 0.58f, 1, 0.82f},
    2};

void BuildMatchupChip(const Widget& host, const MatchupLook& look) {
    host.Add("ElementMatchupChip")
        .BottomRight({160, 32}, {-14, 80})
        .Sliced("ui/fill_small", look.background)
        .Outline(look.accent.WithAlpha(0.95f), {1.5f, -1.5f})
        .Label(fmt::format("{}  +{}", look.word, Percent(look.damageMultiplier - 1)),
               {.size = 19, .bold = true, .color = look.accent, .minSize = 12, .wrap = false}, {7, 2});
}

}  // namespace

QV_COMPONENT(HeroPickerCard);

void HeroPickerCard::Setup(const OwnedHero& hero, bool alreadyEquipped, Action onPicked, bool showNewBadge) {
    groundImage->SetSprite(RewardBoxUI::FrameSpriteForRarity(hero.data->rarity));
    borderImage->SetSprite("ui/card_frame_" + ToLower(ToString(hero.data->rarity)));
    portraitImage->SetSprite(hero.data->portrait);
    nameText->SetText(hero.data->heroName);
    levelText->SetText(fmt::format("Lv {}", hero.level));
    alreadyEquippedOverlay.Active(alreadyEquipped);
    tapButton->SetHandler(this, std::move(onPicked));
    // A hero already in the squad stays visible but cannot be tapped, which keeps it from being
    // put in a second slot.
    tapButton->SetInteractable(!alreadyEquipped);

    ApplyElementInfo(hero);
    ApplyLeaderMark(hero);
    if (!showNewBadge) return;
    Widget(borderImage).Outline({1, 0.78f, 0.24f, 0.96f});
    StartRoutine(NewHeroPulse());
}

// The badge goes on first, since the method returns early when there is no boss element or no
// matchup.
void HeroPickerCard::ApplyElementInfo(const OwnedHero& hero) {
    using HeroSortUtil::Matchup;
    const Widget host = borderImage;
    ElementBadge::Attach(host, hero.data->element, 48, {32, -32}, {0, 1}, true);

    const std::optional<Element> boss = BattleChoice::BossElement();
    const Matchup matchup = boss ? HeroSortUtil::BossMatchupPriority(hero, *boss) : Matchup::None;
    if (matchup == Matchup::None) return;
    // Any matchup but None and Strong takes the Gloam look, so a new Matchup value needs its own
    // case here.
    const MatchupLook& look = matchup == Matchup::Strong ? kStrong : kGloam;
    host.Outline(look.outline, {look.outlineWidth, -look.outlineWidth});
    BuildMatchupChip(host, look);
}

void HeroPickerCard::ApplyLeaderMark(const OwnedHero& hero) {
    const LeaderAbility& ability = hero.data->leaderAbility;
    if (!ability.HasAnyBonus()) return;
    Widget(borderImage)
        .Add("LeaderMark")
        .Place({1, 1}, {48, 48}, {-32, -32})
        .Sliced("ui/fill_small", {0.1f, 0.09f, 0.16f, 0.92f})
        .Outline({0.91f, 0.74f, 0.35f, 0.9f}, {1.5f, -1.5f})
        .Add("Icon")
        .Stretch(4)
        .Icon(OrElse(ability.icon, "icon/star"));
}

Routine HeroPickerCard::NewHeroPulse() {
    // The max cuts off the lower half of the sine: at t = 0.25 the scale peaks at 1.025, and from
    // 0.5 on it stays 1.
    const auto swell = [this](float t) { Widget(this).Scale(1 + 0.025f * std::max(0.0f, std::sin(kTau * t))); };
    co_await Animate(1.15f, swell, TimeBase::Unscaled);
    Widget(this).Scale(1);
}

}  // namespace qv
