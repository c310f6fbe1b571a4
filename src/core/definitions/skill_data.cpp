/*
 * Turns a skill's numbers into rules text and keeps its hit count, hit interval and cooldown
 * within bounds. BuildMechanicalDescription runs four sentence writers in a fixed order, and each
 * returns an empty string when the skill lacks that part. Percentages pass through
 * SkillUpgradeManager, so the text follows the skill level. GetDisplayDescription puts the flavour
 * above the result.
 */
#include "core/definitions/skill_data.h"

#include "base/math.h"
#include "base/strings.h"
#include "economy/rules/skill_upgrade_rules.h"

namespace qv {

namespace {

// Counted in UTF-16 units after trimming. Shorter flavour appears only when there is no rules
// text.
constexpr int kShortestUsefulFlavor = 15;

int Percent(float fraction) { return RoundToInt(fraction * 100); }

// Damage, healing and effect sizes all share this one scaling by level.
int ScaledPercent(float fraction, int skillLevel) {
    return Percent(SkillUpgradeManager::GetEffectMagnitude(fraction, skillLevel));
}

// Enemy targets also read as "self": an attack can carry a buff, and its text then names the user.
const char* Beneficiary(TargetType target) {
    if (target == TargetType::AllAllies) return "all allies";
    return target == TargetType::SingleAlly ? "one ally" : "self";
}

const char* Taunter(TargetType target) {
    if (target == TargetType::AllAllies) return "tank";
    return target == TargetType::SingleAlly ? "that ally" : "this hero";
}

// If scaling leaves a multiplier of 1.6 unchanged, three hits on one enemy read "Deal 160% ATK
// damage to single enemy across 3 hits". The percentage is not divided by the hits, and the caller
// adds the full stop.
std::string DamageSentence(const SkillData& skill, int level) {
    if (skill.damageMultiplier <= 0) return {};
    std::string text = fmt::format("Deal {}% ATK damage to {}", ScaledPercent(skill.damageMultiplier, level),
                                   skill.targetType == TargetType::AllEnemies ? "all enemies" : "single enemy");
    // Uses the clamped count: a hitCount of 0 adds nothing, and 12 reads as 8 hits.
    if (skill.EffectiveHitCount() > 1) text += fmt::format(" across {} hits", skill.EffectiveHitCount());
    return text;
}

std::string HealSentence(const SkillData& skill, int level) {
    if (skill.healMultiplier <= 0) return {};
    return fmt::format("Heal {} for {}% of max HP", Beneficiary(skill.targetType),
                       ScaledPercent(skill.healMultiplier, level));
}

std::string DebuffSentence(const SkillData& skill, int level) {
    const char* whom = skill.targetType == TargetType::AllEnemies ? "all enemies" : "target";
    const std::string turns = SkillData::FormatTurns(skill.targetEffectDuration);
    // Shared by the three stat reductions. Burn, Stun and HealBlock name only a target and a
    // duration, so the magnitude does not show in their text.
    const auto reduce = [&](const char* stat) {
        return fmt::format("Reduce {} {} by {}% for {}", whom, stat, ScaledPercent(skill.targetEffectMagnitude, level),
                           turns);
    };
    switch (skill.targetEffect) {
        case StatusEffectType::DefenseDown: return reduce("Defense");
        case StatusEffectType::AttackDown: return reduce("Attack");
        case StatusEffectType::SpeedDown: return reduce("Speed");
        case StatusEffectType::Burn: return fmt::format("Burn {} for {}", whom, turns);
        case StatusEffectType::Stun: return fmt::format("Stun {} for {}", whom, turns);
        case StatusEffectType::HealBlock: return fmt::format("Seal healing on {} for {}", whom, turns);
        // None ends here, and so does a buff set as targetEffect: no sentence is written.
        default: return {};
    }
}

// Mirrors DebuffSentence for buffs, but words its target through Beneficiary. Taunt leaves the
// percentage out.
std::string BuffSentence(const SkillData& skill, int level) {
    const char* whom = Beneficiary(skill.targetType);
    const int percent = ScaledPercent(skill.selfOrAllyMagnitude, level);
    const std::string turns = SkillData::FormatTurns(skill.selfOrAllyDuration);
    const auto increase = [&](const char* stat) {
        return fmt::format("Increase {} {} by {}% for {}", whom, stat, percent, turns);
    };
    switch (skill.selfOrAllyEffect) {
        case StatusEffectType::DefenseUp: return increase("Defense");
        case StatusEffectType::AttackUp: return increase("Attack");
        case StatusEffectType::SpeedUp: return increase("Speed");
        case StatusEffectType::Taunt:
            return fmt::format("Taunt: enemies must attack {} for {}", Taunter(skill.targetType), turns);
        case StatusEffectType::HealOverTime:
            return fmt::format("Restore {}% of max HP to {} per turn for {}", percent, whom, turns);
        case StatusEffectType::Shield: return fmt::format("Shield {} for {}% of max HP for {}", whom, percent, turns);
        default: return {};
    }
}

}  // namespace

int SkillData::EffectiveHitCount() const { return Clamp(hitCount, 1, 8); }

float SkillData::EffectiveHitInterval() const {
    return hitIntervalSeconds <= 0 ? 0.14f : Clamp(hitIntervalSeconds, 0.05f, 0.5f);
}

int SkillData::GetEffectiveCooldown(int skillLevel) const {
    // The floor of 0 holds even if the reduction were larger than the cooldown.
    return std::max(0, cooldownTurns - SkillUpgradeManager::GetCooldownReduction(skillLevel, cooldownTurns));
}

std::string SkillData::GetDisplayDescription(int skillLevel, bool includeFlavor) const {
    const std::string flavor = includeFlavor ? Trim(description) : "";
    // The cooldown is left out of this text; a caller that wants it must show it separately.
    const std::string mechanics = BuildMechanicalDescription(skillLevel, false);
    // A skill without mechanics shows its flavour at any length, or its name if there is none.
    if (mechanics.empty()) return OrElse(flavor, skillName);
    return Utf16Length(flavor) >= kShortestUsefulFlavor ? flavor + "\n\n" + mechanics : mechanics;
}

std::string SkillData::BuildMechanicalDescription(int skillLevel, bool includeCooldown) const {
    std::string text;
    // The order here is the order of the sentences in the text. Empty ones are skipped, so they
    // leave no stray space or full stop.
    for (const auto write : {DamageSentence, HealSentence, DebuffSentence, BuffSentence}) {
        const std::string sentence = write(*this, skillLevel);
        if (!sentence.empty()) text += (text.empty() ? "" : " ") + sentence + ".";
    }
    // The base cooldown decides whether the line appears, but the reduced one is printed, so a
    // cooldown brought down to 0 would read "Cooldown: 0 turns."
    if (includeCooldown && cooldownTurns >= 1) {
        text += fmt::format("{}Cooldown: {}.", text.empty() ? "" : "  ", FormatTurns(GetEffectiveCooldown(skillLevel)));
    }
    return text;
}

std::string SkillData::FormatTurns(int count) { return std::to_string(count) + (count == 1 ? " turn" : " turns"); }

}  // namespace qv
