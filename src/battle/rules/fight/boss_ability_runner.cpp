/*
 * Listens to a fight's turn starts and turns each boss ability that is due into damage, healing or
 * a status effect. Every turn start tries the one-shots against the boss's health, except that a
 * campaign boss acts only on its own turn; the scheduled abilities follow on the boss's turn. Both
 * paths go through Fire, which notes the cast around Execute and then raises AbilityFired. The
 * schedule rests on the count of the boss's turns and the set of one-shots already fired. Whether
 * a definition was given decides between relic and campaign rules.
 */
#include "battle/rules/fight/boss_ability_runner.h"

#include "base/collections.h"
#include "base/math.h"
#include "base/scope_exit.h"
#include "base/strings.h"
#include "battle/rules/fight/battle_presenter.h"
#include "battle/rules/fight/battle_unit.h"
#include "battle/rules/fight/fight.h"
#include "battle/rules/fight/targeting.h"
#include "events/boss/rules/boss_definition.h"

namespace qv {
namespace {

constexpr Color kLabelColor{1, 0.5f, 0.2f};
constexpr size_t kCleaveTargets = 2;

void Shuffle(BattleUnits& units, FightChance& chance) {
    for (int last = Count(units) - 1; last > 0; --last) std::swap(units[chance.Range(0, last + 1)], units[last]);
}

BattleUnits PickCleaveTargets(const BattleUnits& heroes, FightChance& chance) {
    BattleUnits targets = Living(heroes);
    Shuffle(targets, chance);
    // Taking the smaller size matters: with one living hero, a plain resize to two would add a
    // null entry.
    targets.resize(std::min(targets.size(), kCleaveTargets));
    return targets;
}

}  // namespace

// The runner keeps the definition's address, so the definition must outlive it. Passing one is
// also what selects the relic rules.
Ref<BossAbilityRunner> BossAbilityRunner::Spawn(Fight& fight, const BossDefinition& definition, BattleUnitPtr boss) {
    return SpawnInternal(fight, std::move(boss), definition.abilities, definition.displayName, &definition);
}

Ref<BossAbilityRunner> BossAbilityRunner::Spawn(Fight& fight, BattleUnitPtr boss,
                                                std::vector<BossAbilityConfig> abilities, std::string bossName) {
    return SpawnInternal(fight, std::move(boss), std::move(abilities), std::move(bossName), nullptr);
}

Ref<BossAbilityRunner> BossAbilityRunner::SpawnInternal(Fight& fight, BattleUnitPtr boss,
                                                        std::vector<BossAbilityConfig> abilities, std::string bossName,
                                                        const BossDefinition* definition) {
    if (!boss || abilities.empty()) return nullptr;
    const auto owned = std::make_shared<BossAbilityRunner>();
    BossAbilityRunner& runner = *owned;
    // The local pointer ends with this function, so the fight's share is what keeps the runner
    // alive.
    fight.AddBossAbilities(owned);
    runner._battle = &fight;
    runner._def = definition;
    runner._boss = std::move(boss);
    runner._bossName = std::move(bossName);
    runner._abilities = std::move(abilities);
    fight.OnTurnStart.Subscribe(&runner, &BossAbilityRunner::HandleTurnStart);
    fight.Presenter().ShowBossAbilityHud(runner);
    return &runner;
}

bool BossAbilityRunner::IsOneShot(BossAbilityType type) { return OneShotThreshold(type) > 0; }

float BossAbilityRunner::OneShotThreshold(BossAbilityType type) {
    switch (type) {
        case BossAbilityType::Shield: return 0.6f;
        case BossAbilityType::Enrage: return 0.5f;
        case BossAbilityType::Heal: return 0.3f;
        default: return -1;
    }
}

float BossAbilityRunner::BossHpPct() const { return _boss->HPPercent(); }

// With an offset of 3 and an interval of 4, turn counts 3, 7 and 11 give 0, and count 4 gives 3.
// An interval below 1 is treated as 1.
int BossAbilityRunner::TurnsUntilNext(const BossAbilityConfig& ability) const {
    if (IsOneShot(ability.type)) return -1;
    const int untilFirst = ability.firstTurnOffset - _bossTurnCount;
    return untilFirst > 0 ? untilFirst : FloorModulo(untilFirst, std::max(1, ability.triggerEveryNTurns));
}

// Turns start before the stun check, so a stunned boss still fires.
void BossAbilityRunner::HandleTurnStart(BattleUnit& unit) {
    const bool bossTurn = &unit == _boss.get();
    if (!_boss->IsAlive() || (UsesCampaignRules() && !bossTurn)) return;
    // Counted before the schedule is checked, so the boss's first turn is 1 and an offset of 1
    // fires on it.
    if (bossTurn) ++_bossTurnCount;
    const bool turnSpent = TryOneShots();
    if (bossTurn && !turnSpent) TryPeriodics();
}

// True when a campaign boss has used its one ability of this turn.
bool BossAbilityRunner::TryOneShots() {
    // Read once, so a heal fired in this loop doesn't hold back later one-shots. At 0.25 a relic
    // boss can fire shield, enrage and heal together.
    const float health = BossHpPct();
    for (const BossAbilityConfig& ability : _abilities) {
        // The insert comes last because it marks the type as fired. A type listed twice still
        // fires once.
        if (health >= OneShotThreshold(ability.type) || !_oneShotsFired.insert(ability.type).second) continue;
        Fire(ability.type);
        if (UsesCampaignRules()) return true;
    }
    return false;
}

void BossAbilityRunner::TryPeriodics() {
    for (const BossAbilityConfig& ability : _abilities) {
        if (TurnsUntilNext(ability) != 0) continue;
        Fire(ability.type);
        // List order is the priority here; a due ability that is passed over waits for its next
        // interval.
        if (UsesCampaignRules()) return;
    }
}

void BossAbilityRunner::Fire(BossAbilityType type) {
    if (type != BossAbilityType::None) {
        _battle->NoteNamedCast(*_boss, "Boss:" + ToString(type));
        // Ends the cast when this block closes, even if Execute throws, and before AbilityFired is
        // raised.
        const ScopeExit endCast([&] { _battle->NoteNamedActionEnded(*_boss); });
        Execute(type);
    }
    AbilityFired.Raise(type);
}

void BossAbilityRunner::Execute(BossAbilityType type) {
    const bool campaign = UsesCampaignRules();
    switch (type) {
        case BossAbilityType::Cleave:
            return Strike(type, PickCleaveTargets(_battle->playerUnits, _battle->Chance()),
                          campaign ? CampaignCleaveDamageMultiplier : CleaveDamageMultiplier, "CLEAVE!");
        case BossAbilityType::AoE:
            return Strike(type, Living(_battle->playerUnits),
                          campaign ? CampaignAoeDamageMultiplier : AoeDamageMultiplier, "DEVASTATION!");
        case BossAbilityType::Enrage:
            // Raises the stored attack itself rather than adding an effect, so it doesn't run out.
            // An attack of 200 becomes 310, or 250 for a campaign boss.
            _boss->attack =
                RoundToInt(_boss->attack * (campaign ? CampaignEnrageAttackMultiplier : EnrageAttackMultiplier));
            return Present(type, {}, "ENRAGED!");
        case BossAbilityType::Heal:
            // Heal returns what was really gained and raises no event, so the fight is told here.
            _battle->NoteSupplementalHeal(
                *_boss, _boss->Heal(RoundToInt((campaign ? CampaignHealMaxHpPct : HealMaxHpPct) * _boss->maxHP)));
            return Present(type, {}, "HEALING!");
        case BossAbilityType::Shield: return Shield();
        case BossAbilityType::Stun: return Stun();
        case BossAbilityType::None: return;
    }
}

void BossAbilityRunner::Strike(BossAbilityType type, const BattleUnits& targets, float multiplier, const char* label) {
    if (targets.empty()) return;
    Present(type, targets, label);
    // A cleave at 200 effective attack is 300 raw, or 150 for a campaign boss. Each hero's
    // TakeDamage then applies its own defence, element and critical roll.
    const int raw = RoundToInt(multiplier * _boss->EffectiveAttack());
    for (const BattleUnitPtr& hero : targets) _battle->TriggerAttackEvent(*_boss, *hero, hero->TakeDamage(raw, *_boss));
}

void BossAbilityRunner::Stun() {
    const BattleUnitPtr hero = PickHighestAttack(_battle->playerUnits);
    if (!hero) return;
    hero->ApplyStatusEffect({.type = StatusEffectType::Stun, .turnsRemaining = 1, .sourceUnitName = _bossName});
    Present(BossAbilityType::Stun, {hero}, "STUNNED!");
}

void BossAbilityRunner::Shield() {
    const bool campaign = UsesCampaignRules();
    // Raises defence instead of adding shield health, so it shows in EffectiveDefense and not in
    // TotalShieldHP. A magnitude of 0.6 alone turns defence 100 into 160.
    _boss->ApplyStatusEffect({.type = StatusEffectType::DefenseUp,
                              .magnitude = campaign ? CampaignShieldDefenseBonus : ShieldDefenseBonus,
                              .turnsRemaining = campaign ? CampaignShieldDurationTurns : ShieldDurationTurns,
                              .sourceUnitName = _bossName,
                              .sourceUnit = _boss,
                              .sourceSkillName = "Boss:Shield"});
    Present(BossAbilityType::Shield, {}, "SHIELDED!");
}

void BossAbilityRunner::Present(BossAbilityType type, const BattleUnits& targets, const char* label) {
    // A campaign boss has no definition to play from, so it gets only the label.
    if (_def) _battle->Presenter().PlayBossAbility(*_def, type, *_boss, targets);
    _battle->Presenter().ShowTurnLabel(label, kLabelColor);
}

}  // namespace qv
