// Offline, an attempt's damage is settled the moment the fight ends: a kill while the result is still on the battle's
// screen loses none of it, the next start shows it once, and its rewards are claimed.
#include <fstream>

#include "base/format.h"
#include "core/profile/player_profile.h"
#include "journeys/journey_steps.h"
#include "journeys/later_journey.h"
#include "platform/prefs.h"
#include "raid/local_raid_backend.h"
#include "raid/rules/raid_records.h"
#include "raid/rules/raid_result_texts.h"

namespace qv {
namespace {

using RaidSettlementJourney = LaterJourney;

RaidContributionRecord Contribution() {
    return FromJsonText<RaidContributionRecord>(Prefs::GetString(LocalRaidBackend::CONTRIB_KEY))
        .value_or(RaidContributionRecord{});
}

TEST_F(RaidSettlementJourney, AKillAsTheAttemptEndsLosesNoneOfItsDamage) {
    Prepare(20);
    const std::string dealt = DataPath() + "/dealt";
    FromTheMenu([&] {
        EnterMode("Raid", "GuildRaid");
        game.Run("wait 2 \n tap \"START NORMAL RAID\" \n wait 2 \n clock +86460 \n wait 6");
        game.Run("tap ATTACK \n until-scene HeroSelect 10 \n wait 1");
        test::Steps::StartWithTheSquad(game, kWholeSquad);
        game.Run("until-text \"ATTEMPT COMPLETE\" 400 \n wait 0.2");
        Shot("raid_attempt_saving");
        EXPECT_TRUE(Sees("Your raid result is saving safely in the background"));
        const RaidContributionRecord mine = Contribution();
        EXPECT_GT(mine.totalDamage, 0);
        EXPECT_EQ(mine.attempts, 1);
        std::ofstream(dealt) << mine.totalDamage;
    });
    int64_t damage = 0;
    std::ifstream(dealt) >> damage;
    FromTheMenu([&] {
        EXPECT_EQ(Contribution().totalDamage, damage);
        EXPECT_EQ(Contribution().attempts, 1);
        EnterMode("Raid", "GuildRaid");
        game.Wait(2);
        EXPECT_TRUE(Sees("YOUR DAMAGE   " + RaidResultTexts::Short(damage)));
        const int64_t before = Player().gold;
        game.Run("tap \"CLAIM REWARDS\" \n wait 2");
        EXPECT_GT(Player().gold, before);
        EXPECT_GE(Contribution().tiersClaimed, 1);
        EXPECT_EQ(Contribution().totalDamage, damage);
    });
}

}  // namespace
}  // namespace qv
