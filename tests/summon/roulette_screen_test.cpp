// The Orrery played by taps: opened from the menu and the hub, spun offline and against a scripted server, its
// reveal, stakes, focus, pity and essence exchange, and what a pending spin does after a restart.
#include "app/game_services.h"
#include "base/clock.h"
#include "base/collections.h"
#include "base/strings.h"
#include "core/definitions/hero_data.h"
#include "core/definitions/hero_database.h"
#include "core/profile/trusted_profile_snapshot.h"
#include "core/records/roulette_records.h"
#include "economy/durable_economy_recovery.h"
#include "economy/durable_pending_economy.h"
#include "engine/scene/scenes.h"
#include "engine/ui/screen.h"
#include "engine/ui/ui.h"
#include "menu/menu_fixture.h"
#include "summon/roulette_controller.h"
#include "summon/rules/roulette_server_spin.h"
#include "summon/rules/roulette_spin.h"
#include "support/glyph_span.h"
#include "support/screen_faults.h"
#include "support/test_time.h"
#include "support/tracked_events.h"
#include "tutorial/tutorial_popup.h"

namespace qv {
namespace {

using namespace RouletteManager;

class RouletteScreen : public test::MenuTest {
protected:
    RouletteScreen() {
        Clock::SetVirtual({2026, 12, 22, 12});  // a classic week: the base prices
        profile->gems = 5'000;
    }

    void OpenOrrery() {
        OpenMenu();
        Press("SUMMON");
        game.Wait(1);
        ASSERT_TRUE(RouletteController::IsOpen());
    }
    RouletteController& Screen() { return *RouletteController::Current(); }
    static Rect RectOf(std::string_view path) {
        const Node* node = Scenes::Find(path);
        EXPECT_TRUE(node) << path;
        return node ? node->WorldRect() : Rect();
    }
    void Spin() {
        game.Tap("@Button_Spin");
        game.Wait(6);
    }
    // Taps through every reward card; answers how many there were.
    int TapThroughRewards() {
        int cards = 0;
        while (Widget(Scenes::Find("[RouletteController]/RouletteOverlayCanvas/ResultPopup")) && cards < 20) {
            game.Tap("@ResultPopup");
            game.Wait(0.2);
            ++cards;
        }
        return cards;
    }

    // Answers spins as the service does, from a copy of the profile that stands for the server's.
    void ServeSpins() {
        GoOnline();
        AdoptCalendarRotation(*profile, Clock::UtcNow());
        server = *profile;
        backend->On(&IBackendService::RequestRouletteSpin).AnswerWith([this](RouletteSpinRequest request) {
            RouletteSpinResult answer = RollServerSpin(server, request, Clock::UtcNow());
            if (answer.success) {
                answer.trustedProfile = std::make_shared<TrustedProfileSnapshot>(
                    FromJson<TrustedProfileSnapshot>(ToJson(server)).value_or(TrustedProfileSnapshot{}));
                answer.trustedProfile->success = true;
            }
            return answer;
        });
    }

    // A spin of the week's roster, sent before a restart and never answered, as the journal keeps it.
    void JournalASpin(const std::string& requestId, const std::string& stake, int maxGemCost) {
        const RotationMetadata week = GetActiveRotation(*profile);
        const RouletteSpinRequest saved{.rotationCatalogVersion = week.rotationCatalogVersion,
                                        .rotationId = week.rotationId,
                                        .rotationWeekId = week.rotationWeekId,
                                        .requestId = requestId,
                                        .stake = stake,
                                        .focusHeroId = "Warrior_01",
                                        .paymentMode = "gems",
                                        .maxGemCost = maxGemCost};
        DurablePendingEconomy::Put("roulette", "spin", ToUpper(stake), requestId, ToJsonText(saved));
    }

