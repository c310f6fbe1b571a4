// The fixture for tests that play: a driver (see drive/driver.h) over a screen built by the test, or over the real
// game.
//
//     using ShopJourney = test::GameTest;
//     TEST_F(ShopJourney, APurchaseSurvivesARestart) {
//         Launch([&] { Boot(); game.Run("until-scene MainMenu 30 \n tap Shop \n tap Buy"); });
//         Launch([&] { Boot(); game.UntilText("Owned"); });
//     }
//
// Without Boot the scene is empty: build a widget, or sign in (support/test_account.h) and game.Load a scene.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "drive/driver.h"
#include "support/temp_folder.h"
#include "support/test_log.h"
#include "support/test_time.h"

namespace qv {
struct PlayerProfile;
}

namespace qv::test {

class GameTest : public testing::Test {
protected:
    enum class Ending { Quit, Kill };

    // Starts the real game on this test's data folder, as the program does.
    void Boot();
    // Boots, and at the first battle marks the tutorial done, so that any scene may be loaded: the player to prepare
    // further, and then to save with GameServices::SavePlayer.
    PlayerProfile& BootPastTheTutorial();
    // Runs `play` in a process of its own, which then quits as a player would, or is killed with nothing more saved.
    // Launches share the data folder, and the clock carries on from one to the next. Only the folder, the clock and the
    // failures come back, so do everything that touches the game inside a launch.
    void Launch(const std::function<void()>& play, Ending ending = Ending::Quit);

    // Runs each in a process of its own, all at the same moment, as players on devices of their own would; each quits
    // as a player would. When one fails the others are killed. The clock then carries on from the latest of them.
    void LaunchTogether(const std::vector<std::function<void()>>& plays);

    // EXPECT_TRUE(Sees("Victory")) lists what is on screen when it fails.
    testing::AssertionResult Sees(const std::string& text) const;
    // No visible text is set smaller than this many pixels; a failure lists those that are, with their sizes.
    testing::AssertionResult TextsAtLeast(float pixels) const;
    // In a 1280 x 720 and a 1024 x 768 window, no text is under 11 and 10 pixels or cut off; takes a picture in each
    // (NAME_1280x720 and NAME_1024x768), then goes back to the window it had.
    void ExpectReadableInSmallWindows(const std::string& name);
    // Of the first active text at or below the node at the end of `path`; "(absent)" without one.
    static std::string TextAt(std::string_view path);
    // Writes NAME.png into the folder that QV_SHOTS names, for looking at a screen; does nothing when it is not set.
    void Shot(const std::string& name);
    const std::string& DataPath() const { return _dataPath.empty() ? _dataFolder.Path() : _dataPath; }
    // Later launches play on this folder, as another player would on a device of their own; empty for the test's own.
    void UseDataFolder(std::string path) { _dataPath = std::move(path); }

    // Fails the test for every asset that was asked for and is missing.
    void TearDown() override;

    Driver game;

private:
    void PlayToEnd(const std::function<void()>& play, Ending ending);

    TempFolder _dataFolder;
    std::string _dataPath;
    int _launches = 0;
};

}  // namespace qv::test
