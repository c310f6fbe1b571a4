// Gear levels: what each costs and adds. A Weapon is the hero's relic and is paid for in relic shards; an artifact is
// never upgraded.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "core/enums.h"
#include "core/records/upgrade_records.h"

namespace qv {

struct OwnedGearData;
struct PlayerProfile;

struct GearUpgradeResult {
    bool success = false;
    int previousLevel = 0;
    int newLevel = 0;
    int goldSpent = 0;
    std::vector<TrustedMaterialSpend> materialsSpent;
    std::string errorCode;
    std::string errorMessage;
};

namespace GearUpgradeManager {

inline constexpr int MAX_GEAR_LEVEL = 20;
inline constexpr int STAT_BONUS_PER_LEVEL_BP = 1500;
inline constexpr float STAT_BONUS_PER_LEVEL = 0.15f;
inline constexpr int MAX_COMBINED_STAT_BONUS_BP = 100'000;
inline constexpr float MAX_COMBINED_STAT_BONUS = 10.0f;
inline constexpr std::string_view ArtifactUpgradeUnavailableErrorCode = "artifact_upgrade_unavailable";

struct MaterialRequirement {
    ItemCategory category = ItemCategory::UpgradeIronOre;
    int amount = 0;
    std::string displayName;
};

struct AggregateCost {
    std::vector<MaterialRequirement> materials;
    int goldCost = 0;
};

// Fractions of the hero's base stats: a gear value of 12 is 0.12.
struct PercentBonuses {
    float hpPct = 0;
    float atkPct = 0;
    float defPct = 0;
    float spdPct = 0;
};

struct SpecialPercents {
    float critChancePct = 0;
    float lifeStealPct = 0;
};

// Costs, of the piece's next level unless a target is given
std::vector<MaterialRequirement> GetMaterialRequirements(const OwnedGearData& gear);
int GetGoldCost(const OwnedGearData& gear);
int RarityMultiplier(Rarity rarity);
AggregateCost GetAggregateCost(const OwnedGearData& gear, int targetLevel);
int GetMaxAffordableLevel(const PlayerProfile& profile, const OwnedGearData& gear);
bool HasMaterials(const PlayerProfile& profile, const std::vector<MaterialRequirement>& materials);
bool CanUpgrade(const OwnedGearData& gear);
bool CanAfford(const PlayerProfile& profile, const OwnedGearData& gear);
bool IsArtifactUpgradeUnavailable(const OwnedGearData& gear);
// The first material of the next level.
ItemCategory GetMaterialCategory(const OwnedGearData& gear);
std::string GetMaterialName(const OwnedGearData& gear);
int GetMaterialCost(const OwnedGearData& gear);
ItemCategory GetMaterialCategory(Rarity rarity);
std::string GetMaterialName(Rarity rarity);

// Stats
int GetStatBonusPerLevelBp(const OwnedGearData& gear);
float GetStatBonusPerLevel(const OwnedGearData& gear);
int GetEffectiveValueAtLevel(const OwnedGearData& gear, int baseValue, int level);
int GetEffectivePrimaryValue(const OwnedGearData& gear);
int GetEffectiveSecondaryValue(const OwnedGearData& gear);
PercentBonuses GetEquippedPercentBonuses(const PlayerProfile& profile, std::string_view heroAssetName);
SpecialPercents GetEquippedSpecialPercents(const PlayerProfile& profile, std::string_view heroAssetName);

}  // namespace GearUpgradeManager
}  // namespace qv
