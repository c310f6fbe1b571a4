/*
 * Builds the small hero tile meant for other screens, with and without a name, and checks its size
 * and the parts it leaves out.
 */
#include "heroes/hero_tiles.h"

#include "core/definitions/hero_database.h"
#include "support/game_test.h"

namespace qv {
namespace {

using HeroTilesTest = test::GameTest;

TEST_F(HeroTilesTest, ATileForAnotherScreenHasNoStatsAndItsNameOnlyWhenAsked) {
    const Widget slots = Widget::Overlay("Slots", 0).Add("Row").Stretch().Row({.spacing = 40});
    const HeroData* diza = HeroDatabase::GetById("Archer_01");
    // Without a hero there is no tile at all, only an empty widget.
    EXPECT_FALSE(HeroTiles::CreateHeroTileNoStats(nullptr, slots, true));
    for (const bool showName : {true, false}) {
        const Widget tile = HeroTiles::CreateHeroTileNoStats(diza, slots.Add("Slot").Size({126, 178}), showName);
        ASSERT_TRUE(tile);
        EXPECT_EQ(tile->Name(), "HeroTile");
        EXPECT_EQ(tile->Size(), (Vec2{126, 178}));
        EXPECT_EQ(static_cast<bool>(tile.Find("Name")), showName);
        for (const char* part : {"LevelBadge", "Stars", "ElementGem"}) EXPECT_FALSE(tile.Find(part)) << part;
    }
    game.Wait(0.1);
    Shot("hero_tiles");
    // Of the two tiles only the first has a name, so the text comes from that one.
    EXPECT_TRUE(Sees("Diza"));
}

}  // namespace
}  // namespace qv