    // Every hero at six stars: no shard is needed any more, so no hero can be the focus.
    void FundEveryHero() {
        for (const HeroData* hero : HeroDatabase::AllHeroes())
            if (!profile->FindOwnedHero(hero->name))
                profile->ownedHeroes.push_back(OwnedHeroData::CreateNew(hero->name));
        for (OwnedHeroData& hero : profile->ownedHeroes) hero.stars = HeroData::MAX_STARS;
        profile->rouletteFreeSpinUsed = true;
    }
    void ExpectNoScreenFaults(const std::string& where) {
        for (const test::ScreenFault& fault : test::FindScreenFaults(test::SmallestReadableText(Screen::Width())))
            if (fault.kind != test::ScreenFault::Kind::Unframed) ADD_FAILURE() << where << ": " << fault.line;
    }

    PlayerProfile server;
};

TEST_F(RouletteScreen, TheMenuAndTheHubOpenTheOrreryAndItsBackButtonClosesIt) {
    OpenOrrery();
    for (const char* text : {"WEEKLY ROSTER", "CLASSIC ROSTER", "IGNARIS CONTRACT", "FOCUS HERO", "LEGENDARY PITY",
                             "DROP RATES • NEXT PULL", "62.0%", "0 / 60", "x10", "450", "10 SUMMONS"})
        EXPECT_TRUE(Sees(text)) << text;
    Shot("roulette_open");
    game.Tap("@TopBar/Button_Back");
    game.Wait(0.5);
    EXPECT_FALSE(RouletteController::IsOpen());

    game.Load("QV_GameModes_Pro");
    game.Wait(1);
    game.Run("tap @ModeTab_Roulette \n wait 0.5 \n tap Enter \n wait 1");
    EXPECT_TRUE(RouletteController::IsOpen());
    EXPECT_EQ(Scenes::ActiveName(), "QV_GameModes_Pro");
}

// Every line of the Orrery reads in a small window: the roster's week, the pity line and the week that doubles the
// price of every summon among them.
TEST_F(RouletteScreen, EveryLineReadsInASmallWindowInTheWeekThatDoublesThePrices) {
    Clock::SetVirtual({2026, 12, 29, 12});
    OpenOrrery();
    EXPECT_TRUE(Sees("2× GEMS"));
    ExpectReadableInSmallWindows("roulette_doubled");
}

// The sigil and essence chips hang under the panel, clear of its frame and of each other, and inside the window, in
// every window shape.
TEST_F(RouletteScreen, TheChipsHangClearOfThePanelsFrame) {
    for (const WindowSize size : {WindowSize{1920, 1080}, {1280, 720}, {1024, 768}, {2400, 1080}}) {
        SCOPED_TRACE(fmt::format("{}x{}", size.width, size.height));
        game.Resize(size);
        OpenOrrery();
        const Rect panel = RectOf("OrreryInfoPanel");
        const Rect sigils = RectOf("OrrerySigilChip"), essence = RectOf("OrreryEssenceChip");
        for (const Rect& chip : {sigils, essence}) {
            EXPECT_LT(chip.Top(), panel.Bottom());
            EXPECT_GT(chip.Bottom(), 0);
            EXPECT_GE(chip.Left(), panel.Left());
            EXPECT_LE(chip.Right(), panel.Right());
        }
        EXPECT_FALSE(sigils.Overlaps(essence));
        game.Tap("@TopBar/Button_Back");
        game.Wait(0.5);
    }
}

TEST_F(RouletteScreen, TheFreeFirstSpinLandsOnItsHeroAndIsRevealed) {
    test::TrackedEvents events;
    OpenOrrery();
    EXPECT_TRUE(Sees("FREE!"));
    const int saves = Saves();
    Spin();
    Shot("roulette_reveal");
    ASSERT_EQ(events.Count("roulette_pull"), 1);
    const std::string hero = events.Last("roulette_pull")["hero_name"].AsString();
    EXPECT_TRUE(Sees(hero));
    EXPECT_TRUE(Sees("tap to continue"));
    const int segment = IndexOf(Screen().Heroes(), HeroDatabase::GetByNameOrId(hero));
    EXPECT_NEAR(std::fmod(Screen().WheelAngle(), 360.0f), 40.0f * segment, 0.01f);
    EXPECT_EQ(profile->gems, 5'000);
    EXPECT_TRUE(profile->rouletteFreeSpinUsed);
    EXPECT_GT(Saves(), saves);
    EXPECT_EQ(TapThroughRewards(), 1);
    EXPECT_TRUE(Sees("50"));  // the next X1 costs gems
}

// The free spin's lesson stands clear of its SUMMON button and of what the player weighs before the spin, in every
// window shape.
TEST_F(RouletteScreen, TheFreeSpinsLessonLeavesThePanelsTheStakesAndItsButtonInView) {
    for (const WindowSize size : {WindowSize{1920, 1080}, {1280, 720}, {1024, 768}, {2400, 1080}}) {
        game.Resize(size);
        OpenOrrery();
        ASSERT_TRUE(TutorialPopup::IsShowingSequence("roulette_free_spin"));
        const Rect box = RectOf("TutorialPopupCanvas/Dialog").Union(RectOf("TutorialPopupCanvas/Dialog/Portrait"));
        for (const char* kept : {"Button_Spin", "OrreryInfoPanel", "Stake_0", "Stake_1", "Stake_2",
                                 "IndependentPullsNote", "PityBar", "OrreryWeeklyRosterCard", "OrrerySigilChip",
                                 "OrreryEssenceChip", "OrrerySafeRoot/TopBar", "Roulette/Arrow"})
            EXPECT_FALSE(box.Overlaps(RectOf(kept))) << size.width << "x" << size.height << " covers " << kept;
        Shot(fmt::format("roulette_free_spin_lesson_{}x{}", size.width, size.height));
        game.Tap("@TopBar/Button_Back");
        game.Wait(0.5);
    }
}

// A maxed hero's shards become essence, and the card's longest line must stay on its plate, clear of the icon.
TEST_F(RouletteScreen, AConvertedRewardsLinesStandClearOfTheHerosIcon) {
    for (const HeroData* hero : HeroDatabase::AllHeroes()) {
        OwnedHeroData owned = OwnedHeroData::CreateNew(hero->name);
        owned.stars = HeroData::MAX_STARS;
        profile->ownedHeroes.push_back(owned);
    }
    OpenOrrery();
    Spin();
    EXPECT_TRUE(Sees("EXCESS CONVERTS 1:1"));
    Shot("roulette_converted");
    const Node& plate = *Scenes::Find("ShardRewardPlate");
    const auto [left, right] = test::GlyphSpan(*Scenes::Find("ShardRewardPlate/Shards"));
    EXPECT_GT(left, Scenes::Find("ShardRewardPlate/ShardHeroBack")->WorldRect().Right());
    EXPECT_LT(right, plate.WorldRect().Right());
}

// With every hero funded the focus section has no hero: it frames no empty portrait, offers no arrows to pick nobody,
// and says so in words that read, in every window shape.
TEST_F(RouletteScreen, WithNoHeroLeftToFocusTheSectionSaysSoInWordsThatRead) {
    FundEveryHero();
    for (const WindowSize size : {WindowSize{1920, 1080}, {1280, 720}, {1024, 768}}) {
        const std::string where = fmt::format("{}x{}", size.width, size.height);
        game.Resize(size);
        OpenOrrery();
        EXPECT_TRUE(Sees("FOCUS COMPLETE")) << where;
        EXPECT_TRUE(Sees("FOCUS IS BANKED • PAUSED UNTIL NEW HEROES")) << where;
        for (const char* part : {"FocusPortraitFrame", "FocusPortraitBack", "PreviousFocus", "NextFocus"})
            EXPECT_FALSE(Scenes::Find(part)) << where << ": " << part;
        ExpectNoScreenFaults(where);
        Shot("roulette_focus_complete_" + where);
        game.Tap("@TopBar/Button_Back");
        game.Wait(0.5);
    }
    // A hero who needs shards again brings the portrait and the arrows back.
    profile->FindOwnedHero("Garrik")->stars = 3;
    OpenOrrery();
    EXPECT_TRUE(Scenes::Find("FocusPortraitFrame"));
    EXPECT_TRUE(Scenes::Find("NextFocus"));
    EXPECT_TRUE(Sees("Garrik"));
}

// The card of old excess swept into essence keeps its rate with the words that it belongs to, in the narrow window
// where its line runs longest.
TEST_F(RouletteScreen, TheEssenceCardKeepsOneToOneWithItsWords) {
    FundEveryHero();
    profile->SetShardCount("Diza", 30);
    game.Resize({1024, 768});
    OpenOrrery();
    game.Tap("@Button_Spin");
    for (int i = 0; i < 100 && !Sees("tap for next reward"); ++i) game.Wait(0.1);
    game.Tap("@ResultPopup");
    for (int i = 0; i < 30 && !Sees("tap to continue"); ++i) game.Wait(0.1);
    game.Wait(1);
    ASSERT_TRUE(Sees("FOCUS IS BANKED • EXCESS CONVERTED 1:1"));
    Shot("roulette_essence_card");
    const Text& shards = *Scenes::Find("ShardRewardPlate/Shards")->GetComponent<Text>();
    const std::string& text = shards.GetText();
    const auto baseline = [&](std::string_view word) {
        const std::size_t at = text.find(word);
        for (const PlacedGlyph& glyph : shards.Typeset().Glyphs())
            if (glyph.sourceOffset >= at && glyph.visible) return glyph.origin.y;
        return 0.0f;
    };
    EXPECT_EQ(baseline("1:1"), baseline("CONVERTED"));
    ExpectNoScreenFaults("essence card");
}

TEST_F(RouletteScreen, TenPullsChargeOnceAndShowACardForEach) {
    profile->rouletteFreeSpinUsed = true;
    OpenOrrery();
    game.Tap("x10");
    game.Wait(0.3);
    EXPECT_EQ(Screen().SelectedStake(), Stake::X10);
    Spin();
    EXPECT_TRUE(Sees("1 / 10"));
    EXPECT_EQ(profile->gems, 5'000 - 450);
    EXPECT_EQ(profile->rouletteFocusProgress, 10);
    EXPECT_EQ(TapThroughRewards(), 10);
    EXPECT_TRUE(Sees("CYCLE 1 • 10 / 60"));
    EXPECT_TRUE(Sees("10 / 20"));
}

TEST_F(RouletteScreen, HardPityGivesTheLegendaryAndEmptiesTheBar) {
    profile->rouletteFreeSpinUsed = true;
    profile->roulettePityCounter = 59;
    OpenOrrery();
    EXPECT_TRUE(Sees("100.0%"));
    Spin();
    EXPECT_TRUE(Sees("LEGENDARY PITY SHARD DROP"));
    EXPECT_TRUE(Sees("Duzoror"));
    TapThroughRewards();
    EXPECT_TRUE(Sees("0 / 60"));
    EXPECT_EQ(profile->GetShardCount("Duzoror"), 5);
}

TEST_F(RouletteScreen, TheFocusArrowsChooseAndSaveTheFocusHero) {
    OpenOrrery();
    EXPECT_EQ(profile->rouletteFocusHeroId, "Warrior_01");  // the first that can be chosen
    const int saves = Saves();
    game.Tap("@NextFocus");
    game.Wait(0.3);
    EXPECT_EQ(profile->rouletteFocusHeroId, "Support_01");
    EXPECT_TRUE(Sees("Cassian"));
    game.Tap("@PreviousFocus");
    game.Tap("@PreviousFocus");
    game.Wait(0.3);
    EXPECT_EQ(profile->rouletteFocusHeroId, "Seraphine");  // round to the last
    EXPECT_EQ(Saves(), saves + 3);
}

TEST_F(RouletteScreen, EssenceBuysWhatItCoversAndTheExchangeIsFinal) {
    profile->orreryEssenceBalance = 60;
    profile->SetItemCount("OrreryEssence", 60);
    // As the device's own backend answers it.
    backend->On(&IBackendService::ExchangeOrreryEssence).AnswerWith([this](OrreryEssenceExchangeRequest request) {
        const std::vector<OrreryEssenceOffer> catalog = BuildEssenceCatalog();
        const OrreryEssenceOffer offer = *FindBy(catalog, &OrreryEssenceOffer::offerId, request.offerId);
        profile->orreryEssenceBalance -= offer.essenceCost;
        profile->AddItem(offer.rewardItemKey, 1);
        return OrreryEssenceExchangeResult{.success = true,
                                           .requestId = request.requestId,
                                           .schemaVersion = 1,
                                           .catalogVersion = 1,
                                           .offerId = offer.offerId,
                                           .essenceSpent = offer.essenceCost,
                                           .orreryEssenceBalance = profile->orreryEssenceBalance,
                                           .rewardItemKey = offer.rewardItemKey,
                                           .rewardItemBalance = profile->GetItemCount(offer.rewardItemKey),
                                           .rewardAmount = 1};
    });
    OpenOrrery();
    EXPECT_TRUE(Sees("ESSENCE\n60"));
    game.Tap("@OrreryEssenceChip");
    game.Wait(0.5);
    EXPECT_TRUE(Sees("SELECT A REWARD • EXCHANGES ARE FINAL"));
    Shot("roulette_essence");
    game.Tap("@Offer_3/Exchange");  // 100: more than there is
    game.Tap("@Offer_2/Exchange");
    game.Wait(0.5);
    EXPECT_TRUE(Sees("EXCHANGE COMPLETE • 1 RARE TOME"));
    // The exchange leaves no clear place high on the screen; the message still keeps off every text of the exchange.
    ASSERT_TRUE(Sees("1 RARE TOME received!"));
    const Rect toast = Scenes::Find("Toast/ToastBubble")->WorldRect();
    for (const VisibleText& text : Canvas::VisibleTexts()) {
        if (text.node->Path().find("/OrreryEssenceExchangePopup/") == std::string::npos) continue;
        EXPECT_FALSE(toast.Overlaps(text.screenRect)) << text.text;
    }
    Shot("roulette_essence_exchanged");
    EXPECT_EQ(profile->orreryEssenceBalance, 10);
    EXPECT_EQ(profile->GetItemCount("SkillTomeRare"), 1);
    EXPECT_EQ(profile->GetItemCount("SkillTomeEpic"), 0);
    game.Tap("@ExchangeCard/Close");
    game.Wait(0.3);
    EXPECT_FALSE(Sees("ORRERY ESSENCE EXCHANGE"));
}

TEST_F(RouletteScreen, OnlineTheServerRollsAndTheStakeWaitsForTheAnswer) {
    ServeSpins();
    profile->rouletteFreeSpinUsed = server.rouletteFreeSpinUsed = true;
    auto& spin = backend->On(&IBackendService::RequestRouletteSpin);
    OpenOrrery();
    game.Tap("x5");
    game.Wait(0.3);
    Spin();
    ASSERT_EQ(spin.Calls(), 1);
    EXPECT_EQ(spin.LastRequest().stake, "X5");
    EXPECT_EQ(spin.LastRequest().maxGemCost, 240);
    EXPECT_EQ(profile->gems, server.gems);
    EXPECT_EQ(profile->gems, 5'000 - 240);
    EXPECT_TRUE(Sees("1 / 5"));
    EXPECT_FALSE(DurablePendingEconomy::GetPending("roulette", "spin"));
    TapThroughRewards();

    // A lost answer keeps the request; the stake cannot change until it is sent again, with the same id.
    spin.AnswerOnce(RouletteSpinResult{.errorCode = "timeout", .errorMessage = "The request timed out"});
    game.Tap("@Button_Spin");
    game.Wait(1);
    EXPECT_TRUE(Sees("The request timed out. Tap spin again to resume."));
    const std::string pending = Screen().PendingRequestId();
    ASSERT_FALSE(pending.empty());
    game.Tap("x1");
    game.Wait(0.3);
    EXPECT_EQ(Screen().SelectedStake(), Stake::X5);
    Spin();
    EXPECT_EQ(spin.LastRequest().requestId, pending);
    EXPECT_EQ(profile->gems, 5'000 - 480);
}

TEST_F(RouletteScreen, ARefusalThatChangedNothingForgetsTheRequest) {
    ServeSpins();
    profile->rouletteFreeSpinUsed = server.rouletteFreeSpinUsed = true;
    auto& spin = backend->On(&IBackendService::RequestRouletteSpin);
    spin.AnswerOnce(RouletteSpinResult{.errorCode = "not_enough_gems", .errorMessage = "Not enough gems"});
    OpenOrrery();
    game.Tap("@Button_Spin");
    game.Wait(1);
    EXPECT_TRUE(Sees("Not enough gems for this spin."));
    EXPECT_TRUE(Screen().PendingRequestId().empty());
    EXPECT_FALSE(DurablePendingEconomy::GetPending("roulette", "spin"));
}

// An answer that spends more than the quote allowed is told as that, whatever else is wrong with it, and the spin stays
// journaled to be sent again.
TEST_F(RouletteScreen, AnAnswerBeyondTheQuoteIsAQuoteMismatchEvenUnderAnotherRequestId) {
    test::TrackedEvents events;
    ServeSpins();
    profile->rouletteFreeSpinUsed = server.rouletteFreeSpinUsed = true;
    auto& spin = backend->On(&IBackendService::RequestRouletteSpin);
    const auto answer = [&](std::string requestId, int gemsSpent) {
        return [this, requestId, gemsSpent](RouletteSpinRequest request) {
            RouletteSpinResult result = RollServerSpin(server, request, Clock::UtcNow());
            result.requestId = requestId.empty() ? request.requestId : requestId;
            result.gemsSpent = gemsSpent;
            return result;
        };
    };
    OpenOrrery();
    for (const auto& [requestId, gemsSpent, code] :
         std::vector<std::tuple<std::string, int, std::string>>{{"another-request", 5'000, "quote_mismatch"},
                                                                {"", 5'000, "quote_mismatch"},
                                                                {"another-request", 50, "response_mismatch"}}) {
        spin.AnswerWith(answer(requestId, gemsSpent));
        game.Tap("@Button_Spin");
        game.Wait(1);
        EXPECT_EQ(events.Last("economy_action_resolved")["error_code"], code) << requestId << " " << gemsSpent;
        EXPECT_TRUE(Sees("Spin status is being reconciled. Tap again shortly."));
        EXPECT_TRUE(DurablePendingEconomy::GetPending("roulette", "spin"));
        game.Wait(4);
    }
    EXPECT_EQ(profile->gems, 5'000);
    // The spin waiting to be sent again keeps its stake gold, and another stake says why it cannot be chosen.
    const auto face = [](std::string_view path) { return Widget(Scenes::Find(path)).With<Image>().GetSprite().Name(); };
    EXPECT_THAT(face("Stake_0"), testing::HasSubstr("Yellow"));
    EXPECT_NE(Scenes::Find("StakeHalo_0"), nullptr);
    game.Tap("x5");
    game.Wait(0.3);
    EXPECT_TRUE(Sees("Retry the pending spin before changing the stake."));
    EXPECT_EQ(Screen().SelectedStake(), Stake::X1);
}

TEST_F(RouletteScreen, AJournaledSpinOfAnotherStakeIsOfferedAndFinishedAfterARestart) {
    ServeSpins();
    profile->rouletteFreeSpinUsed = server.rouletteFreeSpinUsed = true;
    JournalASpin("journaled-x5", "x5", 240);
    auto& spin = backend->On(&IBackendService::RequestRouletteSpin);
    OpenOrrery();
    EXPECT_EQ(Screen().SelectedStake(), Stake::X1);
    Spin();
    EXPECT_FALSE(Sees("Retry the pending spin before changing the stake."));
    ASSERT_EQ(spin.Calls(), 1);
    EXPECT_EQ(spin.LastRequest().requestId, "journaled-x5");
    EXPECT_EQ(Screen().SelectedStake(), Stake::X5);
    EXPECT_EQ(profile->gems, 5'000 - 240);
    EXPECT_TRUE(Screen().PendingRequestId().empty());
}

// A spin that the service committed while its answer was lost, and that the economy's recovery then settled out of
// sight, is revealed once when the Orrery next opens.
TEST_F(RouletteScreen, ASpinSettledByTheRecoveryIsRevealedOnceAsARecoveredPull) {
    ServeSpins();
    profile->rouletteFreeSpinUsed = server.rouletteFreeSpinUsed = true;
    JournalASpin("lost-answer-x1", "x1", 50);
    // The recovery's pass sends it again once the screen can no longer be waiting for it.
    game.Wait(20);
    test::Await(DurableEconomyRecovery::RunAsync(false));
    ASSERT_FALSE(DurablePendingEconomy::GetPending("roulette", "spin"));
    EXPECT_EQ(profile->gems, 5'000 - 50);

    const std::string recovered = "RECOVERED PULL: your last summon was completed before its card could be shown.";
    OpenOrrery();
    EXPECT_TRUE(Sees(recovered));
    game.Wait(2.5);
    EXPECT_TRUE(Sees("tap to continue"));
    Shot("roulette_recovered_pull");
    EXPECT_EQ(TapThroughRewards(), 1);
    EXPECT_EQ(profile->gems, 5'000 - 50);  // shown, not paid again
    game.Tap("@TopBar/Button_Back");
    game.Wait(5);
    OpenOrrery();
    EXPECT_FALSE(Sees(recovered));
    EXPECT_FALSE(Sees("tap to continue"));
}

// Short of a stake's price, its button and SUMMON are gray and a tap says how many gems it lacks; nothing is spent.
TEST_F(RouletteScreen, AStakeOrASummonThePurseCannotPayIsGrayAndSaysWhatItLacks) {
    profile->rouletteFreeSpinUsed = true;
    profile->gems = 60;
    OpenOrrery();
    // The gray of a button that cannot act, not the blue-gray of a stake that is not chosen.
    const auto gray = [](std::string_view path) {
        const std::string face = ToLower(Widget(Scenes::Find(path)).With<Image>().GetSprite().Name());
        return ContainsText(face, "gray") && !ContainsText(face, "bluegray");
    };
    EXPECT_FALSE(gray("Button_Spin"));
    EXPECT_FALSE(gray("Stake_0"));
    EXPECT_TRUE(gray("Stake_1"));
    const auto haloed = [](int stake) { return Scenes::Find(fmt::format("StakeHalo_{}", stake)) != nullptr; };
    EXPECT_TRUE(haloed(0));
    game.Tap("x5");
    game.Wait(0.3);
    EXPECT_TRUE(Sees("You need 180 more gems."));
    EXPECT_EQ(Screen().SelectedStake(), Stake::X1);
    game.Wait(3);

    profile->gems = 24;
    game.Tap("@TopBar/Button_Back");
    game.Wait(0.5);
    Press("SUMMON");
    game.Wait(1);
    EXPECT_TRUE(gray("Button_Spin"));
    EXPECT_TRUE(gray("Stake_0"));
    // Still the chosen one, but no gold halo promises that it can be paid.
    EXPECT_EQ(Screen().SelectedStake(), Stake::X1);
    EXPECT_FALSE(haloed(0));
    Shot("orrery_short_of_gems");
    game.Tap("@Button_Spin");
    game.Wait(0.3);
    EXPECT_TRUE(Sees("You need 26 more gems."));
    EXPECT_EQ(profile->gems, 24);
}

TEST_F(RouletteScreen, TheGemAmountFlashesRedAndComesBackWhateverThePresses) {
    profile->rouletteFreeSpinUsed = true;
    profile->gems = 10;
    OpenOrrery();
    const Ref<Graphic> gems = Widget(Scenes::Find(
        "[RouletteController]/RouletteOverlayCanvas/RoulettePanel/OrrerySafeRoot/TopBar/ResourceBar/Gem/Text"));
    ASSERT_TRUE(gems);
    const Color rest = gems->GetColor();
    game.Tap("@Button_Spin");
    game.Wait(0.05);
    EXPECT_NE(gems->GetColor(), rest);
    game.Tap("@Button_Spin");  // while it is red
    game.Wait(1.5);
    EXPECT_EQ(gems->GetColor(), rest);
    EXPECT_EQ(profile->gems, 10);
}

}  // namespace
}  // namespace qv
