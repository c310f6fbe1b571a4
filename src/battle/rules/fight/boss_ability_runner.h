// Fires a boss's scripted abilities as turns start: attacks on a schedule of its own turns, and reactions, once each,
// to its health falling. A campaign boss's are weaker than a relic boss's, and it fires at most one a turn.
#pragma once

#include <set>
#include <string>
#include <vector>

#include <memory>

#include "base/event.h"
#include "base/lifetime.h"
#include "battle/rules/battle_types.h"
#include "battle/rules/boss_ability_config.h"

namespace qv {

class Fight;
struct BossDefinition;

class BossAbilityRunner : public Lifetime {
public:
    static constexpr float CleaveDamageMultiplier = 1.5f;
    static constexpr float AoeDamageMultiplier = 0.85f;
    static constexpr float EnrageAttackMultiplier = 1.55f;
    static constexpr float HealMaxHpPct = 0.25f;
    static constexpr float ShieldDefenseBonus = 0.6f;
    static constexpr int ShieldDurationTurns = 5;
    static constexpr float CampaignCleaveDamageMultiplier = 0.75f;
    static constexpr float CampaignAoeDamageMultiplier = 0.4f;
    static constexpr float CampaignEnrageAttackMultiplier = 1.25f;
    static constexpr float CampaignHealMaxHpPct = 0.15f;
    static constexpr float CampaignShieldDefenseBonus = 0.3f;
    static constexpr int CampaignShieldDurationTurns = 3;

    // For a relic boss and for a campaign boss. The runner lasts until the fight's next battle start; there is none
    // for a boss without abilities.
    static Ref<BossAbilityRunner> Spawn(Fight& fight, const BossDefinition& definition, BattleUnitPtr boss);
    static Ref<BossAbilityRunner> Spawn(Fight& fight, BattleUnitPtr boss, std::vector<BossAbilityConfig> abilities,
                                        std::string bossName);

    static bool IsOneShot(BossAbilityType type);
    // The fraction of health below which a one-shot fires; -1 for the other types.
    static float OneShotThreshold(BossAbilityType type);

    Event<BossAbilityType> AbilityFired;

    const BattleUnitPtr& Boss() const { return _boss; }
    const std::string& BossName() const { return _bossName; }
    const std::vector<BossAbilityConfig>& Abilities() const { return _abilities; }
    bool HasFired(BossAbilityType type) const { return _oneShotsFired.contains(type); }
    float BossHpPct() const;
    // In the boss's turns: 0 on a turn that it fires, -1 for a one-shot.
    int TurnsUntilNext(const BossAbilityConfig& ability) const;

private:
    static Ref<BossAbilityRunner> SpawnInternal(Fight& fight, BattleUnitPtr boss,
                                                std::vector<BossAbilityConfig> abilities, std::string bossName,
                                                const BossDefinition* definition);

    bool UsesCampaignRules() const { return !_def; }
    void HandleTurnStart(BattleUnit& unit);
    bool TryOneShots();
    void TryPeriodics();
    void Fire(BossAbilityType type);
    void Execute(BossAbilityType type);
    void Strike(BossAbilityType type, const BattleUnits& targets, float multiplier, const char* label);
    void Stun();
    void Shield();
    void Present(BossAbilityType type, const BattleUnits& targets, const char* label);

    Fight* _battle = nullptr;
    const BossDefinition* _def = nullptr;
    BattleUnitPtr _boss;
    std::string _bossName;
    std::vector<BossAbilityConfig> _abilities;
    int _bossTurnCount = 0;
    std::set<BossAbilityType> _oneShotsFired;
};

}  // namespace qv
