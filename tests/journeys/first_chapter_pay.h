// What a new player holds after the first chapter's sittings (first_chapter.drive, _2 and _3), in whatever window and
// through whatever kills they were played.
#pragma once

#include <gmock/gmock.h>

#include <vector>

#include "base/collections.h"
#include "core/profile/player_profile.h"

namespace qv::test {

inline std::vector<int> HeroLevels(const PlayerProfile& player) {
    std::vector<int> levels;
    for (const OwnedHeroData& hero : player.ownedHeroes) levels.push_back(hero.level);
    return levels;
}

// Past the boss of 1-10, and the star rewards up to 20 taken.
inline void ExpectTheWholeChapterPaid(const PlayerProfile& player) {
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
}

}  // namespace qv::test
