// A kill can fall between two commits, so an operation must make only one. Random kills find a second one only by luck.
#include "battle/rules/stage_data.h"
#include "battle/scene/settlement/offline_victory.h"
#include "campaign/campaign_context.h"
#include "campaign/rules/chapter_data.h"
#include "core/profile/player_profile.h"
#include "economy/energy_refill_purchase.h"
#include "economy/sweep_manager.h"
#include "events/boss/boss_database.h"
#include "platform/prefs.h"
#include "prep/sweep/sweep_settlement.h"
#include "support/offline_game.h"

#include <gtest/gtest.h>

namespace qv {
namespace {

TEST(Settlements, EachIsOneCommit) {
    const test::OfflineGame game;
    PlayerProfile& player = *game.profile;
    player.energy = 500;
    player.ApplyVerifiedStageProgress("1-2", 3);
    const ChapterData* chapter = ChapterData::LoadStory(1);
    CampaignContext::SelectChapter(chapter);
    CampaignContext::SelectStage(chapter->StageAt(2));

    // On a full disk every attempt is heard of.
    int commits = 0;
    Prefs::SimulateFullDisk(true);
    Prefs::SaveFailed().Subscribe(kForever, [&] { ++commits; });

    EXPECT_TRUE(SweepManager::Sweep(chapter->StageAt(2), 1, 2, 4, player));
    EXPECT_EQ(std::exchange(commits, 0), 1) << "a sweep";

    EXPECT_TRUE(SweepSettlement::RunBossSweep(*BossDatabase::GetById("IceGolem"), 1, 2, player));
    EXPECT_EQ(std::exchange(commits, 0), 1) << "a boss's sweep";

    // The free first refill also marks the offer used.
    EnergyRefillPurchase::CompleteOffline(player, {.approvedPrice = 0});
    EXPECT_EQ(std::exchange(commits, 0), 1) << "an energy refill";

    BattleSession session;
    session.currentStageId = "1-2";
    BattleResult answer{.success = true, .goldEarned = 100, .xpEarned = 100};
    OfflineVictory(game.profile, session, 3, 3).Settle(answer);
    EXPECT_EQ(commits, 1) << "a victory";
    Prefs::SimulateFullDisk(false);
}

}  // namespace
}  // namespace qv
