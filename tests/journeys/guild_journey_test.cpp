// A veteran founds a guild from the main menu, is stopped by a kill right after, and finds it whole the next day.
#include "core/profile/player_profile.h"
#include "journeys/journey_steps.h"
#include "journeys/later_journey.h"

namespace qv {
namespace {

using GuildJourney = LaterJourney;

// Three sittings follow the preparation, each ended by a kill, so a later sitting checks what the
// one before it left in the save.
TEST_F(GuildJourney, AGuildFoundedJustBeforeAKillIsThereOnceAndPaidOnce) {
    Prepare(10, [](PlayerProfile& player) { player.gems = 1000; });
    FromTheMenu([&] {
        TapAndWait("GUILD");
        game.UntilScene("Guild", 10);
        game.Wait(1);
        EXPECT_TRUE(Sees("No guilds available yet."));
        test::Steps::FillInTheFounding(game, "Lantern Keep");  // the community rules recorded on the device
        game.Tap("CREATE");
        // Just a fifth of a second passes between the tap and the kill that ends the sitting; a
        // longer wait would let a late save go unnoticed.
        game.Wait(0.2);
    });
    FromTheMenu([&] {
        // The founding took 200 of the 1000 gems: 1000 here would mean a lost payment, 600 a
        // second one.
        EXPECT_EQ(Player().gems, 800);
        EXPECT_FALSE(Player().playerGuildId.empty());
        TapAndWait("GUILD");
        game.UntilScene("QV_GuildHome_Pro", 10);
        game.Wait(1);
        EXPECT_TRUE(Sees("Lantern Keep"));
        EXPECT_TRUE(Sees("1/20"));
        Shot("guild_journey_home");
        TapAndWait("GUILD HALL");
        game.UntilScene("Guild", 10);
        game.Wait(1);
        TapAndWait("EDIT");
        TapAndWait("@AnnounceModal/Box/Input");
        game.Type("Welcome, travellers");
        TapAndWait("SAVE");
        game.Wait(1);
        EXPECT_TRUE(Sees("Welcome, travellers"));
    });
    FromTheMenu([&] {
        // Read after one more launch, so a charge repeated at startup would show as 600.
        EXPECT_EQ(Player().gems, 800);
        TapAndWait("GUILD");
        game.UntilScene("QV_GuildHome_Pro", 10);
        TapAndWait("GUILD HALL");
        game.UntilScene("Guild", 10);
        game.Wait(1);
        EXPECT_TRUE(Sees("Welcome, travellers"));
        TapAndWait("GUILD OPTIONS");
        TapAndWait("Leave Guild");
        game.Wait(1);
        EXPECT_TRUE(Sees("FIND A GUILD"));
        EXPECT_TRUE(Player().playerGuildId.empty());
        // Leaving the guild neither refunds the 200 gems nor charges anything.
        EXPECT_EQ(Player().gems, 800);
    });
}

}  // namespace
}  // namespace qv
