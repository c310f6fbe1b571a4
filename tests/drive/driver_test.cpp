/*
 * Drives the game by script lines such as tap, drag, type and set, and checks what they press,
 * print, draw or refuse. The fixture builds a small menu whose buttons write their names into
 * pressed, so a test can read which taps arrived and in what order. Other tests compare the
 * driver's pictures with its listings and with a window on a virtual display, or launch the game
 * several times on the same data. A failing line throws DriverError and ends its script.
 */
#include <gmock/gmock.h>

#include "base/clock.h"
#include "base/json.h"
#include "core/profile/player_profile.h"
#include "engine/render/bitmap.h"
#include "engine/scene/scenes.h"
#include "engine/ui/ui.h"
#include "platform/prefs.h"
#include "support/game_test.h"
#include "support/pictures.h"
#include "support/scripted_backend.h"
#include "support/test_account.h"
#include "support/virtual_display.h"

namespace qv {
namespace {

using testing::ElementsAre;
using testing::HasSubstr;
using testing::ThrowsMessage;

class DriverTest : public test::GameTest {
protected:
    Widget AddButton(Widget parent, const std::string& name, const std::string& label, float y) {
        // The name is captured by value because the handler is called long after this function has
        // returned.
        const auto record = [this, name] { pressed.push_back(name); };
        return parent.Add(name).Box(100, y, 400, 80).Image(kBlack).Button(parent.AsOwner(), record).Label(label);
    }

    void ShowMenu() {
        menu = Widget::Overlay("Menu", 0);
        AddButton(menu, "All", "Claim all", 100);
        // Markup and capitals make sure that matching looks at the visible words and ignores case.
        // Likewise, the line break in "Hero\nShards" must match a space.
        AddButton(menu, "One", "<b>CLAIM</b>", 200);
        AddButton(menu, "Price", "1,250", 300);
        AddButton(menu, "Lines", "Hero\nShards", 400);
        test::StepFrames();
    }

    // The menu in a 960x540 game, its first button red, which a picture finds at (55, 485).
    void ShowMenuMarkedRed() {
        game.Resize({960, 540});
        ShowMenu();
        menu["All"].Image(Color{1, 0, 0});
    }

