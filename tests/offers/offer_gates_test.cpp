// The small gates of the store's offers: the needs that unlock a completion pack, the forge pack's day after a defeat,
// and the launch pack's window between the dungeon's first reward and the free unlock.
#include "base/clock.h"
#include "core/definitions/hero_database.h"
#include "offers/forge_offer_window.h"
#include "offers/rules/store_pack_catalog.h"
#include "offers/store_pack_presentation_state.h"
#include "offers/vazada_launch_offer_manager.h"
#include "platform/prefs.h"
#include "support/signed_in_test.h"
#include "support/test_time.h"
#include "support/tracked_events.h"

namespace qv::test {
namespace {

using namespace StorePackPresentationState;

class OfferGatesTest : public SignedInTest {
protected:
    // Built before a test's body runs, so its counts cover everything the body triggers.
    TrackedEvents events;
};

TEST_F(OfferGatesTest, ABlockedSkillUpgradeReportsOnceARunAndUnlocksItsCompletionPackForGood) {
    profile->playerId = "player-1";
    const std::string_view epic = StorePackCatalog::CompleteEpicProductId;
    EXPECT_FALSE(ShouldDisplay(profile.get(), epic));
    // The numbers are pairs of owned and needed: 3 of 10 tomes and 100 of 500 gold. Both fall
    // short, so the reason names both, and the missing primary amount is 10 - 3 = 7. The second,
    // identical call must add no event.
    NoteBlockedSkillUpgrade(*profile, Rarity::Epic, 3, 10, 100, 500, "skill_upgrade_panel");
    NoteBlockedSkillUpgrade(*profile, Rarity::Epic, 3, 10, 100, 500, "skill_upgrade_panel");
    ASSERT_EQ(events.Count("store_pack_need_detected"), 1);
    const auto need = events.Last("store_pack_need_detected");
    EXPECT_EQ(need["block_reason"], "missing_tomes_and_gold");
    EXPECT_EQ(need["missing_primary_amount"], 7);
    EXPECT_EQ(need["completion_presentation_activated"], true);
    EXPECT_EQ(events.Count("completion_pack_presentation_activated"), 1);
    EXPECT_TRUE(ShouldDisplay(profile.get(), epic));
    // The need unlocks the pack of its own rarity only; an epic shortage leaves the rare pack
    // hidden.
    EXPECT_FALSE(ShouldDisplay(profile.get(), StorePackCatalog::CompleteRareProductId));

    // Enough of both is no need; a common hero has no completion pack.
    NoteBlockedSkillUpgrade(*profile, Rarity::Rare, 10, 10, 500, 500, "skill_info_popup");
    NoteBlockedSkillUpgrade(*profile, Rarity::Common, 0, 1, 0, 0, "skill_info_popup");
    EXPECT_EQ(events.Last("store_pack_need_detected")["completion_product_id"], "");
    // Still the epic's single activation: neither the rare upgrade, whose needs are met exactly,
    // nor the common shortage adds another.
    EXPECT_EQ(events.Count("completion_pack_presentation_activated"), 1);
}

TEST_F(OfferGatesTest, TheForgeWindowOpensOnceForADefeatOnItsStageAndClosesADayLater) {
    profile->playerId = "player-1";
    EXPECT_FALSE(ForgeOfferWindow::NotifyCampaignDefeat(*profile, 1, 9, "1-9", "campaign"));
    EXPECT_FALSE(ForgeOfferWindow::NotifyCampaignDefeat(*profile, 1, 10, "", "arena"));
    // Chapter and stage numbers decide, so a blank stage id is accepted, and the mode is compared
    // without regard to case. The two calls above fail on the stage and on the mode in turn.
    EXPECT_TRUE(ForgeOfferWindow::NotifyCampaignDefeat(*profile, 1, 10, "", "Campaign"));
    EXPECT_EQ(events.Last("forge_offer_triggered")["window_hours"], 24.0);
    EXPECT_TRUE(ForgeOfferWindow::ShouldShow(profile.get()));
    // 22 h 30 min of the 24 hours pass, which leaves 1h 30m.
    Clock::Advance(TimeSpan::FromMinutes(22 * 60 + 30));
    EXPECT_EQ(ForgeOfferWindow::RemainingText(profile.get()), "1h 30m");
    ForgeOfferWindow::TrackHubImpressionOnce(profile.get());
    ForgeOfferWindow::TrackHubImpressionOnce(profile.get());
    EXPECT_EQ(events.Count("forge_offer_hub_impression"), 1);
    // Now 24 h 30 min after the defeat, past the window's end. The next defeat on the same stage
    // does not open it again, although its arguments are otherwise accepted.
    Clock::Advance(TimeSpan::FromHours(2));
    EXPECT_FALSE(ForgeOfferWindow::ShouldShow(profile.get()));
    EXPECT_FALSE(ForgeOfferWindow::NotifyCampaignDefeat(*profile, 1, 10, "1-10", "campaign"));
}

TEST_F(OfferGatesTest, TheLaunchPackWaitsBetweenTheFirstRewardAndTheFreeUnlock) {
    // The gates are checked in a fixed order and the first that holds is reported, so each step
    // below clears one and exposes the next.
    EXPECT_EQ(VazadaLaunchOfferManager::GateReason(profile.get()), "dungeon_stars_below_10");
    // Five stages at 3 stars give 15, past the 10 that the first gate asks for.
    for (int stage = 1; stage <= 5; ++stage) profile->ApplyVerifiedStageProgress(fmt::format("10-{}", stage), 3);
    EXPECT_EQ(VazadaLaunchOfferManager::CurrentDungeonStars(profile.get()), 15);
    EXPECT_EQ(VazadaLaunchOfferManager::GateReason(profile.get()), "first_vazada_reward_unclaimed");
    profile->MarkChapterStarRewardClaimed(10, 10);
    profile->AddShards("Vazada", 6);
    EXPECT_EQ(VazadaLaunchOfferManager::GateReason(profile.get()), "eligible");
    EXPECT_TRUE(VazadaLaunchOfferManager::ShouldShow(*profile));
    // 6 + 4 = 10 shards make the free unlock ready, which closes the offer that 6 shards left
    // open.
    profile->AddShards("Vazada", 4);
    EXPECT_EQ(VazadaLaunchOfferManager::GateReason(profile.get()), "free_unlock_ready");
    profile->vazadaPackPurchased = true;
    // The shards still stand at 10, so this also shows that a purchase outranks the free unlock.
    EXPECT_EQ(VazadaLaunchOfferManager::GateReason(profile.get()), "already_purchased");
}

}  // namespace
}  // namespace qv::test
