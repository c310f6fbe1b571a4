// One combatant: its stats, skills and status effects, and the rules that change its health. Units are shared, so
// make them with std::make_shared.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/event.h"
#include "battle/rules/battle_types.h"
#include "battle/rules/fight/active_status_effect.h"
#include "core/enums.h"

namespace qv {

class Fight;
struct ArenaPowerStats;
struct HeroData;
struct PlayerProfile;
struct SkillData;

class BattleUnit : public std::enable_shared_from_this<BattleUnit> {
public:
    static constexpr int MaxCombatHeroLevel = 120;
    static constexpr float CritDamageMultiplier = 1.5f;
    static constexpr float MaxPositiveStatusMagnitude = 1.5f;

    BattleUnit(std::string name, int hp, int atk, int def, int spd, bool isPlayer);
    BattleUnit(std::string name, std::string portrait, std::string figure, bool boss, int hp, int atk, int def, int spd,
               bool isPlayer);
    // A hero of the player's side wears the equipment and talents that `gearOwner` gives it; none without one.
    BattleUnit(const HeroData& heroData, int unitLevel, bool isPlayer, int unitStars,
               const PlayerProfile* gearOwner = nullptr);

    // A number that the rules corrected: the unit's name, the field, what was given and what was applied.
    static Event<std::string, std::string, std::string, std::string>& OnStatGuard();

    const HeroData* data = nullptr;  // null for an enemy
    std::string unitName;
    int level = 1;
    int maxHP = 0;
    int currentHP = 0;
    // Before status effects.
    int attack = 0;
    int defense = 0;
    int speed = 0;
    float turnMeter = 0;

    // Catalogue keys.
    std::string enemyPortrait;
    std::string enemyPrefab;
    std::string attackLaunchVfx;
    std::string attackImpactVfx;

    std::optional<Element> enemyElement;
    bool isBoss = false;
    bool useHardCampaignPresentation = false;
    EnemyArchetype enemyArchetype = EnemyArchetype::Melee;
    std::vector<const SkillData*> enemySkills;
    std::vector<int> skillCooldowns;
    int leaderAbilityLevel = 1;
    // Fractions, 0 … 1.
    float critChancePct = 0;
    float lifeStealPct = 0;
    std::vector<ActiveStatusEffect> statusEffects;

    // What the last hit on this unit was like, for floating texts and telemetry. No rule reads these.
    bool lastHitWasEffective = false;
    bool lastHitWasResisted = false;
    bool lastHitWasCrit = false;
    bool lastHitWasGloamBoost = false;
    bool lastHitWasGloamGuard = false;
    int lastHitLifeStealHealed = 0;
    int lastHitShieldAbsorbed = 0;

    bool IsPlayer() const { return _isPlayer; }
    bool IsAlive() const { return currentHP > 0; }
    float HPPercent() const;
    float TotalShieldHP() const;
    // The catalogue key of the unit's picture; the figure's key when it has no portrait.
    const std::string& PortraitSprite() const;

    int EffectiveAttack() const;
    int EffectiveDefense() const;
    int EffectiveSpeed() const;

    // The fight the unit is in, which its damage and healing follow; null outside one.
    Fight* CurrentFight() const { return _fight; }
    void JoinFight(Fight* fight) { _fight = fight; }

    // These four leave the unit at full health.
    void ApplyEquippedGearStats(const PlayerProfile& gearOwner);
    void ApplyPercentStatBonuses(float hpPct, float atkPct, float defPct, float spdPct);
    void ApplyBasisPointStatBonuses(int hpBonusBp, int attackBonusBp, int defenseBonusBp, int speedBonusBp);
    void SetAuthoritativeCombatStats(const ArenaPowerStats& stats);
    void SetCombatAbilityLevels(const std::vector<int>& skillLevels, int leaderLevel);
    void ApplyStat(GearStatType stat, int value);
    bool HasAuthoritativeCombatAbilities() const { return _hasAuthoritativeCombatAbilities; }
    bool HasAuthoritativeCombatStats() const { return _hasAuthoritativeCombatStats; }

    const std::vector<const SkillData*>& Skills() const;
    // Null outside the list.
    const SkillData* GetSkill(int skillIndex) const;
    bool CanUseSkill(int skillIndex) const;
    void TickCooldowns();
    int GetCombatSkillLevel(int skillIndex) const;
    std::vector<int> GetCombatSkillLevelsSnapshot() const { return _combatSkillLevels; }
    int CombatLeaderAbilityLevel() const;

    // Both return the health lost. Without an attacker there are no elements, critical hits or life steal.
    int TakeDamage(int rawDamage);
    int TakeDamage(int rawDamage, BattleUnit& attacker);
    // Returns the health gained, and raises no event.
    int Heal(int amount);
    void ResetElementHitFeedback();

    // A unit holds one effect of each type; the stronger of two stays.
    void ApplyStatusEffect(ActiveStatusEffect effect);
    bool WouldAcceptStatusEffect(StatusEffectType type, float magnitude, int turnsRemaining, int sourceAttack) const;
    // At the start of the unit's turn: burns and healing over time.
    void TickStatusEffects();
    // At the end of the unit's turn.
    void TickStatusDurations();
    bool HasStatus(StatusEffectType type) const;
    bool HasTaunt() const { return HasStatus(StatusEffectType::Taunt); }
    bool IsStunned() const { return HasStatus(StatusEffectType::Stun); }
    bool HasHealBlock() const { return HasStatus(StatusEffectType::HealBlock); }
    bool HasAnyDebuff() const;
    bool HasRaidExecutionBreak() const { return HasStatus(StatusEffectType::DefenseDown) || IsStunned(); }

private:
    float SanitizePercent(float value, float maximum, std::string_view field) const;
    int ApplyStatusFactor(int stat, StatusEffectType raising, StatusEffectType lowering) const;

    int CalculateMitigatedDamage(int rawDamage) const;
    float ResolveElementMultiplier(const BattleUnit& attacker);
    int ApplyFinalDamage(int damage);
    int AbsorbWithShields(int damage);
    void StealLife(BattleUnit& attacker, int lost);

    void SanitizeStatusEffect(ActiveStatusEffect& effect, bool recordTelemetry) const;
    void TickBurn(ActiveStatusEffect& burn);
    void TickHealOverTime(float magnitude);

    Fight* _fight = nullptr;
    bool _isPlayer = false;
    bool _hasAuthoritativeCombatAbilities = false;
    bool _hasAuthoritativeCombatStats = false;
    std::vector<int> _combatSkillLevels;
};

}  // namespace qv
