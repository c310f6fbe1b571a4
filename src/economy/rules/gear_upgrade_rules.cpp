// The prices and the stat bonuses of gear levels.
#include "economy/rules/gear_upgrade_rules.h"

#include "base/collections.h"
#include "base/math.h"
#include "core/profile/player_profile.h"

namespace qv::GearUpgradeManager {
namespace {

// By the level that is being left.
using Curve = std::array<int, MAX_GEAR_LEVEL>;

// clang-format off
constexpr Curve GoldCurve{100, 200, 400, 700, 1100, 1600, 2300, 3200, 4500, 6500,
                          8000, 10000, 12500, 15500, 19000, 23000, 28000, 34000, 41000, 50000};
// Index 0 is the step from level 0 to 1. Iron and steel end with the step from 9 to 10; from level
// 10 on, mythril and stardust carry the price alone.
constexpr Curve ArmorIronCurve     {6, 10, 15, 21, 28, 36, 40, 36, 30, 24, 0,  0,  0,  0,  0,  0,  0,  0,  0,  0};
constexpr Curve ArmorSteelCurve    {0,  0,  0,  0,  0,  1,  3,  5,  8, 12, 0,  0,  0,  0,  0,  0,  0,  0,  0,  0};
constexpr Curve ArmorMythrilCurve  {0,  0,  0,  0,  0,  0,  0,  1,  3,  6, 8, 10, 12, 14, 16, 18, 21, 24, 28, 32};
constexpr Curve ArmorStardustCurve {0,  0,  0,  0,  0,  0,  0,  0,  0,  2, 3,  4,  5,  6,  8, 10, 12, 15, 18, 22};
// Uncommon and rare shards likewise stop at level 10, and epic and legendary shards take over.
constexpr Curve RelicUncommonCurve {2,  2,  2,  2,  3,  3,  4,  4,  5,  5, 0,  0,  0,  0,  0,  0,  0,  0,  0,  0};
constexpr Curve RelicRareCurve     {0,  0,  0,  0,  1,  1,  2,  2,  3,  3, 0,  0,  0,  0,  0,  0,  0,  0,  0,  0};
constexpr Curve RelicEpicCurve     {0,  0,  0,  0,  0,  0,  1,  1,  2,  2, 3,  3,  4,  4,  5,  5,  6,  7,  8, 10};
constexpr Curve RelicLegendaryCurve{0,  0,  0,  0,  0,  0,  0,  0,  1,  1, 1,  1,  1,  1,  1,  2,  2,  2,  3,  4};
// clang-format on

struct Material {
    // The category is what stock is counted by; the name is only carried along for display.
    ItemCategory category;
    const char* displayName;
    // A reference, so the curve has to outlive the row; the curves here are constants of the file.
    const Curve& curve;
};

// The order matters: requirement rows come out in it, FirstMaterial takes the front one, and
// ArmorMaterialOf picks by position.
constexpr std::array<Material, 4> kArmorMaterials{{
    {ItemCategory::UpgradeIronOre, "Iron Ore", ArmorIronCurve},
    {ItemCategory::UpgradeSteelIngot, "Steel Ingot", ArmorSteelCurve},
    {ItemCategory::UpgradeMythrilShard, "Mythril Shard", ArmorMythrilCurve},
    {ItemCategory::UpgradeStardust, "Stardust", ArmorStardustCurve},
}};

// Here too the order decides which shard is named first.
constexpr std::array<Material, 4> kRelicMaterials{{
    {ItemCategory::RelicShardUncommon, "Uncommon Relic Shard", RelicUncommonCurve},
    {ItemCategory::RelicShardRare, "Rare Relic Shard", RelicRareCurve},
    {ItemCategory::RelicShardEpic, "Epic Relic Shard", RelicEpicCurve},
    {ItemCategory::RelicShardLegendary, "Legendary Relic Shard", RelicLegendaryCurve},
}};

// What a rarity multiplies. Gold is a whole factor and stays exact, while material amounts are
// rounded after multiplying. The bonus per level is in basis points, so 1200 is 12 percent.
struct RarityFactors {
    int gold;
    float armorMaterials;
    float relicShards;
    int relicBonusBp;
};

RarityFactors FactorsOf(Rarity rarity) {
    switch (rarity) {
        case Rarity::Common: return {1, 1.0f, 1.0f, 1200};
        case Rarity::Uncommon: return {1, 1.0f, 1.0f, 1300};
        case Rarity::Rare: return {2, 1.5f, 1.5f, 1500};
        case Rarity::Epic: return {4, 2.0f, 2.0f, 2000};
        case Rarity::Legendary: return {8, 3.0f, 3.0f, 2500};
    }
    return {8, 3.0f, 1.0f, 1500};
}

constexpr int kBasisPoints = 10'000;

bool IsRelic(const OwnedGearData& gear) { return gear.slot == GearSlot::Weapon; }
// Keeps any level inside the curves: below 0 reads the first entry, 20 and above the last. GoldAt
// therefore still gives a price at the highest level, and it takes CanUpgrade to tell that there
// is no next step.
int CurveIndex(int level) { return Clamp(level, 0, MAX_GEAR_LEVEL - 1); }
int GoldAt(const OwnedGearData& gear, int level) {
    return RarityMultiplier(gear.rarity) * GoldCurve[CurveIndex(level)];
}

// Rows for the one step that leaves the given level; none from the highest level on. An Epic armor
// piece at level 6 needs 40 * 2 = 80 iron and 3 * 2 = 6 steel.
std::vector<MaterialRequirement> MaterialsAt(const OwnedGearData& gear, int level) {
    std::vector<MaterialRequirement> rows;
    if (level >= MAX_GEAR_LEVEL) return rows;
    const RarityFactors factors = FactorsOf(gear.rarity);
    const float factor = IsRelic(gear) ? factors.relicShards : factors.armorMaterials;
    for (const Material& material : IsRelic(gear) ? kRelicMaterials : kArmorMaterials) {
        const int amount = RoundToInt(factor * material.curve[CurveIndex(level)]);
        // A curve entry of 0 means that the material plays no part in this step, so it gets no
        // row.
        if (amount > 0) rows.push_back({material.category, amount, material.displayName});
    }
    return rows;
}

// Adds one step to a running total, with a single row for each category. HasMaterials relies on
// that, as it compares each row with the whole stock.
void AddLevel(AggregateCost& cost, const OwnedGearData& gear, int level) {
    cost.goldCost += GoldAt(gear, level);
    for (MaterialRequirement& row : MaterialsAt(gear, level)) {
        if (auto* known = FindBy(cost.materials, &MaterialRequirement::category, row.category)) {
            known->amount += row.amount;
        } else {
            cost.materials.push_back(std::move(row));
        }
    }
}

const Material& ArmorMaterialOf(Rarity rarity) {
    switch (rarity) {
        case Rarity::Common: return kArmorMaterials[0];
        case Rarity::Rare: return kArmorMaterials[1];
        case Rarity::Epic: return kArmorMaterials[2];
        default: return kArmorMaterials[3];
    }
}

// At the highest level there are no rows, so a usual material stands in with amount 0 and the
// callers still have a category and a name.
MaterialRequirement FirstMaterial(const OwnedGearData& gear) {
    const std::vector<MaterialRequirement> rows = GetMaterialRequirements(gear);
    if (!rows.empty()) return rows.front();
    const Material& usual = IsRelic(gear) ? kRelicMaterials.front() : ArmorMaterialOf(gear.rarity);
    return {usual.category, 0, usual.displayName};
}

// Sums one stat over the hero's equipped pieces at their current levels, as a fraction. A piece
// whose primary and secondary stat are the same counts with both: 12 and 5 give 0.17. No hero id,
// no equipment or an empty slot adds nothing.
float EquippedFraction(const PlayerProfile& profile, std::string_view heroId, GearStatType stat) {
    const HeroEquipment* equipment = heroId.empty() ? nullptr : profile.FindEquipment(heroId);
    if (!equipment) return 0;
    float fraction = 0;
    for (const GearSlot slot : kGearSlots) {
        const OwnedGearData* gear = profile.GetGearByInstanceId(equipment->GetInstanceIdForSlot(slot));
        if (!gear) continue;
        if (gear->primaryStat == stat) fraction += GetEffectivePrimaryValue(*gear) / 100.0f;
        if (gear->secondaryStat == stat) fraction += GetEffectiveSecondaryValue(*gear) / 100.0f;
    }
    return fraction;
}

}  // namespace

std::vector<MaterialRequirement> GetMaterialRequirements(const OwnedGearData& gear) {
    return MaterialsAt(gear, gear.level);
}
int GetGoldCost(const OwnedGearData& gear) { return GoldAt(gear, gear.level); }
int RarityMultiplier(Rarity rarity) { return FactorsOf(rarity).gold; }

// Sums the steps from the piece's level up to the target, which is capped at the highest level; a
// target at or below the current level costs nothing. Common armor from 5 to 7 takes 1600 + 2300 =
// 3900 gold, 36 + 40 = 76 iron and 1 + 3 = 4 steel. All twenty steps at Legendary's factor of 8
// come to 2,092,800 gold, well within an int.
AggregateCost GetAggregateCost(const OwnedGearData& gear, int targetLevel) {
    AggregateCost cost;
    for (int level = std::max(gear.level, 0); level < std::min(targetLevel, MAX_GEAR_LEVEL); ++level) {
        AddLevel(cost, gear, level);
    }
    return cost;
}

// Each row is checked on its own against the full stock, so a category must not appear twice: with
// 40 iron held, two rows of 30 would both pass.
bool HasMaterials(const PlayerProfile& profile, const std::vector<MaterialRequirement>& materials) {
    return AllOf(materials, [&](const MaterialRequirement& row) {
        return profile.GetItemCount(ToString(row.category)) >= row.amount;
    });
}

// Pays for the steps one after another on a running total and stops at the first that gold or
// materials do not cover. The total never shrinks, so no later step could fit. Common armor at
// level 0 with 250 gold and enough iron reaches 1: the first step takes 100, both together 300.
int GetMaxAffordableLevel(const PlayerProfile& profile, const OwnedGearData& gear) {
    if (IsArtifactUpgradeUnavailable(gear)) return gear.level;
    AggregateCost cost;
    for (int level = std::max(gear.level, 0); level < MAX_GEAR_LEVEL; ++level) {
        AddLevel(cost, gear, level);
        if (profile.gold < cost.goldCost || !HasMaterials(profile, cost.materials)) return level;
    }
    return MAX_GEAR_LEVEL;
}

bool CanUpgrade(const OwnedGearData& gear) {
    return !IsArtifactUpgradeUnavailable(gear) && gear.level < MAX_GEAR_LEVEL;
}

// CanUpgrade comes first because the costs alone do not rule out a piece at the highest level or
// an artifact.
bool CanAfford(const PlayerProfile& profile, const OwnedGearData& gear) {
    return CanUpgrade(gear) && profile.gold >= GetGoldCost(gear) &&
           HasMaterials(profile, GetMaterialRequirements(gear));
}

bool IsArtifactUpgradeUnavailable(const OwnedGearData& gear) {
    // Either sign is enough: a template name with this prefix bars a piece in another slot too.
    return gear.slot == GearSlot::Artifact || gear.templateName.starts_with("Artifact_");
}

ItemCategory GetMaterialCategory(const OwnedGearData& gear) { return FirstMaterial(gear).category; }
std::string GetMaterialName(const OwnedGearData& gear) { return FirstMaterial(gear).displayName; }
int GetMaterialCost(const OwnedGearData& gear) { return FirstMaterial(gear).amount; }
ItemCategory GetMaterialCategory(Rarity rarity) { return ArmorMaterialOf(rarity).category; }
std::string GetMaterialName(Rarity rarity) { return ArmorMaterialOf(rarity).displayName; }

// Only relics vary by rarity; other gear gets the same bonus at each rarity.
int GetStatBonusPerLevelBp(const OwnedGearData& gear) {
    return IsRelic(gear) ? FactorsOf(gear.rarity).relicBonusBp : STAT_BONUS_PER_LEVEL_BP;
}

float GetStatBonusPerLevel(const OwnedGearData& gear) {
    return GetStatBonusPerLevelBp(gear) / static_cast<float>(kBasisPoints);
}

// Grows the base by the bonus per level in whole basis points, without compounding, then rounds. A
// base of 12 at level 3 with 1500 gives 12 * 14500 / 10000 = 17.4, so 17. A base of 2 at level 1
// would round from 2.3 back to 2, and the minimum of one point per level lifts it to 3.
int GetEffectiveValueAtLevel(const OwnedGearData& gear, int baseValue, int level) {
    // Without this, the minimum per level would give points to a stat that the piece does not
    // have.
    if (baseValue <= 0) return 0;
    // Held in 64 bits so that the product below is computed in 64 bits as well.
    const int64_t levels = Clamp(level, 0, MAX_GEAR_LEVEL);
    const int64_t product = baseValue * (kBasisPoints + levels * GetStatBonusPerLevelBp(gear));
    // The product is far below 2^53, so a tie is still exact after the division.
    const int64_t scaled = RoundToInt64(static_cast<double>(product) / kBasisPoints);
    // Every level adds at least one point, however small the stat.
    return SaturateToInt(std::max(scaled, baseValue + levels));
}

int GetEffectivePrimaryValue(const OwnedGearData& gear) {
    return GetEffectiveValueAtLevel(gear, gear.primaryValue, gear.level);
}

int GetEffectiveSecondaryValue(const OwnedGearData& gear) {
    // The flag decides, whatever value is stored beside it.
    return gear.hasSecondaryStat ? GetEffectiveValueAtLevel(gear, gear.secondaryValue, gear.level) : 0;
}

PercentBonuses GetEquippedPercentBonuses(const PlayerProfile& profile, std::string_view heroAssetName) {
    // Each stat walks the hero's slots anew; the name given is the id that the equipment is looked
    // up by.
    const auto of = [&](GearStatType stat) { return EquippedFraction(profile, heroAssetName, stat); };
    return {of(GearStatType::HP), of(GearStatType::Attack), of(GearStatType::Defense), of(GearStatType::Speed)};
}

SpecialPercents GetEquippedSpecialPercents(const PlayerProfile& profile, std::string_view heroAssetName) {
    return {EquippedFraction(profile, heroAssetName, GearStatType::CritChance),
            EquippedFraction(profile, heroAssetName, GearStatType::LifeSteal)};
}

}  // namespace qv::GearUpgradeManager
