/*
 * Plays the battle pass screen in a launched game, from the main menu to the claims, the premium
 * offer and the chest opening, and compares the toasts and labels with the saved player. A shared
 * helper prepares the profile before the screen opens, because the screen chooses its scroll
 * position at that moment. One test kills the game between two launches to show that claims and
 * the purchase were already stored. The label functions are checked on their own at the end,
 * without a running game.
 */
#include "app/game_services.h"
#include "core/profile/player_profile.h"
#include "core/records/battle_pass_records.h"
#include "engine/scene/scenes.h"
#include "engine/ui/layout.h"
#include "progression/battle_pass_xp_tracker.h"
#include "progression/pass/battle_pass_controller.h"
#include "shop/chest_open_cinematic.h"
#include "support/game_test.h"
#include "support/glyph_span.h"
#include "support/scripted_store.h"
#include "support/tracked_events.h"

namespace qv {
namespace {

class BattlePassScreenTest : public test::GameTest {
protected:
    static PlayerProfile& Player() { return *GameServices::Player(); }

    // With fresh set to false, the gold and gems of the launch before are kept, so a second launch
    // can check what was saved. The XP and claimed tiers are set after the menu has loaded and
    // before the screen is opened.
    void OpenFromTheMenu(int xp, bool fresh = true, int claimedFreeTiers = 0) {
        Boot();
        game.Run("wait 3 \n set tutorialComplete true \n set tutorialStep 100 \n set battlePassSeasonId \"season_1\"");
        if (fresh) game.Run("set gold 0 \n set gems 0");
        game.Run("load MainMenu \n wait 1");
        Player().battlePassXp = xp;
        // The screen scrolls to the first tier with something to claim.
        for (int tier = 1; tier <= claimedFreeTiers; ++tier) Player().MarkFreeTierClaimed(tier);
        game.Tap("BATTLE PASS");
        game.UntilScene("BattlePass", 5);
        game.Wait(1);
    }
};

TEST_F(BattlePassScreenTest, EachTrackPaysItsUnlockedTiersOnceAndPremiumIsBoughtThroughTheStore) {
    Launch(
        [&] {
            // Replaces the platform's store, so the purchase further down can succeed on a
            // desktop.
            const auto store = test::ScriptedStore::Install();
            const test::TrackedEvents events;
            // 250 XP opens tiers 1 and 2 but not tier 3, which serves as the locked one.
            OpenFromTheMenu(250);
            EXPECT_TRUE(Sees("250 / 3,000"));
            EXPECT_EQ(events.Count("battle_pass_viewed"), 1);
            Shot("battle_pass");

            game.Tap("@Free_1");
            game.Wait(0.2);
            EXPECT_EQ(Player().gold, 1'000);
            EXPECT_TRUE(Sees("Claimed: 1,000 Gold"));
            EXPECT_TRUE(Player().IsFreeTierClaimed(1));
            // A locked tier and a premium slot without the premium pass give nothing.
            game.Tap("@Free_3");
            game.Tap("@Premium_1");
            game.Wait(0.2);
            EXPECT_EQ(Player().gems, 0);
            EXPECT_FALSE(Player().IsFreeTierClaimed(3));

            // Tells the store how to answer before the button is pressed, so that the purchase
            // completes.
            store->Complete();
            game.Tap("@BuyPremium");
            game.UntilText("PREMIUM BATTLE PASS", 2);
            EXPECT_EQ(events.Count("battle_pass_offer_opened"), 1);
            game.Wait(0.5);
            Shot("battle_pass_offer");
            game.Tap("@PurchaseButton");
            game.Wait(0.5);
            EXPECT_TRUE(Player().battlePassPremium);
            EXPECT_EQ(events.Count("battle_pass_purchase_clicked"), 1);
            // The same slot that gave nothing before the purchase now pays its 50 gems.
            game.Tap("@Premium_1");
            game.Wait(0.2);
            EXPECT_EQ(Player().gems, 50);
            EXPECT_TRUE(Sees("Claimed: 50 Gems"));
        },
        Ending::Kill);
    Launch([&] {
        // After the kill, the balances must match those of the first launch. Tapping the two
        // claimed slots again adds nothing.
        OpenFromTheMenu(250, false);
        EXPECT_TRUE(Player().battlePassPremium);
        EXPECT_TRUE(Player().IsPremiumTierClaimed(1));
        game.Tap("@Free_1");
        game.Tap("@Premium_1");
        game.Wait(0.2);
        EXPECT_EQ(Player().gold, 1'000);
        EXPECT_EQ(Player().gems, 50);
        // Tier 2's free reward is still waiting.
        game.Tap("@Free_2");
        game.Wait(0.2);
        EXPECT_EQ(Player().GetItemCount("UpgradeIronOre"), 10);
    });
}

// Online the header also counts the day's pass XP against its cap, a line that must stand clear of the season's XP and
// of the timer on a 4:3 window, where the header is at its narrowest.
TEST_F(BattlePassScreenTest, TheDaysPassXpStandsClearOfTheOtherHeaderLinesOnA4By3Window) {
    Launch([&] {
        game.Resize({1024, 768});
        OpenFromTheMenu(2'500);
        Node* cap = Scenes::Find("Header/DailyCap");
        ASSERT_TRUE(cap);
        // Writes the line itself, so no service has to supply the day's XP. The layout is updated
        // afterwards, since the spans below must be measured on the new text.
        cap->GetComponent<Text>()->SetText("Today : <color=#ffad37>0</color> / 120 Pass XP");
        Layout::Update();
        Shot("battle_pass_day_cap_4_3");
        const auto [capLeft, capRight] = test::GlyphSpan(*cap);
        for (const char* path : {"Header/XpValue", "Header/Timer"}) {
            const Node* other = Scenes::Find(path);
            const auto [left, right] = test::GlyphSpan(*other);
            // Two lines count as being on the same row when their centres are less than half the
            // cap line's height apart. Only then does a horizontal overlap matter, and spans that
            // merely touch do not overlap.
            const float rise = cap->WorldRect().Center().y - other->WorldRect().Center().y;
            const bool sameRow = std::abs(rise) < cap->WorldRect().height / 2;
            EXPECT_FALSE(sameRow && left < capRight && capLeft < right) << path;
        }
    });
}

TEST_F(BattlePassScreenTest, OnTheDesktopThePremiumPassCannotBeBought) {
    Launch([&] {
        OpenFromTheMenu(0);
        game.Tap("@BuyPremium");
        game.Wait(0.5);
        // No scripted store is installed here, so the press meets the desktop's own store, which
        // must say that it is unavailable and leave the pass unbought.
        game.Tap("@PurchaseButton");
        game.Wait(0.5);
        EXPECT_FALSE(Player().battlePassPremium);
        EXPECT_TRUE(Sees(Store::kUnavailableMessage));
        // Back closes the offer first, and only then leaves the screen.
        game.Back();
        game.Wait(0.5);
        EXPECT_FALSE(game.Sees("PREMIUM BATTLE PASS"));
        EXPECT_EQ(Scenes::ActiveName(), "BattlePass");
        game.Back();
        game.UntilScene("MainMenu", 5);
    });
}

TEST_F(BattlePassScreenTest, AClaimedChestOpensOnTheScreenAndLeavesItsLootNotItself) {
    Launch([&] {
        // The first 14 tiers are marked as claimed, so the screen opens scrolled to tier 15 and
        // its slot can be tapped.
        OpenFromTheMenu(1'500, true, 14);
        const int64_t gold = Player().gold;
        game.Tap("@Free_15");
        game.Wait(1.5);
        EXPECT_TRUE(ChestOpenCinematic::IsOpen());
        Shot("battle_pass_chest");
        game.Run("tap OPEN \n wait 4");
        // The chest must be used up by the opening and not also stay in the inventory. Its loot is
        // checked through the gold, which must exceed the amount noted before the claim.
        EXPECT_EQ(Player().GetItemCount("Silver Chest"), 0);
        EXPECT_TRUE(Player().IsFreeTierClaimed(15));
        EXPECT_GT(Player().gold, gold);
    });
}

TEST(BattlePassLabelsTest, AClaimToastNamesTheAmountOnce) {
    BattlePassTier tier;
    tier.freeReward = BattlePassReward{.displayName = "500 Gold", .rewardAmount = 500};
    BattlePassClaimResult result;
    result.rewardAmount = 1'000;
    // The amount comes from the result: the 500 in the display name is replaced by 1,000 instead
    // of being placed beside it.
    EXPECT_EQ(BattlePassController::BattlePassClaimRewardLabel(&tier, false, &result), "1,000 Gold");
    tier.freeReward->displayName = "250";
    result.rewardAmount = 250;
    // A name that is just a number must not give "250 250". An empty name falls back to the word
    // Reward after the amount.
    EXPECT_EQ(BattlePassController::BattlePassClaimRewardLabel(&tier, false, &result), "250");
    tier.freeReward->displayName = "";
    result.rewardAmount = 100;
    EXPECT_EQ(BattlePassController::BattlePassClaimRewardLabel(&tier, false, &result), "100 Reward");
    // Both pointers may be null, which leaves the bare word. A failure without any result reads as
    // a lost connection.
    EXPECT_EQ(BattlePassController::BattlePassClaimRewardLabel(nullptr, false, nullptr), "Reward");
    EXPECT_EQ(BattlePassController::BattlePassClaimFailureMessage(nullptr),
              "Connection interrupted. Tap the reward again to resume.");
}

}  // namespace
}  // namespace qv
