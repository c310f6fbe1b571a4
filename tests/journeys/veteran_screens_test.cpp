// A veteran's screens, full of heroes, gear and money, and the panels that playing opens, at every window shape.
#include <gmock/gmock.h>

#include <algorithm>
#include <functional>

#include "core/profile/player_profile.h"
#include "engine/scene/scenes.h"
#include "journeys/later_journey.h"
#include "support/squad_choice.h"

namespace qv {
namespace {

class VeteranScreens : public LaterJourney {
protected:
    // The name is taken by value because its spaces become underscores for the shot, after the
    // trace has used it as written. "summon result" at 1920x1080 is saved as
    // vet_summon_result_1920. The width alone tells the shapes apart, so a new shape needs a width
    // of its own.
    void Look(std::string screen, WindowSize size) {
        SCOPED_TRACE(fmt::format("{} at {}x{}", screen, size.width, size.height));
        // An expectation rather than an assertion, so that one cut-off text does not end the tour
        // and the shot is still taken.
        EXPECT_THAT(game.Run("texts"), testing::Not(testing::HasSubstr("(cut off)")));
        std::replace(screen.begin(), screen.end(), ' ', '_');
        Shot(fmt::format("vet_{}_{}", screen, size.width));
    }

    // A sitting's start: the menu, with what opens by itself there set aside as a player would.
    void ToTheMenuAt(WindowSize size) {
        Boot();
        game.Resize(size);
        game.UntilScene("MainMenu");
        game.Wait(2);
        CloseTheLoginRewards();
        DeclineTheWelcomePack();
        ReadTheLesson();
    }

    using LookAt = std::function<void(const char* screen)>;
    // One sitting at each window shape, from the menu and ended by a kill, in which `play` looks at screens by name.
    void AtEveryShape(const std::function<void(const LookAt& look)>& play) {
        // The first entry names its type so that the bare pairs after it can be read as window
        // sizes too.
        for (const WindowSize size : {WindowSize{1920, 1080}, {2400, 1080}, {1280, 720}, {1024, 768}}) {
            const LookAt look = [&](const char* screen) { Look(screen, size); };
            Launch(
                [&] {
                    ToTheMenuAt(size);
                    play(look);
                },
                Ending::Kill);
        }
    }

    // Back by back, as the guild's screens have no home button of the top bar's.
    void BackToTheMenu() {
        // It stops as soon as the menu is active, so no back is pressed on the menu itself, and
        // none at all if the player is there already. Five steps bound it when a screen does not
        // close. The assertion below leaves only this helper: the calling test goes on after a
        // failure.
        for (int step = 0; step < 5 && Scenes::ActiveName() != "MainMenu"; ++step) game.Run("back \n wait 1");
        game.Wait(1);
        ASSERT_EQ(Scenes::ActiveName(), "MainMenu");
    }

