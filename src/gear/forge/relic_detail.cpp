/*
 * Builds the chips and buttons of the forge bar once, then fills them and the rest of the detail
 * panel from the player's profile and one relic. BuildForgeBarParts must come before BindForgeBar,
 * which writes into the chips and buttons stored in the view. The bind functions can run again at
 * every refresh: they keep no state of their own and set text, tint and visibility anew from their
 * arguments. Clicks go back to the screen held by the view, whose in-flight flag in turn decides
 * how the buttons look.
 */
#include "gear/forge/relic_detail.h"

#include "base/math.h"
#include "base/strings.h"
#include "core/definitions/hero_database.h"
#include "core/definitions/item_database.h"
#include "core/definitions/template_resolver.h"
#include "core/profile/player_profile.h"
#include "engine/ui/ui.h"
#include "gear/forge/artifact_slot.h"
#include "gear/forge/forge_style.h"
#include "gear/forge/forge_texts.h"
#include "gear/forge/upgrade_scene_controller.h"
#include "ui/common/locked_button.h"

namespace qv::Forge {
namespace {

using namespace GearUpgradeManager;

// Smallest filled share of the level bar, so that a relic at level 0 still shows a thin strip of
// colour.
constexpr float kLevelBarSliver = 0.018f;

// The braces fill ReferenceCostChip by position: root, icon, label, value. Label and value start
// empty and get their text when a relic is bound, except for the gold label.
ReferenceCostChip BuildReferenceCostChip(const Widget& parent, std::string_view name) {
    const Widget root =
        parent.Add(fmt::format("CostChip_{}", name)).Image(kClear).Button().Tints(ReferenceButtonColors);
    return {root, root.Add("Icon"),
            AddReferenceText(root, "Label", "",
                             {.size = 15, .bold = true, .color = ReferenceMuted, .align = Align::Left, .minSize = 9}),
            AddReferenceText(
                root, "Value", "",
                {.size = 24, .bold = true, .align = Align::Left, .minSize = 12, .overflow = TextOverflow::Ellipsis})};
}

// The face is returned with the button because BindButtons hands it to LockedButton::Set each time
// the lock state changes.
ActionButton BuildReferenceActionButton(const Widget& parent, std::string_view name, const Sprite& face) {
    const Widget root = parent.Add(name).Sliced(face).Button().Tints(ReferenceButtonColors);
    return {root, AddReferenceText(root, "Text", "", {.size = 23, .bold = true, .minSize = 17}).Stretch({12, 7}), face};
}

// At the highest level the arrow goes and "MAX" takes the place of the next value, so whatever is
// passed as `next` is then not shown.
void BindReferenceStatRow(const StatRow& row, GearStatType stat, int current, int next, bool atMax) {
    row.label.SetText(StatDisplayName(stat));
    row.value.SetText(fmt::format("+{}%", current));
    row.arrow.Active(!atMax);
    row.nextValue.SetText(atMax ? "MAX" : fmt::format("+{}%", next)).Tint(atMax ? ReferenceGoldHot : ReferenceGreen);
}

void BindStats(const ForgeView& view, const OwnedGearData& relic, Sprite (*statIcon)(GearStatType)) {
    // `current` is the value already raised to the relic's level, while `base` is the raw one from
    // which the value one level up is computed. Passing the current value as `base` would count
    // the level twice.
    const auto bind = [&](const StatRow& row, GearStatType stat, int current, int base) {
        row.icon.Icon(statIcon(stat));
        BindReferenceStatRow(row, stat, current, GetEffectiveValueAtLevel(relic, base, relic.level + 1),
                             !CanUpgrade(relic));
    };
    bind(view.statRows[0], relic.primaryStat, GetEffectivePrimaryValue(relic), relic.primaryValue);
    bind(view.statRows[1], relic.secondaryStat, GetEffectiveSecondaryValue(relic), relic.secondaryValue);
    // The second row is filled in either case and then shown or hidden, so a row hidden for one
    // relic comes back for the next that has a second stat.
    view.statRows[1].root.Active(relic.hasSecondaryStat);
}

// Owning exactly the cost counts as enough: 5/5 takes the `enough` colour, 4/5 the `lacking` one.
// Only the owned amount is coloured, through a rich-text tag.
void BindAmounts(const ReferenceCostChip& chip, int64_t owned, int64_t cost, bool compact, const ForgeBarLook& look) {
    chip.value.SetText(fmt::format("<color=#{}>{}</color>/{}", (owned < cost ? look.lacking : look.enough).ToHex(),
                                   FormatReferenceAmount(owned, compact), FormatReferenceAmount(cost, compact)));
}

void BindMaterial(UpgradeSceneController& screen, const ReferenceCostChip& chip, const MaterialRequirement& material) {
    const ItemData* item = ItemDatabase::GetItem(material.category);
    chip.icon.Icon(item ? item->icon : "");
    chip.label.SetText(ShortMaterialName(material.displayName));
    // The category and the chip are captured by value, as the click comes long after `material`,
    // an element of the caller's vector, may be gone.
    chip.root.Button(screen, [&screen, category = material.category, anchor = chip.root] {
        screen.ShowDropTooltip(category, anchor);
    });
}

// Why MAX cannot go: it raises a relic by two levels or more at once.
std::string MaxLockedReason(bool atMax, int affordableLevels) {
    // The order matters: at the highest level the count is 0 as well, and without this first test
    // the player would be told to gather materials.
    if (atMax) return "This relic is at its highest level.";
    if (affordableLevels == 1) return "You can afford one level now: tap UPGRADE.";
    return "Not enough materials or gold for the next level.";
}

// UPGRADE needs one affordable level and MAX needs two, and both are locked while an upgrade is in
// flight. The refusal layer is active only if the price is what stands in the way, so taps during
// an upgrade or at the highest level do not reach it.
void BindButtons(const ForgeView& view, const PlayerProfile& profile, const OwnedGearData& relic,
                 const ForgeBarLook& look) {
    const bool atMax = !CanUpgrade(relic);
    const bool idle = !view.screen.IsUpgradeInFlight();
    const bool affordable = !atMax && CanAfford(profile, relic);
    // Its refusal layer tells what is lacking; at the top level the gray face says it all.
    LockedButton::Set(view.upgradeButton.root, !(affordable && idle), view.upgradeButton.face, "");
    view.upgradeButton.root["Refusal"].Active(!atMax && !affordable && idle);
    view.upgradeButton.text.SetText(atMax ? "MAX LEVEL" : "UPGRADE")
        .Tint(affordable && idle ? kWhite : look.upgradeDisabled);

    // Levels to gain, not the target: a relic at level 10 that can be paid up to 13 gives 3 and
    // "MAX +3". With 11 it gives 1, so MAX stays locked and its reason points to UPGRADE.
    const int levels = atMax ? 0 : GetMaxAffordableLevel(profile, relic) - relic.level;
    const bool several = levels >= 2;
    LockedButton::Set(view.maxButton.root, !(several && idle), view.maxButton.face,
                      idle ? MaxLockedReason(atMax, levels) : "");
    view.maxButton.text.SetText(several ? fmt::format("MAX +{}", levels)
                                : atMax ? "MAX LEVEL"
                                        : "MAX UPGRADE")
        .Tint(several && idle ? look.maxEnabled : look.maxDisabled);
}

}  // namespace

void BuildForgeBarParts(ForgeView& view, const Sprite& maxFace, const Sprite& upgradeFace) {
    for (size_t i = 0; i < view.materialChips.size(); ++i) {
        view.materialChips[i] = BuildReferenceCostChip(view.forgeBar, fmt::format("Material_{}", i));
    }
    view.goldChip = BuildReferenceCostChip(view.forgeBar, "Gold");
    // The gold chip has no tooltip, unlike the material chips, so it gives no feedback to a tap.
    // Its label is the same for every relic and is set just once, here.
    view.goldChip.root.NoFeedback();
    view.goldChip.label.SetText("GOLD");

    view.maxButton = BuildReferenceActionButton(view.forgeBar, "MaxUpgrade", maxFace);
    view.maxButton.root.Button(&view.screen, &UpgradeSceneController::OnMaxUpgradeClicked);
    view.upgradeButton = BuildReferenceActionButton(view.forgeBar, "Upgrade", upgradeFace);
    view.upgradeButton.root.Button(&view.screen, &UpgradeSceneController::OnUpgradeClicked);
    // Covers the greyed button while the price is out of reach, so that a tap is answered with what is lacking.
    view.upgradeButton.root.Add("Refusal").Stretch().TapArea(&view.screen, &UpgradeSceneController::OnUpgradeClicked);
}

void BindRelic(ForgeView& view, const PlayerProfile& profile, const OwnedGearData& relic,
               Sprite (*statIcon)(GearStatType)) {
    const auto [icon, displayName] = TemplateResolver::Resolve(relic.templateName);
    // An empty icon is taken as a sign that the template was not resolved, and the raw template
    // name is then shown instead of the display name.
    const std::string name = ToUpper(icon.empty() ? relic.templateName : displayName);
    const Color color = view.screen.RarityColor(relic.rarity);
    const HeroData* hero = HeroDatabase::GetById(view.screen.SelectedHeroId());

    view.relicArt.Icon(icon);
    view.relicAura.Tint(color.WithAlpha(0.13f));
    view.ownerText.SetText(hero ? ToUpper(hero->heroName) + "'S SIGNATURE RELIC" : "SIGNATURE RELIC");
    view.captionNameText.SetText(name);
    view.nameText.SetText(name);
    view.rarityText.SetText(RarityCaption(relic.rarity)).Tint(color);
    // The factor 1.0f forces a float division; two integers would give 0 for every level below the
    // highest. The result becomes the right anchor of the fill, so a relic halfway up fills half
    // the bar.
    const float progress = Clamp(1.0f * relic.level / MAX_GEAR_LEVEL, kLevelBarSliver, 1.0f);
    view.levelFill.Anchors({0, 0}, {progress, 1}, 3).Tint(Lerp(ReferenceBlueHot, color, 0.18f));
    BindStats(view, relic, statIcon);
    RefreshArtifact(view, profile);
}

std::vector<MaterialRequirement> BindForgeBar(ForgeView& view, const PlayerProfile& profile, const OwnedGearData& relic,
                                              const ForgeBarLook& look) {
    const bool atMax = !CanUpgrade(relic);
    std::vector<MaterialRequirement> materials = GetMaterialRequirements(relic);
    // Cuts the list to the chips that exist, and to nothing at the highest level. This touches the
    // display only: CanAfford in BindButtons judges from the relic, not from this list.
    materials.resize(atMax ? 0 : std::min(materials.size(), view.materialChips.size()));
    // With three or more materials the chips have less room, so all amounts, gold included, are
    // written in the short form.
    const bool compact = materials.size() > 2;

    // Chips without a material are hidden but keep their old content, which is overwritten before
    // they are shown again.
    for (size_t i = 0; i < view.materialChips.size(); ++i) view.materialChips[i].root.Active(i < materials.size());
    for (size_t i = 0; i < materials.size(); ++i) {
        const MaterialRequirement& material = materials[i];
        BindMaterial(view.screen, view.materialChips[i], material);
        BindAmounts(view.materialChips[i], profile.GetItemCount(ToString(material.category)), material.amount, compact,
                    look);
    }
    view.goldChip.root.Active(!atMax);
    view.goldChip.icon.Icon(look.goldIcon);
    BindAmounts(view.goldChip, profile.gold, GetGoldCost(relic), compact, look);
    BindButtons(view, profile, relic, look);
    return materials;
}

}  // namespace qv::Forge
