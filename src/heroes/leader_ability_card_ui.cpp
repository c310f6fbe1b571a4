/*
 * Lays out the leader ability card and words its bonuses. Build checks the ability, picks a font
 * and takes the description from BuildBonusText, which gets its figures from DisplayedBonus. Texts
 * that go through DisplayedBonus agree on the percent for the same fraction and level.
 */
#include "heroes/leader_ability_card_ui.h"

#include "base/log.h"
#include "base/math.h"
#include "base/strings.h"
#include "core/definitions/leader_ability.h"
#include "economy/leader_ability_upgrade_manager.h"
#include "engine/assets/assets.h"
#include "engine/ui/widget.h"

namespace qv::LeaderAbilityCardUI {
namespace {

constexpr Color kHeaderGold{1, 0.85f, 0.45f, 1};

int ClampLevel(int level) { return Clamp(level, 1, LeaderAbilityUpgradeManager::MAX_LEADER_LEVEL); }

std::string CrownPrefix(const Font& font) {
    // The font decides the sign: the first of the three it can draw is used, and a font with none
    // of them gets no prefix.
    for (const char32_t sign : {U'♛', U'♔', U'★'}) {
        if (font.HasGlyph(sign)) return EncodeUtf8({&sign, 1}) + "  ";
    }
    return {};
}

}  // namespace

int DisplayedBonus(float fraction, int level) {
    // Rounded after scaling, so a scaled 0.126 reads 13. A level outside the range counts as the
    // nearest end: 0 is taken as 1.
    return RoundToInt(100 * LeaderAbilityUpgradeManager::ScaleBonus(fraction, ClampLevel(level)));
}

std::string BuildBonusText(const LeaderAbility& ability, int level) {
    const std::pair<const char*, float> stats[] = {{"Attack", ability.attackBonusPct},
                                                   {"Defense", ability.defenseBonusPct},
                                                   {"Health", ability.hpBonusPct},
                                                   {"Speed", ability.speedBonusPct}};
    std::vector<std::string> items;
    for (const auto& [label, fraction] : stats) {
        if (fraction > 0) items.push_back(fmt::format("+{}% {}", DisplayedBonus(fraction, level), label));
    }
    // With no positive bonus there is nothing to list, so the authored description stands in.
    if (items.empty()) return ability.description;
    // The last item is taken out so that " and " can go before it: A, B, C becomes "A, B and C",
    // and a single item stands alone.
    const std::string last = items.back();
    items.pop_back();
    return fmt::format("{} gain {}{}.", ability.GetTargetDisplayName(),
                       items.empty() ? "" : Join(items, ", ") + " and ", last);
}

Widget Build(const Widget& parent, const LeaderAbility& ability, const Font& font, int level) {
    if (!parent || !ability.HasAnyBonus()) return {};
    // Settled before the texts, because CrownPrefix has to test the font that will draw the
    // header.
    const Font face = font ? font : Assets::LoadFont("font/body");
    const auto style = [&](float size, Color color, Align align) {
        return TextStyle{.size = size, .bold = true, .color = color, .align = align, .font = face, .minSize = 16};
    };

    Widget card = parent.Add("LeaderAbilityCard").Centered({500, 184}).Sliced("ui/panel_gold");
    card.Add("Header")
        .Box(24, 16, 452, 24)
        .Text(fmt::format("{}LEADER ABILITY · LV {}", CrownPrefix(face), ClampLevel(level)),
              style(18, kHeaderGold, Align::Left))
        .With<Text>()
        .Edit()
        .spacing = 2;
    card.Add("Sep").Box(24, 46, 452, 2).Image(kHeaderGold.WithAlpha(0.35f));
    card.Add("IconSlot").Box(20, 66, 80, 80).Sliced("ui/inset").Add("Icon").Centered({74, 74}).Icon(ability.icon);
    card.Add("NameText")
        .Box(114, 56, 362, 32)
        .Text(OrElse(ability.abilityName, "Leader Ability"), style(26, kWhite, Align::Left));
    card.Add("DescText")
        .Box(114, 92, 362, 74)
        .Text(BuildBonusText(ability, level), style(22, {0.82f, 0.86f, 0.94f, 1}, Align::TopLeft));
    return card;
}

}  // namespace qv::LeaderAbilityCardUI