    Widget menu;
    std::vector<std::string> pressed;
};

TEST_F(DriverTest, TapsEveryKindOfTarget) {
    ShowMenu();
    // Expected in order: "claim" picks One, whose whole label matches, over the earlier Claim all;
    // "m al" is found only inside Claim all; 1,250 could also be a point, but the label wins, and
    // no button lies at x 1; 300,140 falls into All, which covers x 100 to 500 and y 100 to 180.
    game.Run(R"(
        # A whole match comes before an earlier partial one.
        tap claim
        tap "m al"      # partial
        tap 1,250
        tap "hero shards"
        tap @Menu/One
        hold 300,140 1)");
    EXPECT_THAT(pressed, ElementsAre("One", "All", "Price", "Lines", "One", "All"));
}

TEST_F(DriverTest, ACoveredButtonIsNotPressed) {
    ShowMenu();
    const Widget popup = Widget::Overlay("Popup", 10);
    // The stretched Dim lies between the menu and the popup's own button and catches what would
    // fall through to the menu.
    AddButton(popup.Add("Dim").Stretch().CatchTaps(), "Above", "Claim", 700);
    test::StepFrames();
    game.Run("tap @All \n tap Claim");
    // Tapping the covered button by path is no error, but the press does not reach it. The tap by
    // text passes over the covered CLAIM, which matches just as well, and takes the button on top.
    EXPECT_THAT(pressed, ElementsAre("Above"));
}

TEST_F(DriverTest, AFailureNamesItsLineAndDoesNothing) {
    ShowMenu();
    // Hidden for the case "tap @Price", which needs a widget that exists but is inactive.
    menu["Price"].Hidden();
    const std::pair<const char*, const char*> cases[] = {
        {"dance", "no command \"dance\""},
        {"tap Claim all", "unexpected \"all\""},
        {"tap \"Claim", "not closed"},
        {"tap Sell", "\"Sell\" is not on screen"},
        {"tap @enu/One", "does not exist"},
        {"tap @Price", "inactive"},
        {"tap 5000,10", "off screen"},
        {"wait soon", "must be a number"},
        {"wait -1", "negative"},
        {"hold Claim", "SECONDS is missing"},
        {"until-text Sell 0.5", "after 0.5 s"},
        {"until-scene Shop 0.5", "not \"Shop\""},
        {"load Nowhere", "no scene"},
        {"type hello", "no text field"},
        {"profile", "no player"},
        {"set gold {", "not JSON"},
        {"shot /no/such/folder/a.png", "cannot write"},
    };
    for (const auto& [line, complaint] : cases) {
        const std::string script = fmt::format("wait 0\n\n{}\ntap Claim", line);
        EXPECT_THAT([&] { game.Run(script); },
                    ThrowsMessage<DriverError>(testing::AllOf(HasSubstr("line 3"), HasSubstr(complaint))));
    }
    EXPECT_THAT(pressed, ElementsAre());
}

TEST_F(DriverTest, DragsTypesAndLoads) {
    Scenes::Register("Form", [this] {
        menu = Widget::Overlay("Menu", 0);
        menu.Add("Name").Box(0, 0, 400, 80).InputField({.placeholder = "Your name"});
        menu.Add("List").Box(500, 0, 400, 600).ScrollContent().Size({0, 3000});
    });
    // Inside quotes a # is text and does not start a comment, and \" stands for a quote mark. The
    // drag goes 200 units up, so the content has to end near 200; 25 units either way are allowed.
    game.Run("load Form \n until-scene Form 0 \n tap \"Your name\" \n type \"Åse #1 \\\"x\\\"\" \n drag @List 0 -200 "
             "\n wait 1");
    EXPECT_THAT(game.Texts(), ElementsAre("Åse #1 \"x\""));
    EXPECT_NEAR(menu["List/Viewport/Content"]->Position().y, 200, 25);
}

TEST_F(DriverTest, PicturesAndListingsShareTheirCoordinates) {
    ShowMenuMarkedRed();
    // The button was laid out at 100,100 with a size of 400x80. At 960x540 that is halved to 50,50
    // and 200x40, so the listing speaks in the pixels of the picture.
    EXPECT_THAT(game.Run("tree"), HasSubstr("  All  50,50 200x40 control\n"));
    EXPECT_THAT(game.Run("texts"), HasSubstr("\"Hero\\nShards\" "));
    const Bitmap picture = game.Picture();
    ASSERT_EQ(picture.width, 960);
    // Rows of a bitmap count from the bottom and the listing from the top, so 55 pixels down is
    // row 540 - 55 = 485.
    EXPECT_EQ(picture.At(55, 540 - 55), Color::Hex(0xFF0000));
    EXPECT_EQ(picture.At(55, 55), kBlack);
}

// A window of the desktop takes the place of the one before; the two never live at once, or letting the old one go
// would delete what the new one draws with.
TEST_F(DriverTest, ShownInAWindowAgainItStillShowsTheGame) {
    const test::VirtualDisplay display;
    Launch([&] {
        ShowMenuMarkedRed();
        game.ShowInWindow({.title = "Quorvane", .size = {960, 540}});
        game.Wait(0.2);
        const Bitmap first = display.WindowPicture();
        game.ShowInWindow({.title = "Quorvane", .size = {960, 540}});
        // Turning the button blue and back makes the second window draw two changes; one that
        // stuck at the blue picture would differ from the first window's.
        menu["One"].Image(Color{0, 0, 1});
        game.Wait(0.2);
        menu["One"].Image(kBlack);
        game.Wait(0.2);
        EXPECT_EQ(test::DifferentPixels(display.WindowPicture(), first), 0);
    });
}

// A picture is drawn in a window of no display; a window of the desktop opened after it still opens on the display and
// shows the game, and pictures go on after it.
TEST_F(DriverTest, AWindowOpensAfterPictures) {
    const test::VirtualDisplay display;
    Launch([&] {
        ShowMenuMarkedRed();
        EXPECT_EQ(game.Picture().At(55, 540 - 55), Color::Hex(0xFF0000));
        game.ShowInWindow({.title = "Quorvane", .size = {960, 540}});
        game.Wait(0.2);
        // The same pixel is red in the picture and in the window, so both show the same scene the
        // same way up.
        EXPECT_EQ(display.WindowPicture().At(55, 540 - 55), Color::Hex(0xFF0000));
        EXPECT_EQ(game.Picture().At(55, 55), kBlack);
    });
}

TEST_F(DriverTest, SetChangesOneFieldAndSaves) {
    const auto backend = std::make_shared<test::ScriptedBackend>();
    const auto player = std::make_shared<PlayerProfile>();
    player->gems = 7;
    test::SignIn(backend, player);
    auto& save = backend->On(&IBackendService::SavePlayerProfile);
    save.Answer(true);

    // The unquoted # starts a comment, while the one in "No #1" belongs to the name. Each set
    // saves the profile once, hence two calls.
    game.Run("set gold 5000  # rich \n set displayName \"No #1\"");
    EXPECT_EQ(save.Calls(), 2);
    // An unknown field, a wrong type and a null. The null has to be refused expressly, since
    // reading a record takes a null as leave the default.
    for (const char* bad : {"set golf 1", "set gold \"much\"", "set gold null"}) {
        EXPECT_THROW(game.Run(bad), DriverError) << bad;
    }
    const Json printed = *Json::Parse(game.Run("profile"));
    EXPECT_EQ(printed["gold"].AsInt(), 5000);
    EXPECT_EQ(printed["gems"].AsInt(), 7);
    EXPECT_EQ(printed["displayName"].AsString(), "No #1");

    // The command waits for the outcome of the save, so a refused save fails the line.
    save.Answer(false);
    EXPECT_THROW(game.Run("set gold 1"), DriverError);
}

TEST_F(DriverTest, TheMonkeyRepeatsItself) {
    ShowMenu();
    Driver(Driver::kDefaultSize, 7).Monkey(30);
    // Empties pressed as well, so the second run with the same seed records from scratch.
    const std::vector<std::string> first = std::exchange(pressed, {});
    Driver(Driver::kDefaultSize, 7).Monkey(30);
    // Without a fair number of presses two empty lists would count as equal.
    EXPECT_GT(first.size(), 10u);
    EXPECT_EQ(pressed, first);
}

TEST_F(DriverTest, LaunchesShareTheSaveAndTheClock) {
    const auto open = [&] { ASSERT_TRUE(Prefs::Open(DataPath()).ok); };
    Launch([&] {
        open();
        Prefs::SetInt("quit", 1);
        game.Run("clock +86400");
    });
    // A killed launch gets no chance to write its prefs, so "killed" must be missing afterwards,
    // while the value from the launch that quit normally is there.
    Launch([&] { open(), Prefs::SetInt("killed", 1); }, Ending::Kill);
    open();
    EXPECT_THAT(Prefs::Keys(), ElementsAre("quit"));
    // 86400 seconds are one day, and the shift made inside the first launch is still seen after
    // it.
    EXPECT_EQ(Clock::UtcNow().DayKey(), test::StartTime().AddDays(1).DayKey());
}

}  // namespace
}  // namespace qv
