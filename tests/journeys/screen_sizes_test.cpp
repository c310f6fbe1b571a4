// Every text of the main screens fits its place on the narrowest, the widest and the smallest window.
#include <gmock/gmock.h>

#include <algorithm>

#include "app/game_services.h"
#include "core/profile/player_profile.h"
#include "core/profile/starter_gear_granter.h"
#include "core/records/title_config.h"
#include "engine/render/text/text_layout.h"
#include "engine/scene/scenes.h"
#include "engine/ui/text.h"
#include "support/game_test.h"
#include "ui/common/localization_manager.h"
#include "ui/common/system_popup_controller.h"

namespace qv {
namespace {

// Drives a booted game through its screens with scripted taps and checks that each stop shows an
// expected text and that the listing of its texts holds no "(cut off)" mark, then takes a picture.
// The stops are table rows that share one running game, so a row moved or dropped breaks the taps
// of the rows after it. Every table opens by loading the main menu, which gives each window size
// the same starting point. Two further tests measure the gaps between neighbours on screen
// instead. Profile and language outlast a single row, so each test prepares them first.
struct Visit {
    // Goes into the failure trace and the picture's name, so two rows of one table need different
    // values here.
    const char* screen;
    // Looked for once the script has run. It shows that the taps reached the intended screen,
    // since the check for cut texts would also pass on a wrong one.
    const char* shows;
    // Steps separated by line breaks and run in one go. Quotes hold a label with spaces together,
    // and a tap on a plain label depends on the language shown at that moment.
    const char* script;
};

// Each step starts where the one before it left off.
constexpr Visit kVisits[] = {
    {"main menu", "PLAY!", "load MainMenu \n wait 2"},
    {"settings", "Settings", "tap @SettingsButton \n wait 0.5"},
    {"Danish settings", "Indstillinger", "tap Language \n wait 0.5"},
    {"Danish account", "KONTO OG GENDANNELSE", "tap Konto \n wait 0.5"},
    {"Danish confirmation", "Det kan ikke fortrydes.", "tap Luk \n wait 0.3 \n tap @Button_DeleteAccount \n wait 0.5"},
    {"game modes", "Game Modes",
     "tap Annuller \n wait 0.3 \n tap Sprog \n wait 0.3 \n back \n wait 0.3 \n tap PLAY! \n until-scene "
     "QV_GameModes_Pro 5 \n wait 1"},
    {"stage map", "ASHES OF ASHGROVE",
     "tap @EnterButton \n until-scene StageSelect 5 \n wait 1 \n tap @PrevChapter \n wait 1"},
    {"stage preview", "SUGGESTED POWER", "tap @Stage_2 \n wait 0.5"},
    {"sweep dialog", "BATTLES TO SIMULATE", "tap @SweepButton \n wait 0.5"},
    {"squad", "PICK YOUR HEROES",
     "back \n wait 0.3 \n tap @Stage_2 \n wait 0.5 \n tap @BattleButton \n until-scene HeroSelect 5 \n wait 0.5"},
    {"hero picker", "SELECT LEADER", "tap @LeaderSlot \n wait 0.5"},
    {"heroes", "SORT BY:", "load HeroCollection \n wait 1"},
    {"gear tab", "CHANGE EQUIPMENT", "tap @GEARTab \n wait 0.3"},
    {"skills tab", "UPGRADE SKILLS", "tap @SKILLSTab \n wait 0.3"},
    {"talents tab", "CORE TALENTS", "tap @TALENTSTab \n wait 0.3"},
    {"inventory", "MATERIALS", "load MainMenu \n wait 1 \n tap INVENTORY \n wait 1"},
    {"relic bosses", "RELIC BOSSES", "load MainMenu \n wait 1 \n tap BOSSES \n until-scene Bosses 5 \n wait 1"},
    {"event hub", "TOURNAMENTS", "load MainMenu \n wait 2 \n tap @Hub_Tournaments \n wait 1"},
    {"boss rush rewards", "WEEKLY BOSS RUSH", "tap @BossRushRow \n wait 1"},
    {"invitations", "Invites need the game server.", "load MainMenu \n wait 2 \n tap Invite \n wait 1"},
    {"invitations' hero", "Seren at 6 stars", "tap @PreviewRewardCell_5 \n wait 0.3"},
    {"invitations closed", "PLAY!", "tap @CloseButton \n wait 0.3"},
    {"shop", "Chests", "tap SHOP \n wait 1.5"},
    {"market", "Daily Gift", "tap Market \n wait 1"},
    {"missions", "DAILY MISSION REWARDS", "back \n wait 1.5 \n tap Mission \n wait 1.5"},
    {"achievements", "Pathfinder", "tap ACHIEVEMENTS \n wait 1"},
    {"battle pass", "GET PREMIUM", "back \n wait 1.5 \n tap \"BATTLE PASS\" \n wait 1.5"},
    {"orrery", "LEGENDARY PITY", "back \n wait 1.5 \n tap SUMMON \n wait 1.5"},
    {"ranking", "MONSTER KILLS", "back \n wait 1.5 \n tap Ranking \n wait 1.5"},
    {"community", "GLOBAL", "back \n wait 1.5 \n tap Community \n wait 1.5"},
    {"guild browser", "FIND A GUILD", "back \n wait 1.5 \n tap GUILD \n wait 1.5"},
    {"community rules", "COMMUNITY RULES", "tap \"CREATE GUILD\" \n wait 1"},
    {"offers", "OFFERS", "back \n wait 1 \n back \n wait 1.5 \n tap @Hub_Offers \n wait 1"},
    {"news", "UPDATE 1.0.24", "back \n wait 1 \n tap @Hub_News \n wait 1"},
    {"events", "EVENTS", "back \n wait 1 \n tap @Hub_Events \n wait 1"},
    {"menu again", "PLAY!", "back \n wait 1"},
};

// The same screens in Danish, where a translated text is longer than the English one it replaces.
constexpr Visit kDanishVisits[] = {
    {"main menu", "Rangliste", "load MainMenu \n wait 2"},
    {"shop", "Chests", "tap SHOP \n wait 1.5"},
    {"market", "Daily Gift", "tap Market \n wait 1"},
    {"missions", "DAILY MISSION REWARDS", "back \n wait 1.5 \n tap Opgave \n wait 1.5"},
    {"achievements", "Pathfinder", "tap ACHIEVEMENTS \n wait 1"},
    {"battle pass", "GET PREMIUM", "back \n wait 1.5 \n tap \"BATTLE PASS\" \n wait 1.5"},
    {"orrery", "LEGENDARY PITY", "back \n wait 1.5 \n tap SUMMON \n wait 1.5"},
    {"ranking", "MONSTER KILLS", "back \n wait 1.5 \n tap Rangliste \n wait 1.5"},
    {"guild browser", "FIND A GUILD", "back \n wait 1.5 \n tap GUILD \n wait 1.5"},
    {"community rules", "FÆLLESSKABETS REGLER", "tap \"CREATE GUILD\" \n wait 1"},
    {"offers", "TILBUD", "back \n wait 1 \n back \n wait 1.5 \n tap @Hub_Offers \n wait 1"},
    {"news", "OPDATERING 1.0.24", "back \n wait 1 \n tap @Hub_News \n wait 1"},
    {"events", "EVENTS", "back \n wait 1 \n tap @Hub_Events \n wait 1"},
    {"tournaments", "TURNERINGER", "back \n wait 1 \n tap @Hub_Tournaments \n wait 1"},
    {"boss rush rewards", "WEEKLY BOSS RUSH", "tap @BossRushRow \n wait 1"},
    {"relic bosses", "RELIC BOSSES", "load MainMenu \n wait 1 \n tap BOSSES \n until-scene Bosses 5 \n wait 1"},
    {"arena", "ARENA",
     "load MainMenu \n wait 1.5 \n tap PLAY! \n until-scene QV_GameModes_Pro 5 \n wait 1 \n "
     "tap @ModeTab_Arena \n wait 1 \n tap Enter \n until-scene QV_Arena_Pro 5 \n wait 2"},
    {"raid lobby", "RAID",
     "load MainMenu \n wait 1.5 \n tap PLAY! \n until-scene QV_GameModes_Pro 5 \n wait 1 \n "
     "tap @ModeTab_Raid \n wait 1 \n tap Enter \n until-scene GuildRaid 5 \n wait 2"},
    {"menu again", "Rangliste", "load MainMenu \n wait 1.5"},
};

// A picture's name: the screen, then the window's width.
std::string ShotName(std::string screen, WindowSize size) {
    // The name is taken by value, so the table's own text stays as it is. Only spaces are
    // replaced: "main menu" at 1920x1080 becomes "main_menu_1920".
    std::replace(screen.begin(), screen.end(), ' ', '_');
    // The height is left out, so sizes visited by one test need different widths or their pictures
    // get the same name.
    return fmt::format("{}_{}", screen, size.width);
}

// The system's dialogs and answers in Danish, each step from where the one before it left off.
constexpr Visit kDanishSystemVisits[] = {
    {"settings", "Indstillinger", "load MainMenu \n wait 1.5 \n tap @SettingsButton \n wait 0.5"},
    {"notifications off", "Notifikation ved fuld energi er slået fra", "tap @Row_PushAlarm/Toggle \n wait 0.4"},
    {"notifications on", "Notifikation ved fuld energi er slået til",
     "wait 3 \n tap @Row_PushAlarm/Toggle \n wait 0.4"},
    {"gameplay data", "Spildata og diagnostik er slået fra", "wait 3 \n tap @Row_Analytics/Toggle \n wait 0.4"},
    {"gameplay data again", "Spildata og diagnostik er slået til", "wait 3 \n tap @Row_Analytics/Toggle \n wait 0.4"},
    {"account", "Beskyt denne gæstekonto", "wait 3 \n tap Konto \n wait 0.5"},
    {"account sign-in", "Log ind for at gendanne", "tap @Tab_1 \n wait 0.3"},
    {"account recovery", "Vi sender instruktioner", "tap @Tab_2 \n wait 0.3"},
    {"account offline", "Kontogendannelse er ikke tilgængelig offline.", "tap \"SEND EMAIL\" \n wait 0.4"},
    {"sign-out offline", "Kontogendannelse er ikke tilgængelig offline.",
     "tap Luk \n wait 3 \n tap \"Log ud\" \n wait 0.4"},
    {"deletion", "Det kan ikke fortrydes.", "wait 3 \n tap \"Slet konto\" \n wait 0.5"},
    {"name entry", "Choose Your Name", "tap Annuller \n wait 0.3 \n tap \"Skift navn\" \n wait 0.5"},
    {"settings again", "Indstillinger", "tap Cancel \n wait 0.5"},
};

// Both helpers change the profile of the running game. Prepare boots that game, so it has to come
// before OpenArena.
class ScreenSizes : public test::GameTest {
protected:
    // A player past the first chapter, with a squad of three.
    void Prepare() {
        PlayerProfile& player = BootPastTheTutorial();
        // The bound is inclusive: this covers "1-1" to "1-10", the whole chapter without a gap.
        for (int stage = 1; stage <= 10; ++stage) player.ApplyVerifiedStageProgress(fmt::format("1-{}", stage), 3);
        for (const char* heroId : {"Warrior_01", "Support_01"}) {
            player.ownedHeroes.push_back(OwnedHeroData::CreateNew(heroId));
            // The grant gets only the profile and the hero's id, so the hero is put into the owned
            // list first.
            StarterGearGranter::GrantStarterGearAndRelic(player, heroId);
        }
        // Saved once after the loops, so that stages, heroes and gear go into the same save.
        GameServices::SavePlayer();
    }

