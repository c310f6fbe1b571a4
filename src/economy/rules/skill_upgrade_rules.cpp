/*
 * Prices skill levels and turns a level into its effect on damage, status effects and cooldown.
 * The cost functions pass to PRICES, which also holds the level cap. Damage and effect strength
 * share one multiplier table, so a change to it moves both, along with the percentages shown for
 * the next level. Nothing here changes the profile: it is read only to find how far a player's
 * tomes and gold would reach.
 */
#include "economy/rules/skill_upgrade_rules.h"

#include <array>

#include "base/math.h"
#include "base/strings.h"
#include "core/profile/player_profile.h"

namespace qv::SkillUpgradeManager {
namespace {

constexpr int kSkillsPerHero = 3;
constexpr std::string_view kPlainEffectLabel = "Effect";

std::string TomeRarityName(ItemCategory tomeType) {
    switch (tomeType) {
        case ItemCategory::SkillTomeRare: return "Rare";
        case ItemCategory::SkillTomeEpic: return "Epic";
        case ItemCategory::SkillTomeLegendary: return "Legendary";
        default: return "Uncommon";
    }
}

}  // namespace

int GetUpgradeCost(int currentLevel) { return PRICES.Step(currentLevel).tomeCost; }
int GetGoldCost(int currentLevel) { return PRICES.Step(currentLevel).goldCost; }
TomeCost GetAggregateCost(int fromLevel, int toLevel) { return PRICES.Between(fromLevel, toLevel); }

int GetMaxAffordableLevel(const PlayerProfile& profile, std::string_view heroId, int skillIndex,
                          ItemCategory tomeType) {
    // An empty hero or an index outside 0 to 2 reports the lowest level, before the profile is
    // asked about it.
    if (heroId.empty() || skillIndex < 0 || skillIndex >= kSkillsPerHero) return 1;
    // The tome type is normalized first, so a common tome is counted as an uncommon one.
    return PRICES.MaxAffordableLevel(profile, profile.GetSkillLevel(heroId, skillIndex), NormalizeTomeType(tomeType));
}

ItemCategory GetRequiredTome(Rarity rarity) {
    switch (rarity) {
        case Rarity::Rare: return ItemCategory::SkillTomeRare;
        case Rarity::Epic: return ItemCategory::SkillTomeEpic;
        case Rarity::Legendary: return ItemCategory::SkillTomeLegendary;
        default: return ItemCategory::SkillTomeUncommon;
    }
}

ItemCategory NormalizeTomeType(ItemCategory tomeType) {
    return tomeType == ItemCategory::SkillTomeCommon ? ItemCategory::SkillTomeUncommon : tomeType;
}

// A category that is not a rare, epic or legendary tome falls to the default name, so a common
// tome reads "UNCOMMON".
std::string GetTomeLabel(ItemCategory tomeType) { return ToUpper(TomeRarityName(tomeType)); }
std::string GetTomeItemName(ItemCategory tomeType) { return TomeRarityName(tomeType) + " Skill Tome"; }

float GetDamageMultiplier(int skillLevel) {
    constexpr std::array kByLevel{1.0f, 1.1f, 1.2f, 1.3f, 1.5f};
    // The range check also guards the index: the table must hold one entry for each level up to
    // MAX_SKILL_LEVEL. Level 5 reads entry 4, which is 1.5, while level 0 or 6 leaves the damage
    // unchanged.
    return skillLevel >= 1 && skillLevel <= MAX_SKILL_LEVEL ? kByLevel[skillLevel - 1] : 1.0f;
}

float GetEffectMagnitude(float baseMagnitude, int skillLevel) {
    // A zero or negative magnitude is returned as it came, whatever the level.
    return baseMagnitude > 0 ? baseMagnitude * GetDamageMultiplier(skillLevel) : baseMagnitude;
}

// The label decides this, so giving an effect its own label below also makes it scale in the
// upgrade preview.
bool HasScalableEffectMagnitude(StatusEffectType effect) { return GetEffectUpgradeLabel(effect) != kPlainEffectLabel; }

std::optional<EffectPercentUpgrade> TryGetEffectPercentUpgrade(StatusEffectType effect, float baseMagnitude,
                                                               int currentLevel) {
    if (currentLevel >= MAX_SKILL_LEVEL || baseMagnitude <= 0 || !HasScalableEffectMagnitude(effect))
        return std::nullopt;
    const auto percentAt = [&](int level) { return RoundToInt(GetEffectMagnitude(baseMagnitude, level) * 100); };
    const EffectPercentUpgrade upgrade{percentAt(currentLevel), percentAt(currentLevel + 1)};
    // Rounding can hide a small gain. A base of 0.2 goes from 20 to 22 percent at level 2 and is
    // reported, but 0.03 goes from 3 to 3.3, which rounds back to 3, and yields nothing.
    if (upgrade.nextPercent <= upgrade.currentPercent) return std::nullopt;
    return upgrade;
}

// The effects that have a label of their own are those that grow with the skill's level.
std::string GetEffectUpgradeLabel(StatusEffectType effect) {
    switch (effect) {
        case StatusEffectType::DefenseUp: return "Defense buff";
        case StatusEffectType::AttackUp: return "Attack buff";
        case StatusEffectType::SpeedUp: return "Speed buff";
        case StatusEffectType::HealOverTime: return "Regen";
        case StatusEffectType::Shield: return "Shield";
        case StatusEffectType::DefenseDown: return "Defense reduction";
        case StatusEffectType::AttackDown: return "Attack reduction";
        case StatusEffectType::Burn: return "Burn damage";
        case StatusEffectType::SpeedDown: return "Speed reduction";
        default: return std::string(kPlainEffectLabel);
    }
}

// Levels 4 and 5 take off one turn, and only from a base of 3 or more, so the reduced cooldown is
// at least 2.
int GetCooldownReduction(int skillLevel, int baseCooldown) { return skillLevel > 3 && baseCooldown > 2 ? 1 : 0; }

}  // namespace qv::SkillUpgradeManager
