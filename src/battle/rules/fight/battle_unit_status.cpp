// How a unit takes on status effects, what they do to it, and how they run out.
#include "base/collections.h"
#include "base/format.h"
#include "base/math.h"
#include "battle/rules/fight/battle_presenter.h"
#include "battle/rules/fight/battle_unit.h"
#include "battle/rules/fight/fight.h"

namespace qv {
namespace {

constexpr int kMaxStatusTurns = 50;
constexpr float kLowestStatFactor = 0.05f;
constexpr float kHighestStatFactor = 2.5f;

// The yardstick for comparing two effects of one type. Taunt, stun and heal block have no
// strength, so only their turns count; the small floor in the default case lets turns decide even
// at magnitude 0.
float StrengthPerTurn(const ActiveStatusEffect& effect) {
    switch (effect.type) {
        case StatusEffectType::Taunt:
        case StatusEffectType::Stun:
        case StatusEffectType::HealBlock: return 1;
        case StatusEffectType::Burn: return std::max(0.0f, effect.magnitude) * std::max(1, effect.sourceAttack);
        default: return std::max(0.0001f, std::abs(effect.magnitude));
    }
}

// Strength times turns: 0.3 for 2 turns (0.6) beats 0.5 for 1 turn (0.5).
float StatusPackageValue(const ActiveStatusEffect& effect) {
    return StrengthPerTurn(effect) * std::max(1, effect.turnsRemaining);
}

// A tie goes to the newcomer, so applying the same effect again refreshes its turns.
bool IncomingStatusPackageWins(const ActiveStatusEffect& current, const ActiveStatusEffect& incoming) {
    return StatusPackageValue(incoming) >= StatusPackageValue(current);
}

// True when the effect has run out.
bool CountDown(ActiveStatusEffect& effect) {
    // Either flag spares the effect for one countdown, and both are then cleared. TickBurn sets
    // the first one, having already taken the turn itself.
    const bool spared = effect.durationConsumedThisTurn || effect.skipNextDurationTick;
    effect.durationConsumedThisTurn = effect.skipNextDurationTick = false;
    return !spared && --effect.turnsRemaining <= 0;
}

}  // namespace

int BattleUnit::EffectiveAttack() const {
    return std::max(1, ApplyStatusFactor(attack, StatusEffectType::AttackUp, StatusEffectType::AttackDown));
}

// Unlike attack and speed, defence may reach 0.
int BattleUnit::EffectiveDefense() const {
    return std::max(0, ApplyStatusFactor(defense, StatusEffectType::DefenseUp, StatusEffectType::DefenseDown));
}

int BattleUnit::EffectiveSpeed() const {
    return std::max(1, ApplyStatusFactor(speed, StatusEffectType::SpeedUp, StatusEffectType::SpeedDown));
}

// Matching effects are summed before the clamp: +0.5 and -0.3 give 1.2, so attack 100 counts as
// 120. The clamp keeps the factor between 5% and 250%, and the stored stat itself is unchanged.
int BattleUnit::ApplyStatusFactor(int stat, StatusEffectType raising, StatusEffectType lowering) const {
    float factor = 1;
    for (const ActiveStatusEffect& effect : statusEffects) {
        if (effect.type == raising) factor += effect.magnitude;
        if (effect.type == lowering) factor -= effect.magnitude;
    }
    return RoundToInt(stat * (std::isfinite(factor) ? Clamp(factor, kLowestStatFactor, kHighestStatFactor) : 1.0f));
}

float BattleUnit::TotalShieldHP() const {
    float total = 0;
    for (const ActiveStatusEffect& effect : statusEffects) {
        if (effect.type == StatusEffectType::Shield) total += std::max(0.0f, effect.shieldHpRemaining);
    }
    return total;
}

// An effect counts while it is in the list, even at 0 turns, as a spent shield does.
bool BattleUnit::HasStatus(StatusEffectType type) const {
    return FindBy(statusEffects, &ActiveStatusEffect::type, type);
}

bool BattleUnit::HasAnyDebuff() const {
    return AnyOf(statusEffects, [](const ActiveStatusEffect& effect) { return effect.IsNegative(); });
}

void BattleUnit::ApplyStatusEffect(ActiveStatusEffect effect) {
    // Must come before the shield step and the comparison, which both rely on a finite, capped
    // magnitude.
    SanitizeStatusEffect(effect, true);
    // A shield given no health of its own gets a share of max health: magnitude 0.2 with a maxHP
    // of 1000 gives 200.
    if (effect.type == StatusEffectType::Shield && effect.shieldHpRemaining <= 0) {
        effect.shieldHpRemaining = std::max(1.0f, effect.magnitude * maxHP);
    }
    ActiveStatusEffect* current = FindBy(statusEffects, &ActiveStatusEffect::type, effect.type);
    if (!current) {
        statusEffects.push_back(std::move(effect));
    } else if (IncomingStatusPackageWins(*current, effect)) {
        *current = std::move(effect);
    }
}

// Runs the same corrections and comparison as ApplyStatusEffect on a throwaway effect, with
// telemetry off because nothing is applied. Keep the two in step, or the answer stops matching
// what happens.
bool BattleUnit::WouldAcceptStatusEffect(StatusEffectType type, float magnitude, int turnsRemaining,
                                         int sourceAttack) const {
    ActiveStatusEffect probe{
        .type = type, .magnitude = magnitude, .turnsRemaining = turnsRemaining, .sourceAttack = sourceAttack};
    SanitizeStatusEffect(probe, false);
    const ActiveStatusEffect* current = FindBy(statusEffects, &ActiveStatusEffect::type, type);
    return !current || IncomingStatusPackageWins(*current, probe);
}

void BattleUnit::SanitizeStatusEffect(ActiveStatusEffect& effect, bool recordTelemetry) const {
    const auto correct = [&]<class T>(const char* prefix, T& value, T applied) {
        if (recordTelemetry && applied != value) {
            OnStatGuard().Raise(unitName, prefix + ToString(effect.type), fmt::to_string(value),
                                fmt::to_string(applied));
        }
        value = applied;
    };
    correct("status:", effect.magnitude,
            std::isfinite(effect.magnitude) ? Clamp(effect.magnitude, 0.0f, effect.MagnitudeCap()) : 0.0f);
    correct("statusDuration:", effect.turnsRemaining, Clamp(effect.turnsRemaining, 0, kMaxStatusTurns));
    effect.sourceAttack = std::max(0, effect.sourceAttack);
    if (effect.type == StatusEffectType::Shield) {
        float& shield = effect.shieldHpRemaining;
        // A non-finite shield becomes 0, which makes ApplyStatusEffect fill it from the magnitude.
        // A given one is capped at twice max health.
        shield = std::isfinite(shield) ? std::min(shield, 2.0f * maxHP) : 0.0f;
    }
}

// By index, since a listener of the heal may add effects.
void BattleUnit::TickStatusEffects() {
    for (size_t i = 0; i < statusEffects.size(); ++i) {
        if (statusEffects[i].type == StatusEffectType::HealOverTime) {
            // The magnitude goes by value, because the heal's listeners may grow the list and move
            // its elements.
            TickHealOverTime(statusEffects[i].magnitude);
        } else if (statusEffects[i].type == StatusEffectType::Burn && statusEffects[i].turnsRemaining > 0) {
            TickBurn(statusEffects[i]);
        }
    }
    // Needed here: TickBurn marks the turn as consumed, so the end-of-turn countdown would spare a
    // burn with 0 turns left and keep it.
    std::erase_if(statusEffects, [](const ActiveStatusEffect& effect) {
        return effect.type == StatusEffectType::Burn && effect.turnsRemaining < 1;
    });
}

// A burn ignores shields, defence and pressure.
void BattleUnit::TickBurn(ActiveStatusEffect& burn) {
    // A magnitude of 0.2 with a source attack of 150 burns 30. With no source attack, the unit's
    // own stored attack stands in.
    const int damage = std::max(1, RoundToInt(burn.magnitude * (burn.sourceAttack > 0 ? burn.sourceAttack : attack)));
    const int lost = std::min(damage, currentHP);
    currentHP -= lost;
    burn.durationConsumedThisTurn = true;
    --burn.turnsRemaining;
    if (!_fight) return;
    _fight->NoteSupplementalDamage(burn.sourceUnit.lock().get(), *this, lost, burn.sourceSkillName);
    if (lost > 0) _fight->Presenter().ShowBurnTick(*this, lost);
}

// Goes through Heal, so heal block, pressure and the cap at max health apply, and a dead unit
// gains nothing.
void BattleUnit::TickHealOverTime(float magnitude) {
    const int gained = Heal(RoundToInt(magnitude * maxHP));
    if (!_fight || gained <= 0) return;
    _fight->Presenter().ShowHeal(*this, gained);
    _fight->TriggerHealEvent(*this, gained);
}

void BattleUnit::TickStatusDurations() {
    for (auto effect = statusEffects.begin(); effect != statusEffects.end();) {
        effect = CountDown(*effect) ? statusEffects.erase(effect) : effect + 1;
    }
}

}  // namespace qv
