/*
 * Builds a unit's combat numbers from a hero's definition or from ready values, and applies later
 * changes to them. Gear and basis-point bonuses multiply the numbers already there, so they
 * compound and their order matters, while authoritative stats replace everything before them.
 * Skills, cooldowns and skill levels are parallel lists that share one index.
 */
#include "battle/rules/fight/battle_unit.h"

#include "base/collections.h"
#include "base/format.h"
#include "base/math.h"
#include "core/definitions/hero_data.h"
#include "core/power/arena_power_model_v2.h"
#include "core/profile/player_profile.h"
#include "core/records/arena_records.h"
#include "economy/rules/gear_upgrade_rules.h"

namespace qv {
namespace {

constexpr int kBasisPoints = 10000;
constexpr float kMaxGearBonus = 10;
constexpr int kMaxAbilityLevel = 5;

// Raises the event only if the value had to change: a level of 0 becomes 1 and is reported as "0"
// and "1".
int ClampReported(const std::string& unitName, const char* field, int given, int highest) {
    const int applied = Clamp(given, 1, highest);
    if (applied != given) {
        BattleUnit::OnStatGuard().Raise(unitName, field, std::to_string(given), std::to_string(applied));
    }
    return applied;
}

int ScaleByFraction(int value, float bonus) { return RoundToInt(value * (1 + bonus)); }

// Negative values and bonuses count as 0. A value of 1000 with 1500 basis points becomes 1000 ×
// 11500 / 10000 = 1150.
int ScaleByBasisPoints(int value, int bonusBp) {
    // Widened before multiplying; even two int maximums fit into 64 bits.
    const int64_t scaled = int64_t{std::max(0, value)} * (int64_t{kBasisPoints} + std::max(0, bonusBp));
    // Tested before rounding, which could otherwise step past the int range.
    if (scaled / kBasisPoints >= std::numeric_limits<int>::max()) return std::numeric_limits<int>::max();
    return ArenaPowerModelV2::RoundRatio(scaled, kBasisPoints);
}

int ClampAbilityLevel(int level) { return Clamp(level, 1, kMaxAbilityLevel); }

}  // namespace

BattleUnit::BattleUnit(std::string name, int hp, int atk, int def, int spd, bool isPlayer)
    : unitName(std::move(name)), maxHP(hp), currentHP(hp), attack(atk), defense(def), speed(spd), _isPlayer(isPlayer) {}

BattleUnit::BattleUnit(std::string name, std::string portrait, std::string figure, bool boss, int hp, int atk, int def,
                       int spd, bool isPlayer)
    : BattleUnit(std::move(name), hp, atk, def, spd, isPlayer) {
    enemyPortrait = std::move(portrait);
    enemyPrefab = std::move(figure);
    isBoss = boss;
}

// Created on first use and shared by all units, so it is ready however early a unit is built.
Event<std::string, std::string, std::string, std::string>& BattleUnit::OnStatGuard() {
    static Event<std::string, std::string, std::string, std::string> event;
    return event;
}

// Level and stars are clamped before the stat lookups, so those see only values in range. Gear
// counts only for a player's unit with a known owner.
BattleUnit::BattleUnit(const HeroData& heroData, int unitLevel, bool isPlayer, int unitStars,
                       const PlayerProfile* gearOwner)
    : data(&heroData), unitName(heroData.heroName), _isPlayer(isPlayer) {
    level = ClampReported(unitName, "level", unitLevel, MaxCombatHeroLevel);
    const int stars = ClampReported(unitName, "stars", unitStars, HeroData::MAX_STARS);
    currentHP = maxHP = heroData.GetHP(level, stars);
    attack = heroData.GetAttack(level, stars);
    defense = heroData.GetDefense(level, stars);
    speed = heroData.GetSpeed(level, stars);
    // Has to follow the base stats, which the gear percentages multiply.
    if (isPlayer && gearOwner) ApplyEquippedGearStats(*gearOwner);
    skillCooldowns.assign(heroData.skills.size(), 0);
    // Skills count as level 1 until SetCombatAbilityLevels replaces the list.
    _combatSkillLevels.assign(heroData.skills.size(), 1);
}

float BattleUnit::HPPercent() const { return maxHP > 0 ? static_cast<float>(currentHP) / maxHP : 0.0f; }

const std::string& BattleUnit::PortraitSprite() const {
    if (data && !data->portrait.empty()) return data->portrait;
    return enemyPortrait.empty() ? enemyPrefab : enemyPortrait;
}

// Stat percentages scale the current numbers, but critical chance and life steal are assigned
// outright, each capped at 1, or 100%.
void BattleUnit::ApplyEquippedGearStats(const PlayerProfile& gearOwner) {
    if (!data) return;
    const HeroGearBonusSnapshot bonus = ArenaPowerModelV2::BuildOwnedGearSnapshot(gearOwner, data->name);
    ApplyPercentStatBonuses(bonus.hpPct, bonus.atkPct, bonus.defPct, bonus.spdPct);
    const auto special = GearUpgradeManager::GetEquippedSpecialPercents(gearOwner, data->name);
    critChancePct = SanitizePercent(special.critChancePct, 1, "critChancePct");
    lifeStealPct = SanitizePercent(special.lifeStealPct, 1, "lifeStealPct");
}

// Calling this twice compounds: 1000 health with 10% becomes 1100, then 1210. It also refills
// health, so it belongs before the fight.
void BattleUnit::ApplyPercentStatBonuses(float hpPct, float atkPct, float defPct, float spdPct) {
    currentHP = maxHP = ScaleByFraction(maxHP, SanitizePercent(hpPct, kMaxGearBonus, "gearHpPct"));
    attack = ScaleByFraction(attack, SanitizePercent(atkPct, kMaxGearBonus, "gearAtkPct"));
    defense = ScaleByFraction(defense, SanitizePercent(defPct, kMaxGearBonus, "gearDefPct"));
    speed = ScaleByFraction(speed, SanitizePercent(spdPct, kMaxGearBonus, "gearSpdPct"));
}

float BattleUnit::SanitizePercent(float value, float maximum, std::string_view field) const {
    // An infinite value drops to 0, not to the maximum.
    const float applied = std::isfinite(value) ? Clamp(value, 0.0f, maximum) : 0.0f;
    // A NaN differs from everything, itself included, so it is reported too.
    if (applied != value) {
        OnStatGuard().Raise(unitName, std::string(field), fmt::to_string(value), fmt::to_string(applied));
    }
    return applied;
}

void BattleUnit::ApplyBasisPointStatBonuses(int hpBonusBp, int attackBonusBp, int defenseBonusBp, int speedBonusBp) {
    currentHP = maxHP = ScaleByBasisPoints(maxHP, hpBonusBp);
    attack = ScaleByBasisPoints(attack, attackBonusBp);
    defense = ScaleByBasisPoints(defense, defenseBonusBp);
    speed = ScaleByBasisPoints(speed, speedBonusBp);
}

// Discards whatever level, stars and gear produced. Defence may be 0; the other stats stay at 1 or
// more.
void BattleUnit::SetAuthoritativeCombatStats(const ArenaPowerStats& stats) {
    currentHP = maxHP = std::max(1, stats.hp);
    attack = std::max(1, stats.attack);
    defense = std::max(0, stats.defense);
    speed = std::max(1, stats.speed);
    _hasAuthoritativeCombatStats = true;
}

void BattleUnit::SetCombatAbilityLevels(const std::vector<int>& skillLevels, int leaderLevel) {
    _combatSkillLevels = skillLevels;
    // Fits the list to the skills: levels 3 and 9 for three skills become 3, 5 and 1, the missing
    // one filled in here and the 9 clamped below.
    _combatSkillLevels.resize(Skills().size(), 1);
    for (int& skillLevel : _combatSkillLevels) skillLevel = ClampAbilityLevel(skillLevel);
    leaderAbilityLevel = ClampAbilityLevel(leaderLevel);
    _hasAuthoritativeCombatAbilities = true;
}

void BattleUnit::ApplyStat(GearStatType stat, int value) {
    switch (stat) {
        case GearStatType::Attack: attack = SaturatingAdd(attack, value); break;
        // Raises the maximum alone; current health stays as it was.
        case GearStatType::HP: maxHP = SaturatingAdd(maxHP, value); break;
        case GearStatType::Defense: defense = SaturatingAdd(defense, value); break;
        case GearStatType::Speed: speed = SaturatingAdd(speed, value); break;
        default: break;
    }
}

// A hero's own skills take precedence; enemySkills serves units without hero data or whose hero
// has none.
const std::vector<const SkillData*>& BattleUnit::Skills() const {
    return data && !data->skills.empty() ? data->skills : enemySkills;
}

const SkillData* BattleUnit::GetSkill(int skillIndex) const {
    return skillIndex >= 0 && skillIndex < Count(Skills()) ? Skills()[skillIndex] : nullptr;
}

// A skill without a cooldown entry counts as unusable, so the cooldown list must be as long as the
// skill list.
bool BattleUnit::CanUseSkill(int skillIndex) const {
    return GetSkill(skillIndex) && skillIndex < Count(skillCooldowns) && skillCooldowns[skillIndex] <= 0;
}

void BattleUnit::TickCooldowns() {
    for (int& cooldown : skillCooldowns) {
        if (cooldown > 0) --cooldown;
    }
}

int BattleUnit::GetCombatSkillLevel(int skillIndex) const {
    return skillIndex >= 0 && skillIndex < Count(_combatSkillLevels) ? _combatSkillLevels[skillIndex] : 1;
}

// Clamped again on reading, so a level written straight into the field still comes out between 1
// and 5.
int BattleUnit::CombatLeaderAbilityLevel() const { return ClampAbilityLevel(leaderAbilityLevel); }

}  // namespace qv
