/*
 * Loads the prototype map scene, taps it as a player would, and reads the results from the visible
 * text and the log. The second test works on the controller directly, calling Populate again on a
 * screen that is already filled.
 */
#include "campaign/prototype/stage_select_controller.h"
#include "engine/scene/scenes.h"
#include "support/game_test.h"

namespace qv::prototype {
namespace {

using PrototypeMap = test::GameTest;

TEST_F(PrototypeMap, ShowsItsChapterAndOnlyLogsTaps) {
    game.Load("StageSelectPrototype");
    for (const char* text : {"CHAPTER I", "ASHES OF ASHGROVE", "54/30", "5/15 Stars", "Next: 900 gold", "POWER 1,320"})
        EXPECT_TRUE(Sees(text));
    Shot("prototype");

    game.Tap("1250,410");  // the fourth stage, which is locked
    EXPECT_FALSE(test::WasLogged("Valgte stage"));
    game.Tap("3");
    game.Tap("BATTLE");
    EXPECT_TRUE(test::WasLogged("Valgte stage 3 (1-3)"));
    EXPECT_TRUE(test::WasLogged("BATTLE -> Stage 1-3"));
}

TEST_F(PrototypeMap, PopulatingAgainNeitherDoublesTheRouteNorTheHandlers) {
    game.Load("StageSelectPrototype");
    StageSelectController& screen = *Scenes::FindComponent<StageSelectController>();
    screen.Populate();
    // The scene was filled once while loading, so a route that was added to instead of rebuilt
    // would count more than four.
    EXPECT_EQ(Scenes::FindComponents<StageConnector>().size(), 4u);

    screen.useExistingNodes = true;
    for (StageNode* node : Scenes::FindComponents<StageNode>()) screen.existingNodes.push_back(node);
    screen.Populate();
    game.Tap("2");
    // A node holding two tap handlers would log this line twice.
    EXPECT_EQ(test::TimesLogged("Valgte stage 2"), 1);
}

}  // namespace
}  // namespace qv::prototype
