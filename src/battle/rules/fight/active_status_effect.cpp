/*
 * Answers questions about an effect from one table, so that cap, colour, glyph and text for a type
 * come from the same row. Only the split into buffs and debuffs goes by the type's numeric value.
 */
#include "battle/rules/fight/active_status_effect.h"

#include "base/collections.h"
#include "base/math.h"
#include "battle/rules/fight/battle_unit.h"

namespace qv {
namespace {

struct StatusKind {
    StatusEffectType type;
    float magnitudeCap;
    const char* glyph;
    Color color;
    const char* description;  // {0} is the magnitude in percent, {1} the turns left
};

// A new type must be numbered on the right side of this line, or IsPositive misjudges it.
constexpr int kFirstDebuff = 10;
constexpr float kBuffCap = BattleUnit::MaxPositiveStatusMagnitude;
// Below 1, so that a stat debuff at its cap still leaves 5% of the stat.
constexpr float kDebuffCap = 0.95f;

using enum StatusEffectType;
// Stands in for a type without a row, so that lookups need no null check.
constexpr StatusKind kUnknownKind{None, 1, "?", kWhite, ""};
// Rows are found by type, so their order is free.
constexpr StatusKind kKinds[] = {
    {DefenseUp, kBuffCap, "+D", {0.40f, 0.80f, 1.00f}, "Defense +{0}% for {1} turns"},
    {AttackUp, kBuffCap, "+A", {1.00f, 0.50f, 0.30f}, "Attack +{0}% for {1} turns"},
    {SpeedUp, kBuffCap, "+S", {0.60f, 1.00f, 0.50f}, "Speed +{0}% for {1} turns"},
    {Taunt, 1, "T", {1.00f, 0.85f, 0.20f}, "Taunt — enemies must attack this unit for {1} turns"},
    {HealOverTime, 2, "♥", {0.50f, 1.00f, 0.60f}, "Heal {0}% of max HP per turn for {1} turns"},
    {Shield, 2, "◈", {0.55f, 0.86f, 0.95f}, "Shield — absorbs damage equal to {0}% of max HP for {1} turns"},
    {DefenseDown, kDebuffCap, "-D", {0.50f, 0.40f, 0.70f}, "Defense -{0}% for {1} turns"},
    {AttackDown, kDebuffCap, "-A", {0.70f, 0.40f, 0.40f}, "Attack -{0}% for {1} turns"},
    {Burn, 2, "♨", {1.00f, 0.30f, 0.10f}, "Burning — takes damage each turn for {1} turns"},
    {Stun, 1, "*", {0.90f, 0.90f, 0.40f}, "Stunned — skips next {1} turns"},
    {SpeedDown, kDebuffCap, "-S", {0.50f, 0.70f, 0.90f}, "Speed -{0}% for {1} turns"},
    {HealBlock, 1, "⊘", {0.85f, 0.30f, 0.55f}, "Healing sealed for {1} turns"},
};

const StatusKind& KindOf(StatusEffectType type) {
    const StatusKind* kind = FindBy(kKinds, &StatusKind::type, type);
    return kind ? *kind : kUnknownKind;
}

}  // namespace

bool ActiveStatusEffect::IsPositive() const { return static_cast<int>(type) < kFirstDebuff; }

float ActiveStatusEffect::MagnitudeCap() const { return KindOf(type).magnitudeCap; }

Color ActiveStatusEffect::DisplayColor() const { return KindOf(type).color; }

std::string ActiveStatusEffect::DisplayGlyph() const { return KindOf(type).glyph; }

// An AttackUp of 0.25 with 2 turns left reads "Attack +25% for 2 turns". Texts without {0} simply
// ignore the magnitude.
std::string ActiveStatusEffect::FormatDescription() const {
    return fmt::format(fmt::runtime(KindOf(type).description), RoundToInt(magnitude * 100.0f), turnsRemaining);
}

}  // namespace qv
