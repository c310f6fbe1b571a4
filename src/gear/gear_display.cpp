/*
 * Turns gear data into the text, colours, sprite keys and stat totals that the screens print. The
 * functions keep no state of their own: they work from their arguments, some with help from the
 * gear database, the template resolver or the upgrade rules. SetShown differs in that it changes
 * the canvas group it is given.
 */
#include "gear/gear_display.h"

#include "base/format.h"
#include "base/strings.h"
#include "core/definitions/gear_database.h"
#include "core/definitions/template_resolver.h"
#include "economy/gear_upgrade_manager.h"
#include "engine/ui/canvas.h"

namespace qv::GearDisplay {

// A stat outside these four is dropped without notice, so a piece that has nothing else totals
// zero.
void StatTotals::AddStat(GearStatType stat, int value) {
    switch (stat) {
        case GearStatType::HP: hp += value; break;
        case GearStatType::Attack: attack += value; break;
        case GearStatType::Defense: defense += value; break;
        case GearStatType::Speed: speed += value; break;
        default: break;
    }
}

// Both stats go into the same totals, so a piece whose primary and secondary stat are alike adds
// them up: 10 and 4 attack make 14.
StatTotals AccumulateStats(const OwnedGearData* gear) {
    StatTotals totals;
    if (!gear) return totals;
    totals.AddStat(gear->primaryStat, GearUpgradeManager::GetEffectivePrimaryValue(*gear));
    if (gear->hasSecondaryStat) {
        totals.AddStat(gear->secondaryStat, GearUpgradeManager::GetEffectiveSecondaryValue(*gear));
    }
    return totals;
}

Color ColorForRarity(Rarity rarity) {
    switch (rarity) {
        case Rarity::Common: return {0.78f, 0.78f, 0.82f, 1};
        case Rarity::Uncommon: return {0.36f, 0.76f, 0.49f, 1};
        case Rarity::Rare: return {0.31f, 0.57f, 0.91f, 1};
        case Rarity::Epic: return {0.66f, 0.45f, 0.84f, 1};
        case Rarity::Legendary: return {1, 0.78f, 0.2f, 1};
    }
    // Reached by a value that matches none of the cases.
    return kWhite;
}

std::string SlotSpriteFor(Rarity rarity) {
    // A rarity ranked zero or below takes the common tile.
    return "ui/slot_" + ToLower(ToString(RarityRank(rarity) > 0 ? rarity : Rarity::Common));
}

std::string NameOf(const OwnedGearData& gear) {
    const GearTemplate* kind = GearDatabase::GetTemplateByName(gear.templateName);
    return kind ? kind->gearName : ToString(gear.slot);
}

std::string IconOf(const OwnedGearData& gear) { return TemplateResolver::Resolve(gear.templateName).icon; }

std::string StatLabel(GearStatType stat) {
    switch (stat) {
        case GearStatType::CritChance:
            return "Crit Chance <size=70%><color=#F0C96A>(PVE ONLY • CRITS DEAL +50% DAMAGE)</color></size>";
        case GearStatType::LifeSteal: return "Life Steal <size=70%><color=#F0C96A>(PVE ONLY)</color></size>";
        default: return ToString(stat);
    }
}

std::string ShortMaterialName(ItemCategory category, std::string_view displayName) {
    switch (category) {
        case ItemCategory::UpgradeMaterial: return "GEMSTONE";
        case ItemCategory::UpgradeIronOre: return "IRON";
        case ItemCategory::UpgradeSteelIngot: return "STEEL";
        case ItemCategory::UpgradeMythrilShard: return "MYTHRIL";
        case ItemCategory::UpgradeStardust: return "STARDUST";
        case ItemCategory::RelicShardUncommon: return "UNCOMMON";
        case ItemCategory::RelicShardRare: return "RARE";
        case ItemCategory::RelicShardEpic: return "EPIC";
        case ItemCategory::RelicShardLegendary: return "LEGENDARY";
        default: break;
    }
    // Categories without a fixed word above come here. A blank display name gives way to the
    // category's name. "Moon Shard" becomes "MOON"; the space in front of each word keeps a name
    // that begins with it, such as "Ore Dust", whole.
    std::string name = IsBlank(displayName) ? ToString(category) : std::string(displayName);
    for (const char* word : {" Shard", " Ingot", " Ore"}) name = Replace(name, word, "");
    return ToUpper(name);
}

std::string MaxUpgradeMessage(const OwnedGearData& gear, int targetLevel) {
    const GearUpgradeManager::AggregateCost cost = GearUpgradeManager::GetAggregateCost(gear, targetLevel);
    // Going from level 3 to 7 asks about 4 levels, and the price is one sum for the whole climb.
    // Materials follow, one to a line, or not at all if none are needed.
    std::string message = fmt::format("Upgrade {} levels to Lv.{}?\n\n{} Gold", targetLevel - gear.level, targetLevel,
                                      Grouped(cost.goldCost));
    for (const GearUpgradeManager::MaterialRequirement& material : cost.materials)
        message += fmt::format("\n{}x {}", Grouped(material.amount), material.displayName);
    return message;
}

// Alpha alone would leave an unseen group catching taps. The IsShown tests of the tooltip and the
// upgrade popup compare this alpha with 0.01, so the two values must stay on either side of that.
void SetShown(CanvasGroup& group, bool shown) {
    group.SetAlpha(shown ? 1 : 0);
    group.SetBlocksTaps(shown);
    group.SetInteractable(shown);
}

}  // namespace qv::GearDisplay
