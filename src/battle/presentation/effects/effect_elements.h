// Which element colours the effect of an enemy or a boss: its own if it has one, else a guess from its skill or name.
#pragma once

#include <string_view>

namespace qv {

enum class BossAbilityType;
enum class Element;
class BattleUnit;
struct BossDefinition;
struct SkillData;

namespace fx {

// Every pointer may be null.
Element EnemyElement(const BattleUnit* enemy, const SkillData* skill);
Element InferElementFromSkillOrName(const SkillData* skill, std::string_view unitName);
Element BossAbilityElement(const BossDefinition* boss, BossAbilityType type);

}  // namespace fx
}  // namespace qv