    // One spin, and its cards, each looked at.
    void SpinAndLook(const LookAt& look) {
        // The two prompts are alternatives, so a card counts whichever of them it shows.
        const auto aCard = [&] { return game.Sees("tap to continue") || game.Sees("tap for next reward"); };
        game.Tap("@Button_Spin");
        // Polls every tenth of a second, for 20 seconds at most, and goes on as soon as a card
        // shows.
        for (int i = 0; i < 200 && !aCard(); ++i) game.Wait(0.1);
        ASSERT_TRUE(aCard());
        for (int card = 0; card < 5 && aCard(); ++card) {
            // The first card has a name of its own, and all later ones share the second name, and
            // so one shot name for each width.
            look(card == 0 ? "summon result" : "summon result again");
            // The pause lets the tapped card give way before the loop asks again whether one is
            // showing.
            game.Run("tap @ResultPopup \n wait 0.5");
        }
    }
};

TEST_F(VeteranScreens, NoTextIsCutOff) {
    Prepare(40, [](PlayerProfile& player) {
        player.gems = 25000;
        player.gold = 2500000;
        player.shopTutorialChestClaimed = true;
    });
    AtEveryShape([&](const LookAt& look) {
        look("menu");
        EnterMode("Campaign");
        TapAndWait("@Stage_1");
        look("stage");
        Win();
        look("victory");
        ReturnToTheMap();
        look("map after");
        HomeToTheMenu();
        DeclineTheWelcomePack();
        EnterMode("Dungeons");
        ReadTheLesson();
        look("dungeon");
        HomeToTheMenu();
        EnterMode("Arena", "QV_Arena_Pro");
        ReadTheLesson();
        look("arena");
        HomeToTheMenu();
        TapAndWait("HEROES");
        look("heroes");
        TapAndWait("@GEARTab");
        TapAndWait("CHANGE EQUIPMENT");
        look("equipment");
        game.Run("back \n wait 1");
        TapAndWait("@SKILLSTab");
        TapAndWait("UPGRADE SKILLS");
        look("skills");
        game.Run("back \n wait 1");
        HomeToTheMenu();
        TapAndWait("INVENTORY");
        look("inventory");
        game.Run("back \n wait 1");
        game.Run("tap SHOP \n until-scene Shop 5 \n wait 1");
        TapAndWait("90");
        look("chest");
        // The quotes keep a label with spaces together as one argument, and the two spaces in the
        // buy label are part of it. Waiting for the prompt makes the next look see the opened
        // chest and not its opening.
        game.Run("tap \"BUY  90\" \n wait 2 \n tap OPEN \n until-text \"TAP TO CONTINUE\" 10");
        look("chest opened");
        game.Run("tap \"TAP TO CONTINUE\" \n wait 1 \n back \n until-scene MainMenu 5 \n wait 1");
        game.Run("tap SUMMON \n wait 2");
        look("orrery");
        SpinAndLook(look);
        game.Run("back \n wait 1.5");
        TapAndWait("BATTLE PASS");
        look("pass");
        game.Run("back \n wait 1.5");
        TapAndWait("Mission");
        look("missions");
        game.Run("back \n wait 1.5");
        game.Run("tap BOSSES \n until-scene Bosses 5 \n wait 1");
        // No way back to the menu is needed here, as the kill ends the sitting.
        look("bosses");
    });
}

TEST_F(VeteranScreens, NoTextOfTheGuildTheFactionsOrABattleIsCutOff) {
    Prepare(40, [](PlayerProfile& player) { player.gems = 1000; });
    AtEveryShape([&](const LookAt& look) {
        // Read before the guild screen opens, and kept for the whole sitting, since founding fills
        // the id. The profile outlives the kill: the first shape founds the guild, and the other
        // three find it there.
        const bool founding = Player().playerGuildId.empty();
        TapAndWait("GUILD");
        if (founding) {
            // Without a guild the button leads to the Guild scene, and with one to
            // QV_GuildHome_Pro, which is why the founder goes back to the menu and taps it again.
            game.UntilScene("Guild", 10);
            game.Wait(1);
            TapAndWait("+  CREATE GUILD");
            TapAndWait("ACCEPT");
            // The field is tapped before typing so that it has the focus, and the look sees it
            // still empty.
            TapAndWait("@CreateModal/Box/Input");
            look("guild founding");
            game.Type("Lantern Keep");
            game.Tap("CREATE");
            game.Wait(2);
            BackToTheMenu();
            TapAndWait("GUILD");
        }
        game.UntilScene("QV_GuildHome_Pro", 10);
        game.Wait(1);
        look("guild home");
        TapAndWait("GUILD HALL");
        game.UntilScene("Guild", 10);
        game.Wait(1);
        look("guild hall");
        TapAndWait("GUILD OPTIONS");
        look("guild options");
        BackToTheMenu();
        DeclineTheWelcomePack();
        // The arena's introduction first, which would otherwise stand over the game modes.
        EnterMode("Arena", "QV_Arena_Pro");
        ReadTheLesson();
        HomeToTheMenu();
        EnterMode("Raid", "GuildRaid");
        game.Wait(2);
        look("raid lobby");
        BackToTheMenu();
        // The first visit to the factions goes through their lesson, so the selection screen is
        // looked at only in the later sittings. Both ways end on the faction map.
        if (founding) {
            EnterFactionsThroughTheLesson("ELVES");
        } else {
            EnterMode("Factions", "QV_FactionSelect_Pro");
            look("factions");
            TapAndWait("@EnterCampaignButton");
        }
        look("faction map");
        TapAndWait("@Stage_1");
        look("faction stage");
        game.Run("tap @BattleButton \n until-scene HeroSelect 5 \n wait 1");
        look("faction squad");
        // The squad of an earlier sitting may be there already: the leader's place is chosen anew.
        if (!test::HeroInSlot(0).empty()) TapAndWait("@LeaderSlot/Delete");
        // The place must be empty by now, so that the tap offers the choice of heroes.
        TapAndWait("@LeaderSlot");
        look("faction leader");
        TapAndWait("@Card_Diza");
        game.Run("tap @BattleButton \n until-text \"YOUR TURN\" 20 \n wait 1");
        look("battle");
        // Both taps hang on the 1x label, so a battle that shows another speed gets neither.
        if (game.Sees("1x")) game.Run("tap 1x \n tap @BattleControls/Auto");
        // The battle is played to its end without further taps, so the limit is far longer than
        // the other waits.
        game.Run("until-text CONTINUE 300 \n wait 2");
        look("faction result");
    });
}

}  // namespace
}  // namespace qv
