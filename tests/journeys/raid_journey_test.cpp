// The guild raid offline: the player, a guild of one, summons the Titan from the hub, fights it and claims its tiers.
#include <fstream>

#include "core/profile/player_profile.h"
#include "journeys/journey_steps.h"
#include "journeys/later_journey.h"
#include "platform/prefs.h"
#include "raid/local_raid_backend.h"
#include "raid/rules/raid_records.h"

namespace qv {
namespace {

using RaidJourney = LaterJourney;

TEST_F(RaidJourney, AVeteranSummonsTheTitanFightsItAndClaimsWhatTheDamageEarned) {
    Prepare(20);
    // Each sitting is a process of its own; the gold after the claim goes from one to the next in a file.
    const std::string purse = DataPath() + "/gold-after-the-claim";
    FromTheMenu([&] {
        EnterMode("Raid", "GuildRaid");
        game.Wait(2);
        EXPECT_TRUE(Sees("The guild leader may summon Duzezo."));
        game.Run("tap \"START NORMAL RAID\" \n wait 2 \n clock +86460 \n wait 6");
        EXPECT_TRUE(Sees("RAID ACTIVE"));
        Shot("raid_lobby_active");
        game.Run("tap \"GUILD DAMAGE\" \n wait 1");
        Shot("raid_guild_damage_empty");
        EXPECT_TRUE(Sees("#1") && Sees("(you)"));
        game.Run("tap \"REWARD TIERS\" \n wait 0.5");
        EXPECT_FALSE(game.Sees("SLAY DUZEZO"));  // one popup at a time
        game.Run("tap CLOSE \n wait 0.5 \n tap \"REWARD TIERS\" \n wait 1");
        Shot("raid_reward_tiers");
        EXPECT_TRUE(Sees("SLAY DUZEZO") && Sees("25K dmg"));
        game.Run("tap CLOSE \n wait 0.5");
        game.Run("tap ATTACK \n until-scene HeroSelect 10 \n wait 1");
        test::Steps::IntoTheFight(game, kWholeSquad);
        Shot("raid_fight");
        game.Run("tap @Row/Slot_0 \n wait 0.5");
        Shot("raid_ability_tooltip");
        EXPECT_TRUE(Sees("Purge Hexes"));
        game.Run("tap @RaidTooltipCatcher \n wait 0.5");
        EXPECT_FALSE(game.Sees("Purge Hexes"));
        if (game.Sees("1x")) game.Run("tap 1x \n tap @BattleControls/Auto");
        game.Run("until-text \"Cinders gather\" 60");
        Shot("raid_fight_warning");
        // The pool falls below six tenths within the attempt: the second phase announces itself.
        game.Run("until-text \"THE DEVOURER HUNGERS\" 200");
        Shot("raid_fight_second_phase");
        game.Run("until-scene GuildRaid 400 \n wait 2");
        Shot("raid_attempt_result");
        EXPECT_TRUE(Sees("ATTEMPT COMPLETE") || Sees("DUZEZO IS SLAIN!"));
        game.Run("tap CONTINUE \n wait 1 \n tap \"GUILD DAMAGE\" \n wait 1");
        Shot("raid_guild_damage");
        EXPECT_TRUE(Sees("#1") && Sees("(you)"));
        game.Run("tap CLOSE \n wait 0.5");
        const int64_t before = Player().gold;
        game.Run("tap \"CLAIM REWARDS\" \n wait 2");
        const auto contribution = FromJsonText<RaidContributionRecord>(Prefs::GetString(LocalRaidBackend::CONTRIB_KEY));
        ASSERT_TRUE(contribution);
        EXPECT_GT(contribution->totalDamage, 0);
        EXPECT_EQ(contribution->heroIdsUsed.size(), 3u);
        EXPECT_GE(contribution->tiersClaimed, 1);
        EXPECT_GT(Player().gold, before);
        std::ofstream(purse, std::ios::trunc) << Player().gold;
    });
    // The sitting was killed after the claim: the next finds it paid, and pays nothing twice.
    FromTheMenu([&] {
        int64_t goldAfterClaim = -1;
        std::ifstream(purse) >> goldAfterClaim;
        EXPECT_EQ(Player().gold, goldAfterClaim);
        EnterMode("Raid", "GuildRaid");
        game.Wait(2);
        EXPECT_TRUE(Sees("RAID ACTIVE"));
        EXPECT_FALSE(game.Sees("CLAIMING..."));
        EXPECT_FALSE(game.Sees("CLAIM REWARDS"));  // every earned tier is paid
        EXPECT_TRUE(Sees("NO PARTIES LEFT"));
        EXPECT_EQ(Player().gold, goldAfterClaim);
    });
}

// A guild's founder opens the raid from the guild home; a kill in the middle of the fight credits nothing and pays
// nothing, and the next sitting finds the raid as it was.
TEST_F(RaidJourney, TheGuildHomeLeadsToTheRaidAndAKilledFightCreditsNothing) {
    Prepare(20, [](PlayerProfile& player) { player.gems = 1000; });
    const auto toTheLobby = [&] {
        TapAndWait("GUILD");
        game.UntilScene("QV_GuildHome_Pro", 10);
        game.Wait(1);
        game.Tap("@Actions/Raid");
        game.UntilScene("GuildRaid", 10);
        game.Wait(2);
    };
    const std::string purse = DataPath() + "/gold-before-the-fight";
    FromTheMenu([&] {
        TapAndWait("GUILD");
        game.UntilScene("Guild", 10);
        game.Wait(1);
        test::Steps::FillInTheFounding(game, "Ember Watch");
        game.Tap("CREATE");
        game.Wait(1);
        HomeToTheMenu();
        game.Wait(1);
        toTheLobby();
        game.Run("tap \"START NORMAL RAID\" \n wait 2 \n clock +86460 \n wait 6");
        EXPECT_TRUE(Sees("RAID ACTIVE"));
        std::ofstream(purse, std::ios::trunc) << Player().gold;
        game.Run("tap ATTACK \n until-scene HeroSelect 10 \n wait 1");
        test::Steps::IntoTheFight(game, kWholeSquad);
        game.Run("tap @BattleControls/Auto \n wait 3");
    });
    FromTheMenu([&] {
        int64_t goldBefore = -1;
        std::ifstream(purse) >> goldBefore;
        EXPECT_EQ(Player().gold, goldBefore);
        toTheLobby();
        EXPECT_TRUE(Sees("RAID ACTIVE"));
        EXPECT_FALSE(game.Sees("ATTEMPT COMPLETE"));
        const auto contribution = FromJsonText<RaidContributionRecord>(Prefs::GetString(LocalRaidBackend::CONTRIB_KEY));
        EXPECT_EQ(contribution ? contribution->totalDamage : 0, 0);
        Shot("raid_lobby_after_a_kill");
    });
}

}  // namespace
}  // namespace qv
