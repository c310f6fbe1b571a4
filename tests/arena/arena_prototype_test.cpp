/*
 * Checks the arena prototype, which grades demo opponents by power, counts attacks down and logs
 * any opponent that breaks its ranking rule. Attacks start no match here, so the log is what shows
 * that one took place.
 */
#include <gtest/gtest.h>

#include "arena/prototype/arena_controller.h"
#include "engine/scene/scenes.h"
#include "support/game_test.h"
#include "support/test_log.h"

namespace qv {
namespace {

using Controller = prototype::ArenaController;

TEST(ArenaPrototypeRules, GradesByPowerWithinItsMargin) {
    // A bare controller is enough for the grading. The edges fall outside Normal here, so 900 and
    // 1100 against 1000 are already Easy and Hard. With a team power of 0, any opponent with power
    // is Hard and one without is Normal.
    Controller controller;
    controller.teamPower = 1000;
    EXPECT_EQ(controller.ComputeDifficulty(900), Controller::Difficulty::Easy);
    EXPECT_EQ(controller.ComputeDifficulty(1000), Controller::Difficulty::Normal);
    EXPECT_EQ(controller.ComputeDifficulty(1100), Controller::Difficulty::Hard);
    controller.teamPower = 0;
    EXPECT_EQ(controller.ComputeDifficulty(1), Controller::Difficulty::Hard);
    EXPECT_EQ(controller.ComputeDifficulty(0), Controller::Difficulty::Normal);
}

class ArenaPrototype : public test::GameTest {};

TEST_F(ArenaPrototype, AttacksOnlyCountDownAndTheRuleBreakIsLogged) {
    game.Load("ArenaPrototype");
    game.UntilText("DEMO OPPONENTS", 5);
    EXPECT_TRUE(Sees("#37"));
    EXPECT_TRUE(Sees("5 / 5"));
    EXPECT_TRUE(Sees("Quenric Dragonkin"));
    Shot("arena_prototype");
    for (int attack = 0; attack < 5; ++attack) game.Tap("ATTACK");
    EXPECT_TRUE(Sees("0 / 5"));
    // The sixth tap must neither push the counter below 0 nor log an attack, hence five log lines
    // for six taps.
    game.Tap("ATTACK");
    EXPECT_TRUE(Sees("0 / 5"));
    EXPECT_EQ(test::TimesLogged("Attack: "), 5);
    EXPECT_FALSE(test::WasLogged("Arena-regel brudt"));

    Controller* controller = nullptr;
    for (Node* root : Scenes::Roots()) controller = controller ? controller : root->GetComponent<Controller>();
    ASSERT_TRUE(controller);
    // Rank 40 is below the player's 37, which the rule forbids. The message was checked to be
    // absent before this, so it can only come from this opponent.
    controller->demoOpponents.push_back({.rank = 40, .name = "Lower"});
    controller->RollOpponents();
    EXPECT_TRUE(
        test::WasLogged("Arena-regel brudt: modstander Lower (#40) er ikke højere rangeret end spilleren (#37)"));
}

}  // namespace
}  // namespace qv
