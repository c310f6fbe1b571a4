// Every button of the main menu, of its event hub and of the game modes opens its feature, and none answers that the
// feature is missing.
#include <cctype>
#include <string_view>

#include "engine/scene/scenes.h"
#include "engine/ui/canvas.h"
#include "journeys/later_journey.h"
#include "tutorial/arena_onboarding.h"
#include "tutorial/dungeon_onboarding.h"
#include "tutorial/shop_onboarding.h"

namespace qv {
namespace {

constexpr const char* kMissing = "This is not in the game yet.";

struct Opens {
    const char* button;
    const char* shows;
    // How the feature is left for the menu again.
    const char* leave;
};

constexpr Opens kMenuButtons[] = {
    {"Ranking", "MONSTER KILLS", "back"},
    {"Mission", "DAILY MISSION REWARDS", "back"},
    {"Reward", "Daily login rewards unlock after your first 24 hours.", "wait 2"},
    {"Daily Bonus", "Daily login rewards unlock after your first 24 hours.", "wait 2"},
    {"Community", "GLOBAL", "back"},
    {"Invite", "REWARD BOARD", "tap @CloseButton"},
    {"SHOP", "GOLD", "back"},
    {"HEROES", "SORT BY:", "back"},
    {"INVENTORY", "MATERIALS", "back"},
    {"GUILD", "FIND A GUILD", "back"},
    {"UPGRADE", "Claim an artifact in the Crypt to unlock Upgrade.", "wait 2"},
    {"BATTLE PASS", "SEASON", "back"},
    {"SUMMON", "LEGENDARY PITY", "back"},
    {"BOSSES", "RELIC BOSSES", "back"},
    {"@Hub_Offers", "OFFERS", "back"},
    {"@Hub_Tournaments", "ARENA CLASH", "back"},
    {"@Hub_Events", "CRYPT OF THE DEEPHOLDS", "back"},
    {"@Hub_News", "UPDATE", "back"},
    {"@SettingsButton", "Settings", "back"},
};

// The game modes' tabs, each entered from the hub. The factions wait for the fourth chapter's last stage, and say so;
// offline the player is a guild of one, whose leader may summon the raid's boss.
constexpr Opens kModes[] = {
    {"Campaign", "DIFFICULTY", "back"},
    {"Dungeons", "CRYPT", "back"},
    {"Factions", "Clear Chapter 4 • Stage 10 to unlock Factions.", "back"},
    {"Arena", "CHALLENGERS", "back"},
    {"Roulette", "LEGENDARY PITY", "back"},
    {"Raid", "The guild leader may summon Duzezo.", "back"},
};

class MenuButtons : public LaterJourney {
protected:
    void Open(const Opens& opens) {
        SCOPED_TRACE(opens.button);
        // Diza's hints that point at a feature are read and set aside, as a player would.
        ReadTheLesson();
        game.Tap(opens.button);
        game.Wait(1.5);
        Shot(ShotName(opens.button));
        EXPECT_TRUE(Sees(opens.shows));
        EXPECT_FALSE(game.Sees(kMissing));
        game.Run(opens.leave);
        game.Wait(1);
        LeaveForTheMenu();
    }

    // Some screens close a panel of their own first, and a mode's map leads back through the hub.
    void LeaveForTheMenu() {
        for (int more = 0; more < 3 && !OnTheMenu(); ++more) game.Run("back \n wait 1");
        // The welcome pack offers itself again on the way back.
        DeclineTheWelcomePack();
        EXPECT_TRUE(OnTheMenu());
        game.UntilScene("MainMenu", 5);
        game.Wait(1);
    }

    // The menu itself, with nothing over it that would take a tap.
    // "@Hub_News" and "BATTLE PASS" make "hub_news.png" and "battle_pass.png".
    static std::string ShotName(std::string_view button) {
        std::string name;
        for (const char c : button) {
            if (std::isalnum(static_cast<unsigned char>(c))) name += static_cast<char>(std::tolower(c));
            if ((c == ' ' || c == '_') && !name.empty()) name += '_';
        }
        return name;
    }

    static bool OnTheMenu() {
        const Node* play = Scenes::ActiveName() == "MainMenu" ? Scenes::Find("Button_Play") : nullptr;
        const Node* hit = play ? Canvas::HitTest(play->WorldRect().Center()) : nullptr;
        return hit && hit->IsWithin(*play);
    }
};

TEST_F(MenuButtons, EachOpensItsFeature) {
    // The introductions that a veteran meets first have journeys of their own.
    Prepare(30, [](PlayerProfile&) {
        ArenaOnboarding::MarkIntroDone();
        DungeonOnboarding::MarkIntroDone();
        ShopOnboarding::NotifyChestClaimed();
    });
    FromTheMenu([&] {
        DeclineTheWelcomePack();
        Shot("menu");
        for (const Opens& mode : kModes) {
            SCOPED_TRACE(mode.button);
            game.Run("tap PLAY! \n until-scene QV_GameModes_Pro 5 \n wait 1");
            TapAndWait(std::string("@ModeTab_") + mode.button);
            TapAndWait("@EnterButton");
            game.Wait(1);
            Shot(ShotName(mode.button));
            EXPECT_TRUE(Sees(mode.shows));
            EXPECT_FALSE(game.Sees(kMissing));
            LeaveForTheMenu();
        }
        for (const Opens& opens : kMenuButtons) Open(opens);
    });
}

}  // namespace
}  // namespace qv
