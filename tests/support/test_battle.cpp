/*
 * Builds heroes, enemies and arena units from plain numbers, and runs a battle manager through
 * virtual time. The fixture's subscriptions fill `endings` and `hits` while frames step; its
 * waiting methods watch those records or the manager's own state to know when to stop.
 */
#include "support/test_battle.h"

#include "base/data_assets.h"
#include "core/power/arena_power_model_v2.h"
#include "engine/scene/node.h"
#include "support/builders.h"
#include "support/test_time.h"

namespace qv::test {

HeroData HeroWith(const std::string& name, Stats stats, std::vector<SkillData> skills) {
    HeroData hero = MakeHero(name);
    hero.baseHP = stats.hp;
    hero.baseAttack = stats.attack;
    hero.baseDefense = stats.defense;
    hero.baseSpeed = stats.speed;
    for (SkillData& skill : skills) {
        // Replaces whatever type the caller's skill carries.
        skill.skillType = SkillType::Active;
        hero.skills.push_back(MakeSkill(skill));
    }
    return hero;
}

OwnedHero Recruit(HeroData hero) { return {.data = DataAssets::Keep(std::move(hero))}; }

BattleUnitPtr MakeEnemy(const std::string& name, Stats stats, std::vector<SkillData> skills) {
    auto enemy = std::make_shared<BattleUnit>(name, stats.hp, stats.attack, stats.defense, stats.speed, false);
    for (const SkillData& skill : skills) enemy->enemySkills.push_back(MakeSkill(skill));
    // One cooldown for each skill, so that an index into enemySkills fits both lists.
    enemy->skillCooldowns.resize(skills.size());
    return enemy;
}

BattleUnitPtr MakeArenaUnit(HeroData hero, bool isPlayer) {
    // Passes `hero` without a move, since the next line still reads its stats.
    auto unit = std::make_shared<BattleUnit>(*DataAssets::Keep(hero), 1, isPlayer, 1);
    unit->SetAuthoritativeCombatStats({hero.baseHP, hero.baseAttack, hero.baseDefense, hero.baseSpeed});
    unit->SetCombatAbilityLevels({}, 1);
    return unit;
}

BattleTest::BattleTest()
    : battle(Node::Create("Battle").AddComponent<BattleManager>()), bar(battle.GetNode().AddComponent<SkillBar>()) {
    battle.OnBattleEnded.Subscribe(battle, [this](bool victory) { endings.push_back(victory); });
    battle.OnAttack.Subscribe(battle, [this](BattleUnit& attacker, BattleUnit& target, int damage) {
        hits.push_back(fmt::format("{}>{} {}", attacker.unitName, target.unitName, damage));
    });
}

void BattleTest::AwaitInput() {
    ASSERT_TRUE(StepUntil([this] { return battle.IsPlayerInputReadyForInput(); }));
}

void BattleTest::Use(int skillIndex) {
    AwaitInput();
    bar.OnSkillClicked(skillIndex);
}

void BattleTest::StepToAction(int action) {
    // Returns at once when the count is already at or past `action`.
    ASSERT_TRUE(StepUntil([&] { return battle.TurnCount() >= action; }, 1000));
}

bool BattleTest::PlayOut() {
    // Endings of earlier fights stay recorded, so it waits for one more: with one before, it stops
    // at two.
    const size_t before = endings.size();
    // EXPECT, since gtest's ASSERT needs a function that returns void. A time-out gives false, as
    // a defeat does, but also fails the test.
    EXPECT_TRUE(StepUntil([&] { return endings.size() > before; }, 1000));
    return endings.size() > before && endings.back();
}

}  // namespace qv::test
