// The older gem summon screen, which no route opens: its prices, its disclosure, its reveals, and its online request
// with the journal behind it.
#include <map>

#include "core/definitions/hero_database.h"
#include "core/profile/trusted_profile_snapshot.h"
#include "core/records/summon_records.h"
#include "economy/durable_pending_economy.h"
#include "engine/scene/scenes.h"
#include "engine/ui/ui.h"
#include "summon/legacy/summon_result_card.h"
#include "summon/legacy/summon_reveal.h"
#include "summon/legacy/summon_screen_controller.h"
#include "summon/rules/standard_summon.h"
#include "support/builders.h"
#include "support/signed_in_game_test.h"
#include "support/test_log.h"
#include "support/tracked_events.h"

namespace qv {
namespace {

// Drives the older gem summon screen as a player would, starting from 1,000 gems. Offline tests
// follow a pull from its price through its reveal to the closing tap, and check the stated odds
// against real draws. Online tests script the backend's answers and look at the pending entry that
// lets an unanswered request be sent again. Summon taps a button and then waits, and the length of
// the wait decides how far into the reveal or request a test looks.
class LegacySummonScreen : public test::SignedInGameTest {
protected:
    LegacySummonScreen() {
        profile->gems = 1'000;
        screen = &legacy::SummonScreenController::Open();
        game.Wait(0.5);
    }
    void Summon(const char* button, double seconds = 3.5) {
        game.Tap(button);
        game.Wait(seconds);
    }

