// A new player's first hour in a real window, on a display of the test's own where the game draws with the software
// rasteriser and shows each frame in parts: the three sittings of the first chapter by taps alone, while the player
// drags the window's border now and then. After every change of size the display shows the whole picture, and the
// chapter pays what it pays in any window, through the kills between the sittings. A frame in a window costs far
// more than one unseen, so each test shows a part of the hour, what comes before it played unseen on the same folder.
#include <gmock/gmock.h>

#include <optional>

#include "app/game_services.h"
#include "base/clock.h"
#include "base/collections.h"
#include "base/random.h"
#include "base/strings.h"
#include "core/profile/player_profile.h"
#include "journeys/first_chapter_pay.h"
#include "support/game_test.h"
#include "support/pictures.h"
#include "support/temp_folder.h"
#include "support/virtual_display.h"

namespace qv {
namespace {

const DateTime kStart = *DateTime::Parse("2026-12-26T12:00:00Z");
constexpr WindowSize kOpeningSize = {1280, 720};
// Growing and shrinking, wider and narrower, in a window that opened at 1280 x 720.
constexpr WindowSize kSizes[] = {{1280, 740}, {1280, 760}, {1024, 768}, {1024, 900}, {1920, 1080}, {1366, 768},
                                 {1280, 720}, {1600, 900}, {1024, 768}, {1440, 810}, {1280, 800},  {1280, 720}};
constexpr int kLinesBetweenResizes = 20;
// Where the first sitting's 1-3 begins, the armour lesson done; and the second sitting's 1-7, its 1-5 and 1-6 won,
// and its 1-9.
constexpr int kFirstSittingsHalf = 66;
constexpr int kSecondSittingsHalf = 73;
constexpr int kSecondSittingsLast = 103;
constexpr int kLevelsApart = 8;

// From this line of a sitting on, in a window that the player resizes to the sizes from the given one on.
struct Shown {
    int fromLine = 1;
    int firstSize = 0;
};

class ResizedWindowJourney : public test::GameTest {
protected:
    // As `quorvane-drive --seed 1 --utc kStart` does, a line at a time; each script moves the clock past the one
    // before by itself. In the window the player drags its border before every so many lines. All of the script, or
    // the lines before `end`.
    const PlayerProfile& Sit(const std::string& name, std::optional<Shown> shown = {},
                             std::optional<int> end = std::nullopt) {
        const std::vector<std::string> lines =
            Split(test::FileText(fmt::format("{}/tests/journeys/{}.drive", QV_PROJECT_DIR, name)), '\n');
        if (lines.size() < 2) throw DriverError("there is no script " + name);
        Random::Seed(1);
        Clock::SetVirtual(kStart);
        if (shown && shown->fromLine <= 1) OpenTheWindow();
        Boot();
        for (int number = 1; number < end.value_or(Count(lines) + 1); ++number) {
            if (shown && number > 1 && number == shown->fromLine) OpenTheWindow();
            const int linesShown = shown ? number - shown->fromLine : 0;
            if (linesShown > 0 && linesShown % kLinesBetweenResizes == 0) {
                DragTheBorder(name, shown->firstSize + linesShown / kLinesBetweenResizes - 1);
            }
            game.RunLine(lines[number - 1], number);
        }
        return *GameServices::Player();
    }

    // A launch after a kill, unseen.
    const PlayerProfile& BackOnTheMenu() {
        Boot();
        game.UntilScene("MainMenu");
        return *GameServices::Player();
    }

    void OpenTheWindow() { game.ShowInWindow({.title = "Quorvane", .size = kOpeningSize}); }

    void DragTheBorder(const std::string& sitting, int sizeNumber) {
        const WindowSize size = kSizes[sizeNumber % std::size(kSizes)];
        display.ResizeWindow(size);
        // As long as a player takes to let go of the border and look.
        game.Wait(0.3);
        const Bitmap shown = display.WindowPicture();
        const Bitmap whole = game.Picture();
        const std::string where = fmt::format("{}_{}x{}", sitting, size.width, size.height);
        // Painted whole apart, a picture differs from the window's frames by a few levels on soft edges and, in a
        // few pixels, by more; a window that has not caught up differs in bands, or all over.
        EXPECT_LT(test::DifferentPixels(shown, whole, kLevelsApart), shown.width * shown.height / 1000) << where;
        if (const char* folder = std::getenv("QV_SHOTS")) {
            EXPECT_TRUE(shown.SavePng(fmt::format("{}/window_{}.png", folder, where)));
            EXPECT_TRUE(whole.SavePng(fmt::format("{}/window_{}_whole.png", folder, where)));
        }
    }

