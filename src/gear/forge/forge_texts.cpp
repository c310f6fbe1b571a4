/*
 * Turns stats, rarities, materials and amounts into the short strings that the forge's widgets
 * show. The functions keep no state, so they can be called in any order. ReferenceAccessoryStats
 * builds its line from ArtifactStat, which asks IsPveOnlyArtifactStat which wording to use.
 */
#include "gear/forge/forge_texts.h"

#include <fmt/format.h>

#include <cmath>

#include "base/format.h"
#include "base/strings.h"
#include "core/profile/profile_records.h"
#include "economy/gear_upgrade_manager.h"

namespace qv::Forge {
namespace {

// The two-way choice of short name relies on IsPveOnlyArtifactStat accepting just these two stats:
// a third one added there would read "LIFESTEAL" here. A crit value of 8 gives "+8% CRIT  •  PVE
// ONLY".
std::string ArtifactStat(GearStatType stat, int value) {
    if (!IsPveOnlyArtifactStat(stat)) return fmt::format("+{}% {}", value, StatDisplayName(stat));
    return fmt::format("+{}% {}  •  PVE ONLY", value, stat == GearStatType::CritChance ? "CRIT" : "LIFESTEAL");
}

}  // namespace

std::string RarityCaption(Rarity rarity) { return ToUpper(ToString(rarity)); }

std::string StatDisplayName(GearStatType stat) {
    switch (stat) {
        case GearStatType::Attack: return "ATTACK";
        case GearStatType::HP: return "HEALTH";
        case GearStatType::Defense: return "DEFENSE";
        case GearStatType::CritChance: return "CRIT CHANCE";
        case GearStatType::LifeSteal: return "LIFE STEAL";
        // Any stat without a case of its own reads as "SPEED".
        default: return "SPEED";
    }
}

bool IsPveOnlyArtifactStat(GearStatType stat) {
    return stat == GearStatType::CritChance || stat == GearStatType::LifeSteal;
}

std::string ReferenceAccessoryStats(const OwnedGearData& gear) {
    std::string line = ArtifactStat(gear.primaryStat, GearUpgradeManager::GetEffectivePrimaryValue(gear));
    // Only a primary crit stat earns this note; a secondary one gets just its own "PVE ONLY" mark.
    if (gear.primaryStat == GearStatType::CritChance) line += "  •  CRITS DEAL +50% DAMAGE";
    if (gear.hasSecondaryStat) {
        line += "   " + ArtifactStat(gear.secondaryStat, GearUpgradeManager::GetEffectiveSecondaryValue(gear));
    }
    return line;
}

std::string GetSourceHint(ItemCategory category) {
    switch (category) {
        case ItemCategory::UpgradeIronOre: return "Drops from all stages";
        case ItemCategory::UpgradeSteelIngot: return "Drops from Chapter 2+ stages";
        case ItemCategory::UpgradeMythrilShard: return "Drops from Chapter 5+ stages";
        case ItemCategory::UpgradeStardust: return "Drops from Chapter 9 stages";
        case ItemCategory::RelicShardUncommon: return "Drops from Frostspire";
        case ItemCategory::RelicShardRare: return "Drops from Tempest Wyvern";
        case ItemCategory::RelicShardEpic: return "Drops from Inferno Demon";
        case ItemCategory::RelicShardLegendary: return "Drops from Pyralis the Eternal";
        default: return "Earned through gameplay";
    }
}

std::string ShortMaterialName(std::string_view displayName) {
    std::vector<std::string> words = Split(displayName, ' ', EmptyParts::Drop);
    // The size check keeps end() - 2 inside the vector. Three words such as "Rare Relic Shard"
    // become "RELIC SHARD", one word stays whole and an empty name stays empty.
    if (words.size() > 2) words.erase(words.begin(), words.end() - 2);
    return ToUpper(Join(words, " "));
}

std::string FormatReferenceAmount(int64_t value, bool compact) { return compact ? ShortAmount(value) : Grouped(value); }

}  // namespace qv::Forge