    // The arena opens after the second chapter, and its attempts join the resource bars.
    static void OpenArena() {
        // Dereferenced without a check: a player has to be loaded already, which Prepare sees to.
        PlayerProfile& player = *GameServices::Player();
        for (int stage = 1; stage <= 10; ++stage) player.ApplyVerifiedStageProgress(fmt::format("2-{}", stage), 3);
        GameServices::SavePlayer();
    }
};

// The whole table runs again at each size in the same game. On its way it switches the settings to
// Danish and, in the "game modes" row, back to English, so the later rows and the next size find
// their English labels.
TEST_F(ScreenSizes, NoTextOfTheMainScreensIsCutOff) {
    Prepare();
    // The first element names its type because the bare braces after it give nothing to deduce one
    // from. 1920x1080 and 1280x720 share the shape 16:9 at different sizes, 2400x1080 is about 2.2
    // to 1, and 1024x768 is 4:3.
    for (const WindowSize size : {WindowSize{1920, 1080}, {2400, 1080}, {1280, 720}, {1024, 768}}) {
        // Resized while the previous pass's last screen is still open; the first row then loads
        // the main menu at the new size.
        game.Resize(size);
        for (const Visit& visit : kVisits) {
            // The expectations below do not stop the walk, so one run can report several stops.
            // This trace tells them apart, for example "shop at 1024x768".
            SCOPED_TRACE(fmt::format("{} at {}x{}", visit.screen, size.width, size.height));
            game.Run(visit.script);
            EXPECT_TRUE(Sees(visit.shows));
            // The command returns the texts as one string, so a single mark anywhere in it fails
            // the stop, and the failure message prints the listing.
            EXPECT_THAT(game.Run("texts"), testing::Not(testing::HasSubstr("(cut off)")));
            Shot(ShotName(visit.screen, size));
        }
    }
}

// Where a text's letters end on screen, not its box.
float GlyphsRight(const Node& node) {
    // Screen units per local unit: a node 200 wide locally and 300 on screen gives 1.5. The node
    // needs a local width other than zero and a Text component, as neither is checked here.
    const float scale = node.WorldRect().width / node.LocalRect().width;
    const Rect glyphs = node.GetComponent<Text>()->Typeset().Bounds();
    // The letters' end is measured from the box's local left edge, scaled, and added to the box's
    // place on screen. With a local left of -100, letters ending at 50, scale 1.5 and a screen
    // left of 100, the result is 100 + 150 * 1.5 = 325, while the box itself would end at 400.
    return node.WorldRect().x + (glyphs.Right() - node.LocalRect().x) * scale;
}

// Letters are measured rather than boxes, because a text's box may reach under its neighbour while
// the letters stop well before it.
TEST_F(ScreenSizes, TheMissionBannerAndTheBossRosterStandClearOfTheirIconsAtEveryShape) {
    Prepare();
    for (const WindowSize size : {WindowSize{1920, 1080}, {2400, 1080}, {1280, 720}, {1024, 768}}) {
        SCOPED_TRACE(fmt::format("{}x{}", size.width, size.height));
        game.Resize(size);
        game.Run("load MainMenu \n wait 1 \n tap Mission \n wait 1.5");
        const Node* banner = Scenes::Find("DailyBundle/Subtitle");
        // The node is dereferenced next, so a missing banner ends the whole test here, and the
        // remaining sizes are not tried.
        ASSERT_TRUE(banner);
        // The comparison is strict: letters that just touch the icon already fail.
        EXPECT_LT(GlyphsRight(*banner), Scenes::Find("DailyBundle/MissionReward/Gold")->WorldRect().x);
        game.Run("load MainMenu \n wait 1 \n tap BOSSES \n until-scene Bosses 5 \n wait 1");
        for (const char* boss :
             {"BossCard_IceGolem", "BossCard_TempestWyvern", "BossCard_Demon02", "BossCard_RedDragon"}) {
            const Node* row = Scenes::Find(boss);
            ASSERT_TRUE(row) << boss;
            const Node* name = Scenes::Find(fmt::format("{}/BossName", boss));
            // Turns the badge's 54 local units into screen units, taking the name's scale for the
            // whole card. At a scale of 0.5 the letters must end more than 27 before the card's
            // right edge.
            const float scale = name->WorldRect().width / name->LocalRect().width;
            // The element badge sits in the card's top right corner, 54 units in.
            EXPECT_LT(GlyphsRight(*name), row->WorldRect().Right() - 54 * scale) << boss;
        }
        // The selected boss's element: its info button beside its name, clear of its gem.
        const Rect info = Scenes::Find("ElementInfoButton")->WorldRect();
        // Any overlap fails, whichever side of the gem the button stands on.
        EXPECT_FALSE(info.Overlaps(Scenes::Find("SelectedElementGemHost")->WorldRect()));
        const Node* element = Scenes::Find("BossArtArea/ElementName");
        const float elementScale = element->WorldRect().width / element->LocalRect().width;
        // The counterpart of GlyphsRight for the left edge: letters may begin well inside their
        // box. With a box at 400 on screen, a local left of -80, letters from -30 and scale 2,
        // they begin at 400 + 50 * 2 = 500.
        const float elementLeft =
            element->WorldRect().x +
            (element->GetComponent<Text>()->Typeset().Bounds().x - element->LocalRect().x) * elementScale;
        EXPECT_LT(info.Right(), elementLeft);
    }
}

// Where the leftmost shown counter of a resource bar begins.
float CountersLeft(const Node& bar) {
    // Starting from the bar's right edge makes that edge the answer when no counter is shown.
    float left = bar.WorldRect().Right();
    for (const Node* counter : bar.Children()) {
        // A hidden counter still has a rectangle, so it must be skipped. With shown counters at
        // 1700 and 1500 and a hidden one at 1300, the result is 1500. Only direct children are
        // looked at.
        if (counter->IsActiveInHierarchy()) left = std::min(left, counter->WorldRect().x);
    }
    return left;
}

// The arena is opened first so that the title is measured against a bar that also carries the
// arena's counter.
TEST_F(ScreenSizes, TheOrreryTitleAndTheLaddersNamesStandClearOfTheirNeighboursAtEveryShape) {
    Prepare();
    OpenArena();
    for (const WindowSize size : {WindowSize{1920, 1080}, {2400, 1080}, {1280, 720}, {1024, 768}}) {
        SCOPED_TRACE(fmt::format("{}x{}", size.width, size.height));
        game.Resize(size);
        game.Run("load MainMenu \n wait 1 \n tap SUMMON \n wait 1.5");
        const Node* title = Scenes::Find("TopBar/Button_Back/Text_Title");
        const Node* bar = Scenes::Find("TopBar/ResourceBar");
        ASSERT_TRUE(title && bar);
        // A hidden title would still have a position, and the comparison below could then pass
        // without anything on screen to prove it.
        ASSERT_TRUE(title->IsActiveInHierarchy());
        EXPECT_LT(GlyphsRight(*title), CountersLeft(*bar));
        game.Run("load MainMenu \n wait 1 \n tap Ranking \n wait 1.5");
        for (const char* row : {"RankRow_1", "RankRow_2", "RankRow_3", "RankRow_4", "RankRow_5", "ListMe"}) {
            const Node* name = Scenes::Find(fmt::format("{}/Text_Name", row));
            const Node* team = Scenes::Find(fmt::format("{}/DefenseTeam", row));
            ASSERT_TRUE(name && team) << row;
            // Whole boxes are compared here, not letters, and they may touch. Together with the
            // next check this keeps the order name, team, score in each row.
            EXPECT_LE(name->WorldRect().Right(), team->WorldRect().x) << row;
            EXPECT_LE(team->WorldRect().Right(), Scenes::Find(fmt::format("{}/Text_Score", row))->WorldRect().x) << row;
        }
        // Leaves the ranking before the next size is set.
        game.Run("back \n wait 0.5");
    }
}

TEST_F(ScreenSizes, NoTextOfTheSystemsDialogsIsCutOffInDanish) {
    Prepare();
    // Set before the table's first load, because its taps use Danish labels such as "Konto" and
    // "Slet konto".
    LocalizationManager::SetLanguage(AppLanguage::Danish);
    // One configuration serves both update dialogs; the flag passed with it picks the optional or
    // the required one. It is handed over by address, so it lives as long as the test.
    const TitleConfig update{.minRequiredVersion = "2.0.0", .latestVersion = "2.1.0"};
    // Shared by the stops from the table and the dialogs opened by direct calls. The trace lasts
    // only for this call, so it does not cover the script that ran before it.
    const auto check = [&](const std::string& screen, const char* shows, WindowSize size) {
        SCOPED_TRACE(fmt::format("Danish {} at {}x{}", screen, size.width, size.height));
        EXPECT_TRUE(Sees(shows));
        EXPECT_THAT(game.Run("texts"), testing::Not(testing::HasSubstr("(cut off)")));
        // The prefix keeps these apart from the English pictures: both tests visit "settings" at
        // 1280x720, which gives "settings_1280" and "da_settings_1280".
        Shot("da_" + ShotName(screen, size));
    };
    for (const WindowSize size : {WindowSize{1280, 720}, {1024, 768}}) {
        game.Resize(size);
        for (const Visit& visit : kDanishSystemVisits) {
            game.Run(visit.script);
            check(visit.screen, visit.shows, size);
        }
        // The table ends with the settings open; they are left before the dialogs are brought up.
        game.Run("back \n wait 0.3");
        SystemPopupController::ShowNetwork([] {});
        // Gives the dialog time to appear before its texts are read.
        game.Wait(0.5);
        check("network", "Forbindelsen er afbrudt", size);
        // Hidden before the next dialog opens, so that each listing and picture shows one dialog
        // at a time.
        SystemPopupController::HideNetwork();
        SystemPopupController::ShowVersionUpdate(&update, false);
        game.Wait(0.5);
        check("optional update", "NY VERSION TILGÆNGELIG", size);
        // Closed here because the next size starts by tapping through the main menu again.
        SystemPopupController::CloseOptionalUpdate();
    }
    // A required update cannot be closed, so it comes last.
    SystemPopupController::ShowVersionUpdate(&update, true);
    game.Wait(0.5);
    // The size only labels the trace and the picture; it does not resize anything. It has to match
    // the last size of the loop above, which the window still has.
    check("required update", "OPDATERING PÅKRÆVET", {1024, 768});
    // The language is set through a static call and not by this fixture's preparation, so it is
    // put back by hand.
    LocalizationManager::SetLanguage(AppLanguage::English);
}

TEST_F(ScreenSizes, NoTextOfTheMainScreensIsCutOffInDanish) {
    Prepare();
    // Needed by the table's "arena" row, which enters the arena through its mode tab.
    OpenArena();
    LocalizationManager::SetLanguage(AppLanguage::Danish);
    for (const WindowSize size : {WindowSize{1280, 720}, {1024, 768}}) {
        game.Resize(size);
        // The table expects the texts as they stand on the Danish screens, and some of them are
        // English, such as "Chests" and "GET PREMIUM". Translating one of these means changing its
        // row, and also any script that taps it.
        for (const Visit& visit : kDanishVisits) {
            SCOPED_TRACE(fmt::format("Danish {} at {}x{}", visit.screen, size.width, size.height));
            game.Run(visit.script);
            EXPECT_TRUE(Sees(visit.shows));
            EXPECT_THAT(game.Run("texts"), testing::Not(testing::HasSubstr("(cut off)")));
            Shot("da_" + ShotName(visit.screen, size));
        }
    }
    LocalizationManager::SetLanguage(AppLanguage::English);
}

}  // namespace
}  // namespace qv
