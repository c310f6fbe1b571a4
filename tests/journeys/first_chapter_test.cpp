// A new player's way through the first chapter, by taps alone: the scripts beside this file, one launch each.
#include <fstream>
#include <sstream>

#include "app/game_services.h"
#include "base/clock.h"
#include "base/collections.h"
#include "base/random.h"
#include "core/profile/player_profile.h"
#include "support/game_test.h"

namespace qv {
namespace {

const DateTime kStart = *DateTime::Parse("2026-12-26T12:00:00Z");

class FirstChapterJourney : public test::GameTest {
protected:
    // As `quorvane-drive --seed 1 --utc kStart` does: each script moves the clock past the one before by itself.
    const PlayerProfile& Play(const std::string& name) {
        std::ifstream file(fmt::format("{}/tests/journeys/{}.drive", QV_PROJECT_DIR, name));
        if (!file) throw DriverError("there is no script " + name);
        Random::Seed(1);
        Clock::SetVirtual(kStart);
        Boot();
        game.Run((std::ostringstream() << file.rdbuf()).str());
        return *GameServices::Player();
    }

    static std::vector<int> HeroLevels(const PlayerProfile& player) {
        std::vector<int> levels;
        for (const OwnedHeroData& hero : player.ownedHeroes) levels.push_back(hero.level);
        return levels;
    }
};

TEST_F(FirstChapterJourney, FromAnEmptyFolderPastTheBossWithNothingLostToRestartsOrKills) {
    Launch([&] {
        const PlayerProfile& player = Play("first_chapter");
        EXPECT_TRUE(player.tutorialComplete);
        EXPECT_EQ(Count(player.clearedStages), 4);
        EXPECT_EQ(player.playerLevel, 2);
        // Four stages and a level, less the lesson's upgrade.
        EXPECT_EQ(player.gold, 190 + 230 + 270 + 310 + 200 - 100);
        EXPECT_EQ(player.gems, 10 + 14);
        // The level filled the bar, and a star reward goes over its top.
        EXPECT_EQ(player.energy, 32 - 2 * 4 + 15);
        EXPECT_TRUE(player.OwnsHero("Dedadev"));
        EXPECT_EQ(std::ranges::count(player.ownedGear, 1, &OwnedGearData::level), 1);
    });

    const auto secondSitting = [&] {
        const PlayerProfile& player = Play("first_chapter_2");
        EXPECT_EQ(Count(player.clearedStages), 9);
        EXPECT_EQ(player.playerLevel, 4);
        EXPECT_EQ(HeroLevels(player), (std::vector{2, 2, 1}));
        EXPECT_EQ(player.GetItemCount("SkillTomeRare"), 1);
        EXPECT_EQ(player.energy, 0);
        EXPECT_LT(Clock::UtcNow(), kStart.AddSeconds(4200)) << "the next script would turn the clock back";
    };
    Launch(secondSitting, Ending::Kill);
    Launch([&] { Play("first_chapter_3"); }, Ending::Kill);

    Launch([&] {
        Boot();
        game.UntilScene("MainMenu");
        const PlayerProfile& player = *GameServices::Player();
        EXPECT_EQ(Count(player.clearedStages), 10);
        EXPECT_GE(player.GetStarsForStage("1-10"), 1);
        EXPECT_EQ(player.playerLevel, 5);
        EXPECT_EQ(player.experience, 625);
        EXPECT_EQ(player.energy, 38);
        EXPECT_EQ(player.gold, 6735);
        EXPECT_EQ(player.gems, 69);
        EXPECT_EQ(HeroLevels(player), (std::vector{4, 4, 4}));
        for (const int stars : {5, 10, 15, 20}) EXPECT_TRUE(player.IsChapterStarRewardClaimed(1, stars)) << stars;
        EXPECT_FALSE(player.IsChapterStarRewardClaimed(1, 25));
    });
}

}  // namespace
}  // namespace qv
