/*
 * Chooses the element whose colours and pictures an effect should take. Known data is used where a
 * function trusts it; otherwise the element is guessed from a skill's statuses or from words in a
 * name. The guesses go through small tables, read from top to bottom, and end in a fallback, so
 * there is always an answer.
 */
#include "battle/presentation/effects/effect_elements.h"

#include "base/collections.h"
#include "base/strings.h"
#include "battle/rules/boss_ability_config.h"
#include "battle/rules/fight/battle_unit.h"
#include "core/definitions/hero_data.h"
#include "core/definitions/skill_data.h"
#include "events/boss/rules/boss_definition.h"

namespace qv::fx {
namespace {

using enum Element;
using Status = StatusEffectType;

// One row of a guessing table. Statuses are matched by equality; words are matched anywhere in a
// name, so there the order of the rows matters.
template <class Key>
struct Hint {
    Key key;
    Element element;
};

constexpr Hint<Status> kDebuffHints[] = {{Status::DefenseDown, Earth},
                                         {Status::AttackDown, Dark},
                                         {Status::Burn, Fire},
                                         {Status::Stun, Wind},
                                         {Status::SpeedDown, Wind}};
constexpr Hint<Status> kBuffHints[] = {{Status::DefenseUp, Earth},
                                       {Status::AttackUp, Fire},
                                       {Status::SpeedUp, Wind},
                                       {Status::Taunt, Earth},
                                       {Status::HealOverTime, Light}};

// The first word found wins, also inside a longer one.
constexpr Hint<const char*> kEnemyWords[] = {{"frost", Water}, {"ice", Water}, {"snow", Water},   {"inferno", Fire},
                                             {"fire", Fire},   {"lava", Fire}, {"pyralis", Fire}, {"tempest", Wind},
                                             {"storm", Wind},  {"wind", Wind}, {"shadow", Dark},  {"dark", Dark},
                                             {"demon", Dark},  {"skull", Dark}};
constexpr Hint<const char*> kBossWords[] = {{"frost", Water}, {"ice", Water},  {"inferno", Fire}, {"pyralis", Fire},
                                            {"fire", Fire},   {"lava", Fire},  {"tempest", Wind}, {"storm", Wind},
                                            {"wyvern", Wind}, {"demon", Dark}, {"shadow", Dark},  {"dark", Dark}};

// With kEnemyWords, "Firestorm" gives Fire, as "fire" stands before "storm", and "Malice" gives
// Water because of its "ice". An empty name gives the fallback.
Element FromName(std::span<const Hint<const char*>> words, std::string_view name, Element fallback) {
    const auto* hint = FindIf(words, [name](const auto& word) { return ContainsIgnoreCase(name, word.key); });
    return hint ? hint->element : fallback;
}

}  // namespace

// An element set on the unit itself wins over the one in its data; the skill and the name are
// consulted only when both are absent.
Element EnemyElement(const BattleUnit* enemy, const SkillData* skill) {
    if (!enemy) return InferElementFromSkillOrName(skill, "");
    if (enemy->enemyElement) return *enemy->enemyElement;
    return enemy->data ? enemy->data->element : InferElementFromSkillOrName(skill, enemy->unitName);
}

// What the skill does to its target counts first, then what it does for its own side, then
// healing. One that burns and also raises defence gives Fire. The name decides only if the skill
// tells nothing.
Element InferElementFromSkillOrName(const SkillData* skill, std::string_view unitName) {
    if (skill) {
        if (const auto* hint = FindBy(kDebuffHints, &Hint<Status>::key, skill->targetEffect)) return hint->element;
        if (const auto* hint = FindBy(kBuffHints, &Hint<Status>::key, skill->selfOrAllyEffect)) return hint->element;
        if (skill->healMultiplier > 0) return Light;
    }
    return FromName(kEnemyWords, unitName, Earth);
}

// A stun is Wind for every boss, even a null one. For the rest, a word in the id or the name
// outranks the boss's own element: a Light boss called "Frost Giant" gives Water. The space keeps
// a word from forming across the join of the two.
Element BossAbilityElement(const BossDefinition* boss, BossAbilityType type) {
    if (type == BossAbilityType::Stun) return Wind;
    return boss ? FromName(kBossWords, boss->bossId + " " + boss->displayName, boss->element) : Earth;
}

}  // namespace qv::fx
