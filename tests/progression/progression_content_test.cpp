// The shipped battle pass, missions and login tracks name only what exists, and no reward is lost for want of a key.
#include <gtest/gtest.h>

#include "base/data_assets.h"
#include "base/date_time.h"
#include "core/definitions/hero_database.h"
#include "core/definitions/item_database.h"
#include "engine/assets/assets.h"
#include "progression/rules/battle_pass_season.h"
#include "progression/rules/daily_reward_data.h"
#include "progression/rules/mission_catalogue.h"

namespace qv {
namespace {

TEST(ProgressionContentTest, EveryBattlePassRewardNamesWhatItGrants) {
    const std::vector<const BattlePassData*> seasons = DataAssets::LoadAll<BattlePassData>("BattlePass");
    // Without this an empty folder would pass, because the loops below would have nothing to
    // check.
    ASSERT_FALSE(seasons.empty());
    for (const BattlePassData* season : seasons) {
        EXPECT_TRUE(DateTime::Parse(season->seasonEndUtc)) << season->seasonId;
        for (const BattlePassTier& tier : season->tiers) {
            // Each tier must have a valid reward on both the free and the premium side. The
            // assertion ends the test on a missing one, since the lines below read through the
            // pointer.
            for (const bool premium : {false, true}) {
                const BattlePassReward* reward = tier.RewardOf(premium);
                ASSERT_TRUE(reward && reward->IsValid()) << season->seasonId << " tier " << tier.tierNumber;
                const std::string where = season->seasonId + " tier " + std::to_string(tier.tierNumber);
                EXPECT_TRUE(Assets::Has(reward->icon)) << where << ": " << reward->icon;
                // The key's meaning depends on the reward's type: an item's name for Item and a
                // hero's id for HeroShard. Each is looked up in its own database, and for other
                // types the key is not checked.
                if (reward->rewardType == BattlePassRewardType::Item)
                    EXPECT_TRUE(ItemDatabase::GetByName(reward->rewardItemKey))
                        << where << ": " << reward->rewardItemKey;
                if (reward->rewardType == BattlePassRewardType::HeroShard)
                    EXPECT_TRUE(HeroDatabase::GetById(reward->rewardItemKey)) << where << ": " << reward->rewardItemKey;
            }
        }
    }
}

TEST(ProgressionContentTest, MissionsAndLoginDaysPayItemsThatExist) {
    const MissionCatalogue missions = MissionCatalogue::LoadFromAssets();
    for (const MissionData* mission : missions.All()) {
        if (mission->rewardType == MissionRewardType::Item)
            EXPECT_TRUE(ItemDatabase::GetByName(mission->rewardItemKey)) << mission->missionId;
        // A mission may go without an icon, unlike a battle pass reward. If it names one, the
        // asset has to exist.
        EXPECT_TRUE(mission->icon.empty() || Assets::Has(mission->icon)) << mission->missionId;
    }
    const DailyRewardData* daily = DataAssets::Load<DailyRewardData>("DailyReward/DailyRewardData");
    ASSERT_TRUE(daily);
    // The tracks are checked for their exact length, one entry a day, so a dropped or doubled day
    // shows up here.
    EXPECT_EQ(daily->track7Days.size(), 7u);
    EXPECT_EQ(daily->track30Days.size(), 30u);
    // Goes through pointers to the two lists, so both tracks get the same checks without being
    // copied.
    for (const auto* track : {&daily->track7Days, &daily->track30Days}) {
        for (const DailyRewardEntry& entry : *track) {
            // Online a day pays only what it can describe; the old kinds that map to no item would pay nothing.
            EXPECT_TRUE(DescribeDeterministicReward(entry)) << ToString(entry.type) << " " << entry.amount;
            // Only some types map to an item key. For those the item must exist, and the rest are
            // covered by the description check above.
            if (const std::optional<std::string> key = DailyRewardData::TryGetItemCategory(entry.type))
                EXPECT_TRUE(ItemDatabase::GetByName(*key)) << *key;
        }
    }
}

}  // namespace
}  // namespace qv