    legacy::SummonScreenController* screen = nullptr;
};

TEST_F(LegacySummonScreen, OnePullPaysFiftyAndRevealsItsHero) {
    test::TrackedEvents events;
    Summon("@SummonOnce");
    EXPECT_EQ(profile->gems, 950);
    // The hero is drawn at random, so its name is taken from the tracked event, which is why
    // tracking starts before the tap.
    const std::string hero = events.Last("summon_result")["hero"].AsString();
    EXPECT_TRUE(Sees(hero));
    Shot("legacy_summon_single");
    EXPECT_TRUE(Sees("TAP TO CONTINUE"));
    game.Tap("TAP TO CONTINUE");
    game.Wait(0.3);
    EXPECT_FALSE(Sees("TAP TO CONTINUE"));
}

TEST_F(LegacySummonScreen, TenPullsAreTurnedOverTheRarestLast) {
    Summon("@SummonTen", 1);
    // Ten pulls cost 450 gems, the price of nine single ones: 1,000 - 450 = 550.
    EXPECT_EQ(profile->gems, 550);
    EXPECT_TRUE(Sees("10 SUMMONS"));
    game.Tap("REVEAL ALL");
    game.Wait(0.5);
    Shot("legacy_summon_ten");
    // A Legendary last card has its own reveal first, closed by a tap of its own.
    for (int tap = 0; tap < 2 && Sees("10 SUMMONS"); ++tap) {
        // Two rounds are enough for a Legendary's own reveal and then the list of ten. The limit
        // also ends the loop when a tap fails to close anything.
        game.Wait(3);
        EXPECT_TRUE(Sees("TAP TO CONTINUE"));
        game.Tap("TAP TO CONTINUE");
        game.Wait(0.5);
    }
    EXPECT_FALSE(Sees("10 SUMMONS"));
}

TEST_F(LegacySummonScreen, ALegendaryLastCardRisesOnItsOwnBeforeItsFaceShows) {
    profile->legendaryPityCounter = 59;  // the first pull is the Legendary, and it is turned last
    Summon("@SummonTen", 1);
    game.Tap("REVEAL ALL");
    game.Wait(4);
    EXPECT_TRUE(Sees("Duzoror"));
    Shot("legacy_summon_climax");
    game.Tap("@SummonRevealCanvas/TapHint");
    game.Wait(1);
    EXPECT_TRUE(Sees("TAP TO CONTINUE"));
    // The Legendary on the first pull resets the counter, and the nine pulls after it can raise it
    // to 9 at most. Without the reset it would stand at 59 or more.
    EXPECT_LT(profile->legendaryPityCounter, 10);
}

TEST_F(LegacySummonScreen, TheDisclosureIsWhatIsRolled) {
    game.Tap("DROP RATES");
    game.Wait(0.3);
    EXPECT_TRUE(Sees("STANDARD SUMMON DROP RATES"));
    EXPECT_TRUE(Sees(StandardSummon::DisclosureText()));
    Shot("legacy_summon_rates");
    // 20,000 pulls below soft pity land on the stated shares.
    std::map<Rarity, int> counts;
    // The argument stays at 1, so pity never builds up over the run and the base shares alone are
    // measured.
    for (int i = 0; i < 20'000; ++i) ++counts[StandardSummon::DrawHero(1)->rarity];
    // The draws are random, so each share has a margin. Each margin is more than four standard
    // deviations at 20,000 draws: for 0.60 one deviation is about 0.0035, against the 0.015
    // allowed.
    EXPECT_NEAR(counts[Rarity::Uncommon] / 20'000.0, 0.60, 0.015);
    EXPECT_NEAR(counts[Rarity::Rare] / 20'000.0, 0.25, 0.015);
    EXPECT_NEAR(counts[Rarity::Epic] / 20'000.0, 0.12, 0.01);
    EXPECT_NEAR(counts[Rarity::Legendary] / 20'000.0, 0.03, 0.006);
    // The four shares above already make 100%, which leaves nothing for Common.
    EXPECT_EQ(counts[Rarity::Common], 0);
    // The fortieth pull is already above the base 3%, the next one adds five points, and the
    // sixtieth is certain, which is why its check is exact.
    EXPECT_FLOAT_EQ(StandardSummon::LegendaryChance(40), 0.08f);
    EXPECT_FLOAT_EQ(StandardSummon::LegendaryChance(41), 0.13f);
    EXPECT_EQ(StandardSummon::LegendaryChance(60), 1);
    game.Tap("CLOSE");
    game.Wait(0.3);
    EXPECT_FALSE(Sees("STANDARD SUMMON DROP RATES"));
}

TEST_F(LegacySummonScreen, APullThatFindsNoHeroIsNotPaidFor) {
    // With Ignaris as the only hero installed the draw comes back empty, and the gems must stay at
    // 1,000 instead of falling to 950.
    test::InstallHeroes({test::MakeHero("Ignaris", Rarity::Epic)});
    Summon("@SummonOnce", 1);
    EXPECT_EQ(profile->gems, 1'000);
    EXPECT_TRUE(Sees("Summoning is temporarily unavailable."));
}

TEST_F(LegacySummonScreen, OnlineTheAnswerIsCheckedAndALostOneIsSentAgain) {
    GoOnline();
    auto& summon = backend->On(&IBackendService::RequestSummon);
    summon.Hang();
    Summon("@SummonOnce", 1);
    EXPECT_TRUE(screen->IsRequestInFlight());
    EXPECT_TRUE(Sees("SUMMONING..."));
    // Past this wait the screen gives up on the silent request but keeps its pending entry.
    game.Wait(15);
    EXPECT_TRUE(Sees("Your summon is still processing. Tap again to resume it."));
    // Kept so that the later request can be shown to be the same summon and not a second purchase.
    const std::string id = summon.LastRequest().requestId;
    ASSERT_TRUE(DurablePendingEconomy::GetPending("summon", "pull"));

    // The other button cannot start a new purchase while the single pull is unsettled.
    Summon("@SummonTen", 0.5);
    EXPECT_TRUE(Sees("Finishing your previous summon first."));
    auto snapshot = std::make_shared<TrustedProfileSnapshot>();
    snapshot->success = true;
    snapshot->gems = 950;
    // The answer bears the saved id, and its figures agree with each other: 1,000 - 50 = 950 in
    // both the balance and the snapshot.
    summon.AnswerOnce({.success = true,
                       .requestId = id,
                       .rewards = {{.heroId = "Garrik", .heroName = "Garrik", .rarity = "Uncommon", .shardCount = 3}},
                       .gemsSpent = 50,
                       .gemsBalance = 950,
                       .trustedProfile = snapshot});
    Summon("@SummonOnce");
    EXPECT_EQ(summon.LastRequest().requestId, id);
    EXPECT_TRUE(Sees("Garrik"));
    EXPECT_EQ(profile->gems, 950);
    // The entry goes once the answer is applied; if it stayed, the next tap would take up a summon
    // already settled.
    EXPECT_FALSE(DurablePendingEconomy::GetPending("summon", "pull"));
}

TEST_F(LegacySummonScreen, OnlineACancelledOrUnsentRequestKeepsItsGemsAndWaitsToBeSentAgain) {
    GoOnline();
    auto& summon = backend->On(&IBackendService::RequestSummon);
    const std::pair<std::function<void()>, const char*> cases[] = {
        {[&] { summon.Cancel(); }, "request_cancelled"},
        {[&] { summon.GiveNoTask(); }, "transport_exception"},
    };
    // Nothing settles the summon between the cases, so the second starts with the first one's
    // entry still pending and must replace its error code.
    for (const auto& [script, code] : cases) {
        SCOPED_TRACE(code);
        script();
        Summon("@SummonOnce", 1);
        EXPECT_TRUE(Sees("Your summon is still processing. Tap again to resume it."));
        const auto pending = DurablePendingEconomy::GetPending("summon", "pull");
        ASSERT_TRUE(pending);
        EXPECT_EQ(pending->lastErrorCode, code);
        EXPECT_EQ(profile->gems, 1'000);
        EXPECT_FALSE(screen->IsRequestInFlight());
    }
}

TEST_F(LegacySummonScreen, AResultCardShowsAnOwnedHeroByItsRarity) {
    const Widget root = Widget::Overlay("Cards", 3000);
    const Widget row = root.Add("Row").Centered({1000, 320}).Row({.spacing = 20});
    const std::pair<OwnedHeroData, std::string> cases[] = {
        {{.heroId = "Paladin_01"}, "LEGENDARY"},
        {{.heroId = "placeholder_Epic_7"}, "EPIC"},
        {{.heroId = "mystery"}, "COMMON"},
    };
    // The second id names its rarity within itself and the third gives no hint, so that one falls
    // back to COMMON.
    for (const auto& [hero, rarity] : cases) {
        legacy::SummonResultCard& card = legacy::SummonResultCard::Build(row);
        card.Setup(hero);
        EXPECT_EQ(card.rarityText->GetComponent<Text>()->GetText(), rarity) << hero.heroId;
    }
    game.Wait(0.2);
    EXPECT_TRUE(Sees("Duzoror"));
    EXPECT_TRUE(Sees("???"));
    Shot("legacy_summon_result_cards");
}

}  // namespace
}  // namespace qv