    test::VirtualDisplay display;
};

// Killed as the armour lesson ends: both victories of the sitting and the level they brought are kept, and the
// lesson's upgrade paid once.
TEST_F(ResizedWindowJourney, TheFirstSittingsFirstHalfInAWindowThatGrowsAndShrinksAndIsKilled) {
    Launch([&] { Sit("first_chapter", Shown{}, kFirstSittingsHalf); }, Ending::Kill);
    Launch([&] {
        Boot();
        game.Wait(5);
        const PlayerProfile& player = *GameServices::Player();
        EXPECT_EQ(Count(player.clearedStages), 2);
        EXPECT_EQ(player.playerLevel, 2);
        EXPECT_EQ(player.gold, 190 + 230 + 200 - 100);
        EXPECT_EQ(player.gems, 10);
        EXPECT_EQ(std::ranges::count(player.ownedGear, 1, &OwnedGearData::level), 1);
    });
}

TEST_F(ResizedWindowJourney, TheFirstSittingsSecondHalfInAWindowThatGrowsAndShrinks) {
    Launch([&] {
        const PlayerProfile& player = Sit("first_chapter", Shown{.fromLine = kFirstSittingsHalf, .firstSize = 3});
        EXPECT_TRUE(player.tutorialComplete);
        EXPECT_EQ(Count(player.clearedStages), 4);
        EXPECT_EQ(player.playerLevel, 2);
        EXPECT_EQ(player.gold, 190 + 230 + 270 + 310 + 200 - 100);
        EXPECT_EQ(player.gems, 10 + 14);
    });
}

// Killed as the map comes back from 1-6: both victories of the sitting are kept.
TEST_F(ResizedWindowJourney, TheSecondSittingsFirstHalfInAWindowThatGrowsAndShrinksAndIsKilled) {
    Launch([&] { Sit("first_chapter"); });
    Launch([&] { Sit("first_chapter_2", Shown{.firstSize = 5}, kSecondSittingsHalf); }, Ending::Kill);
    Launch([&] {
        const PlayerProfile& player = BackOnTheMenu();
        EXPECT_EQ(Count(player.clearedStages), 6);
        EXPECT_EQ(player.playerLevel, 3);
        EXPECT_TRUE(player.OwnsHero("Cassian"));
        EXPECT_EQ(player.gold, 1940);
        EXPECT_EQ(player.gems, 34);
    });
}

// Killed as the map comes back from 1-8.
TEST_F(ResizedWindowJourney, TheSecondSittingsMiddleInAWindowThatGrowsAndShrinksAndIsKilled) {
    Launch([&] { Sit("first_chapter"); });
    Launch([&] { Sit("first_chapter_2", Shown{.fromLine = kSecondSittingsHalf, .firstSize = 8}, kSecondSittingsLast); },
           Ending::Kill);
    Launch([&] {
        const PlayerProfile& player = BackOnTheMenu();
        EXPECT_EQ(Count(player.clearedStages), 8);
        EXPECT_EQ(player.playerLevel, 3);
        EXPECT_EQ(player.gold, 2840);
        EXPECT_EQ(player.gems, 34);
        EXPECT_EQ(player.energy, 26);
    });
}

TEST_F(ResizedWindowJourney, TheSecondSittingsEndInAWindowThatGrowsAndShrinksAndIsKilled) {
    Launch([&] { Sit("first_chapter"); });
    Launch([&] { Sit("first_chapter_2", Shown{.fromLine = kSecondSittingsLast, .firstSize = 9}); }, Ending::Kill);
    Launch([&] {
        const PlayerProfile& player = BackOnTheMenu();
        EXPECT_EQ(Count(player.clearedStages), 9);
        EXPECT_EQ(player.playerLevel, 4);
        EXPECT_EQ(test::HeroLevels(player), (std::vector{2, 2, 1}));
        EXPECT_EQ(player.energy, 0);
    });
}

TEST_F(ResizedWindowJourney, TheThirdSittingInAWindowThatGrowsAndShrinksAndIsKilled) {
    Launch([&] { Sit("first_chapter"); });
    Launch([&] { Sit("first_chapter_2"); }, Ending::Kill);
    Launch([&] { Sit("first_chapter_3", Shown{.firstSize = 11}); }, Ending::Kill);
    Launch([&] {
        OpenTheWindow();
        Boot();
        game.UntilScene("MainMenu");
        DragTheBorder("main_menu", 4);
        test::ExpectTheWholeChapterPaid(*GameServices::Player());
    });
}

}  // namespace
}  // namespace qv
