#include "app/game_services.h"
#include "core/profile/player_profile.h"
#include "economy/held_level_ups.h"
#include "economy/player_level_manager.h"
#include "economy/player_level_popup_controller.h"
#include "engine/scene/scenes.h"
#include "platform/prefs.h"
#include "support/signed_in_game_test.h"
#include "support/tracked_events.h"

namespace qv {
namespace {

using namespace PlayerLevelPopupController;

class LevelUpPopupTest : public test::SignedInGameTest {
protected:
    LevelUpPopupTest() { EnsureExists(); }

    static void LevelUp(int from, int to, PlayerLevelReward reward) {
        PlayerLevelManager::OnLevelUpBatchCompleted().Raise({from, to, std::move(reward)});
    }
};

TEST_F(LevelUpPopupTest, BatchesAreShownInTurnAndOnlyCloseAfterTheirReveal) {
    test::TrackedEvents events;
    LevelUp(1, 2, {.gold = 500, .gems = 25});
    LevelUp(9, 12, {.gold = 4200, .gems = 77, .maxEnergyIncrease = 6, .itemKey = "SkillTomeRare", .itemAmount = 3});
    game.Wait(0.3);
    game.Tap("CONTINUE");
    game.Wait(1.5);
    EXPECT_TRUE(Sees("YOU HAVE REACHED THE NEXT LEVEL!"));
    Shot("level_up");
    game.Tap("CONTINUE");
    game.Wait(1.5);
    EXPECT_TRUE(Sees("YOU GAINED 3 LEVELS!"));
    EXPECT_TRUE(Sees("x3"));
    EXPECT_TRUE(Sees("4,200"));
    EXPECT_FALSE(Sees("77"));
    EXPECT_EQ(events.Last("reward_presentation_completed")["reward_tier"], "multi_level");
    Shot("level_up_multi");
    game.Tap("CONTINUE");
    EXPECT_FALSE(IsShowing() || HasPending());
}

TEST_F(LevelUpPopupTest, PopupsWaitWhileSuspendedAndGoWithTheAccount) {
    SetSuspended(true);
    LevelUp(1, 2, {});
    LevelUp(2, 3, {});
    game.Wait(1);
    EXPECT_FALSE(IsShowing());
    Resume();
    EXPECT_TRUE(IsShowing());
    ResetForAccountChange();
    game.Wait(1);
    EXPECT_FALSE(IsShowing() || HasPending() || Sees("REWARDS"));
}

// Held level-ups come back with their account; one whose level the saved profile never reached (a kill between the
// note and the save) is dropped.
TEST_F(LevelUpPopupTest, HeldLevelUpsComeBackWithTheirAccountUpToItsLevel) {
    PlayerProfile& player = *GameServices::Player();
    player.playerLevel = 3;
    HeldLevelUps::Save(player.playerId,
                       {{.summary = {1, 3, {}}, .newMaxEnergy = 34}, {.summary = {3, 4, {}}, .newMaxEnergy = 36}});
    ResetForAccountChange();
    game.Wait(0.5);
    EXPECT_TRUE(Sees("YOU GAINED 2 LEVELS!"));
    EXPECT_TRUE(Sees("Max Energy Increased to 34"));
    EXPECT_FALSE(HasPending());
    game.Wait(1.5);
    game.Tap("CONTINUE");
    game.Wait(0.5);
    EXPECT_FALSE(IsShowing());
    EXPECT_TRUE(HeldLevelUps::Load(player.playerId, 10).empty());
}

// Held level-ups that cannot be read are set aside, as every unreadable record is, rather than deleted.
TEST_F(LevelUpPopupTest, UnreadableHeldLevelUpsAreSetAside) {
    const std::string& playerId = GameServices::Player()->playerId;
    const std::string key = "level_up_popups_held_" + playerId;
    Prefs::SetString(key, R"([{"summary": 7}])");
    EXPECT_TRUE(HeldLevelUps::Load(playerId, 10).empty());
    EXPECT_FALSE(Prefs::HasKey(key));
    EXPECT_EQ(Prefs::GetString(key + ".unreadable"), R"([{"summary": 7}])");
}

// A popup that goes with its scene before the player has closed it (the start's own, as the game goes on to the menu)
// shows again in the next one; closed, it is gone.
TEST_F(LevelUpPopupTest, APopupTakenWithItsSceneShowsInTheNext) {
    GameServices::Player()->playerLevel = 2;
    LevelUp(1, 2, {});
    game.Wait(0.3);
    ASSERT_TRUE(IsShowing());
    Scenes::Register("Next", [] {});
    game.Load("Next");
    game.Wait(0.3);
    EXPECT_TRUE(Sees("YOU HAVE REACHED THE NEXT LEVEL!"));
    game.Wait(1.5);
    game.Tap("CONTINUE");
    game.Wait(0.5);
    EXPECT_FALSE(IsShowing() || HasPending());
}

}  // namespace
}  // namespace qv
