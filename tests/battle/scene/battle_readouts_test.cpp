// The two displays that follow a fight's turns: the boss's abilities and the turn order.
#include "battle/rules/fight/boss_ability_runner.h"
#include "battle/scene/boss_ability_hud.h"
#include "battle/scene/turn_order_strip.h"
#include "engine/ui/ui.h"
#include "support/game_test.h"
#include "support/test_battle.h"

namespace qv {
namespace {

using namespace test;

// The members' initialisers run in the order of declaration and before the constructor's body, so
// `battle` and `boss` exist by the time the fight starts. With 100000 HP on both sides and an
// attack of 1, the fight lasts until a test lowers the boss's HP.
class BattleReadoutsTest : public GameTest {
protected:
    BattleReadoutsTest() {
        battle.StartBattle({Recruit(HeroWith("Diza", {.hp = 100000, .attack = 1, .speed = 101}))}, {boss});
    }

    Widget canvas = Widget::Overlay("Canvas", 0);
    BattleManager& battle = Node::Create("Battle").AddComponent<BattleManager>();
    BattleUnitPtr boss = MakeEnemy("Boss", {.hp = 100000});
};

TEST_F(BattleReadoutsTest, TheBossDisplayCountsDownExplainsItselfAndGoesWithTheBoss) {
    const auto runner =
        BossAbilityRunner::Spawn(battle, boss, {{BossAbilityType::Cleave, 3, 2}, {BossAbilityType::Enrage}}, "Boss");
    const Widget hud(BossAbilityHud::SpawnFor(*runner));
    const auto reads = [&hud](const char* slot) { return hud["Row"][slot]["Num"].With<Text>().GetText(); };
    EXPECT_EQ(reads("Slot_1"), "50%");

    battle.autoAttack = true;
    // A reading is added only when it differs from the last one, so a number that stays up for
    // many frames counts once: "2", "21", "21!", "21!2", up to two full rounds of the countdown.
    // Should the wait run out, the string stays short and the comparison fails.
    std::string counted = reads("Slot_0");
    StepUntil([&] {
        if (!counted.ends_with(reads("Slot_0"))) counted += reads("Slot_0");
        return counted.size() == 6;
    });
    EXPECT_EQ(counted, "21!21!");

    // Set by hand, as blows of 1 would take too long: 40000 of 100000 is 40%, below the 50% mark.
    boss->currentHP = 40000;
    EXPECT_TRUE(StepUntil([&] { return reads("Slot_1") == "✓"; }));
    game.Tap("@Slot_1");
    EXPECT_TRUE(Sees("Once, when the boss drops below 50% HP."));
    Shot("boss_hud");

    boss->currentHP = 1;
    StepUntil([&] { return battle.IsOver(); });
    StepFrames(2);
    EXPECT_FALSE(Sees("Enrage") || Sees("✓"));
}

TEST_F(BattleReadoutsTest, TheTurnOrderStripMarksTheActorAndFollowsTheTurns) {
    const Widget node = canvas.Add("TurnOrderStrip");
    const auto& strip = node.With<TurnOrderStrip>();
    const auto colorOf = [&node](const char* slot) { return node[slot]["Bg"].With<Image>().GetColor(); };
    EXPECT_EQ(node["Panel"]->Size(), Vec2(294, 84));

    battle.autoAttack = true;
    // Reaching the count doesn't ensure that the boss is acting, hence the second wait. With one
    // unit a side, the boss's turn should show boss, hero, boss.
    for (int turn = 2; turn < 6; ++turn) {
        StepUntil([&] { return battle.TurnCount() >= turn; });
        StepUntil([&] { return battle.currentState == BattleState::EnemyTurn; });
        EXPECT_EQ(colorOf("TurnSlot_0"), strip.bgColorActive);
        EXPECT_EQ(colorOf("TurnSlot_1"), strip.bgColorAllyNext);
        EXPECT_EQ(colorOf("TurnSlot_2"), strip.bgColorEnemyNext);
    }
}

}  // namespace
}  // namespace qv
