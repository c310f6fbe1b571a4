// Online, the Orrery is rolled and paid by the service: the pity's guarantee, a focus change, a ten, and an essence
// exchange killed on its way, which the next sitting finishes once.
#include <fstream>
#include <functional>

#include "app/game_services.h"
#include "base/record.h"
#include "core/profile/player_profile.h"
#include "economy/durable_pending_economy.h"
#include "engine/scene/scenes.h"
#include "journeys/journey_steps.h"
#include "journeys/online_journey.h"
#include "service/store/store.h"
#include "summon/roulette_controller.h"
#include "summon/roulette_manager.h"
#include "support/service_process.h"
#include "support/temp_folder.h"
#include "support/test_time.h"
#include "tutorial/tutorial_state.h"

namespace qv {
namespace {

using RouletteManager::Stake;

constexpr int64_t kGems = 3'000;
constexpr int kEssence = 60;

class OnlineSummon : public test::OnlineJourney {
protected:
    // A new account on the service, past its lessons, with gems, essence and the pity one pull from its guarantee;
    // `adjust` then changes it.
    void PrepareOnTheService(const std::function<void(PlayerProfile&)>& adjust = {}) {
        MakeAccountOnTheService([&](PlayerProfile& player) {
            player.tutorialComplete = true;
            player.tutorialStep = TutorialState::STEP_COMPLETE;
            for (int stage = 1; stage <= 4; ++stage) player.ApplyVerifiedStageProgress(fmt::format("1-{}", stage), 3);
            player.gems = kGems;
            player.rouletteFreeSpinUsed = true;
            player.roulettePityCounter = 59;
            player.orreryEssenceBalance = kEssence;
            player.SetItemCount("OrreryEssence", kEssence);
            if (adjust) adjust(player);
        });
        PlayOnline();
    }
    // The same, its free first spin still to come and the pity at its start.
    void PrepareAFreeSpin() {
        PrepareOnTheService([](PlayerProfile& player) {
            player.rouletteFreeSpinUsed = false;
            player.roulettePityCounter = 0;
        });
    }
    // A sitting after the spin's kill: its card shows once, as a recovered pull, and nothing more is paid.
    void SeeTheRecoveredCardOnce(const std::string& shot) {
        IntoTheOrrery();
        game.Run("until-text \"tap to continue\" 5");
        EXPECT_TRUE(Sees("RECOVERED PULL"));
        Shot(shot);
        TapThroughTheCards();
        EXPECT_TRUE(Sees("CYCLE 1 • 1 / 60"));
        EXPECT_EQ(Player().gems, kGems);
        game.Run("back \n wait 1 \n tap @Button_Summon \n wait 2");
        ASSERT_TRUE(RouletteController::IsOpen());
        EXPECT_FALSE(Sees("tap to continue"));
    }
    void IntoTheOrrery() {
        Boot();
        game.UntilScene("MainMenu");
        game.Wait(2);
        // What a killed sitting left in the journal is finished in the background first.
        for (int i = 0; i < 100 && DurablePendingEconomy::HasPending(); ++i) game.Wait(0.1);
        game.Wait(1);
        // A hero that the last sitting's pulls unlocked is celebrated first.
        test::Steps::CloseTheHeroUnlocks(game);
        game.Run("tap @Button_Summon \n wait 2");
        ASSERT_TRUE(RouletteController::IsOpen());
    }
    void TapThroughTheCards() {
        for (int card = 0; card < 12 && Scenes::Find("[RouletteController]/RouletteOverlayCanvas/ResultPopup"); ++card)
            game.Run("tap @ResultPopup \n wait 0.3");
    }
    int Price(Stake stake) { return RouletteManager::CostFor(Player(), stake); }

    // What the first sitting showed after its spins, handed to the next through a file.
    struct Shown {
        int64_t gems = 0;
        std::string focus;
        int pity = -1;
    };
    void Remember() {
        std::ofstream(DataPath() + "/expected")
            << Player().gems << ' ' << Player().rouletteFocusHeroId << ' ' << Player().roulettePityCounter;
    }
    Shown Remembered() {
        Shown shown;
        std::ifstream(DataPath() + "/expected") >> shown.gems >> shown.focus >> shown.pity;
        return shown;
    }
};

TEST_F(OnlineSummon, ThePityATenAndAnExchangeArePaidOnceByTheService) {
    PrepareOnTheService();
    Launch(
        [&] {
            IntoTheOrrery();
            EXPECT_TRUE(Sees("59 / 60"));
            EXPECT_TRUE(Sees("100.0%"));
            const int single = Price(Stake::X1), ten = Price(Stake::X10);
            game.Run("tap @Button_Spin \n until-text \"tap to continue\" 20");
            EXPECT_TRUE(Sees("LEGENDARY PITY SHARD DROP"));
            Shot("online_orrery_pity");
            TapThroughTheCards();
            EXPECT_EQ(Player().roulettePityCounter, 0);
            EXPECT_EQ(Player().gems, kGems - single);

            const std::string before = Player().rouletteFocusHeroId;
            game.Run("tap @NextFocus \n wait 1");
            EXPECT_NE(Player().rouletteFocusHeroId, before);

            game.Run("tap x10 \n wait 0.3 \n tap @Button_Spin \n until-text \"tap for next reward\" 20");
            EXPECT_TRUE(Sees("1 / 10"));
            TapThroughTheCards();
            EXPECT_EQ(Player().gems, kGems - single - ten);
            EXPECT_EQ(Player().rouletteFocusProgress, 11);  // the paid single counted too
            Remember();

            // Killed while the exchange is on its way.
            game.Run("tap @OrreryEssenceChip \n wait 1");
            Shot("online_orrery_essence");
            game.Run("tap @Offer_2/Exchange");
            test::StepFrames(1);
        },
        Ending::Kill);
    Launch([&] {
        IntoTheOrrery();
        if (DurablePendingEconomy::GetPending("orrery_essence", "exchange")) {
            // The same offer again sends the same request, which the service answers as it first settled it.
            game.Run("tap @OrreryEssenceChip \n wait 1 \n tap @Offer_2/Exchange \n wait 3");
        }
        EXPECT_FALSE(DurablePendingEconomy::GetPending("orrery_essence", "exchange"));
        const Shown shown = Remembered();
        EXPECT_EQ(Player().gems, shown.gems);
        EXPECT_EQ(Player().roulettePityCounter, shown.pity);
        EXPECT_EQ(Player().rouletteFocusHeroId, shown.focus);
        EXPECT_EQ(Player().orreryEssenceBalance, kEssence - 50);
        EXPECT_EQ(Player().GetItemCount("SkillTomeRare"), 1);
        EXPECT_EQ(Player().orreryContractProgress, 11);
    });
    const PlayerProfile stored = StoredProfile();
    EXPECT_EQ(stored.orreryEssenceBalance, kEssence - 50);
    EXPECT_EQ(stored.GetItemCount("SkillTomeRare"), 1);
    EXPECT_EQ(stored.orreryContractProgress, 11);
    const Shown shown = Remembered();
    EXPECT_EQ(stored.gems, shown.gems);
    EXPECT_EQ(stored.rouletteFocusHeroId, shown.focus);
    EXPECT_EQ(stored.roulettePityCounter, shown.pity);
}

// A ten killed on its way: the next sitting offers the journaled ten again, and the service pays it once.
TEST_F(OnlineSummon, ATenKilledOnItsWayIsPaidOnce) {
    PrepareOnTheService();
    Launch(
        [&] {
            IntoTheOrrery();
            std::ofstream(DataPath() + "/expected") << kGems - Price(Stake::X10);
            game.Run("tap x10 \n wait 0.3 \n tap @Button_Spin");
            test::StepFrames(1);
        },
        Ending::Kill);
    Launch([&] {
        IntoTheOrrery();
        if (DurablePendingEconomy::GetPending("roulette", "spin")) {
            game.Run("tap @Button_Spin \n until-text \"tap for next reward\" 20");
            TapThroughTheCards();
        }
        EXPECT_FALSE(DurablePendingEconomy::GetPending("roulette", "spin"));
        int64_t gems = 0;
        std::ifstream(DataPath() + "/expected") >> gems;
        EXPECT_EQ(Player().gems, gems);
        EXPECT_EQ(Player().orreryContractProgress, 10);
    });
    const PlayerProfile stored = StoredProfile();
    EXPECT_EQ(stored.orreryContractProgress, 10);
    EXPECT_EQ(stored.rouletteFocusProgress, 10);
}

// The free first spin, killed while the service answers: the journal holds it, and the next sitting finishes it as
// the service first settled it.
TEST_F(OnlineSummon, AFreeSpinKilledOnItsWayIsFinishedOnce) {
    PrepareAFreeSpin();
    Launch(
        [&] {
            IntoTheOrrery();
            EXPECT_TRUE(Sees("FREE!"));
            game.Run("tap @Button_Spin");
            test::StepFrames(1);
            // Whether the answer made it back before the kill is the network's affair.
            EXPECT_TRUE(DurablePendingEconomy::GetPending("roulette", "spin") || Player().rouletteFreeSpinUsed);
        },
        Ending::Kill);
    Launch([&] {
        IntoTheOrrery();
        if (DurablePendingEconomy::GetPending("roulette", "spin")) {
            game.Run("tap @Button_Spin \n until-text \"tap to continue\" 20");
            TapThroughTheCards();
        }
        EXPECT_FALSE(DurablePendingEconomy::GetPending("roulette", "spin"));
        EXPECT_TRUE(Player().rouletteFreeSpinUsed);
        EXPECT_TRUE(Sees("CYCLE 1 • 1 / 60"));
        EXPECT_EQ(Player().gems, kGems);
    });
    const PlayerProfile stored = StoredProfile();
    EXPECT_TRUE(stored.rouletteFreeSpinUsed);
    EXPECT_EQ(stored.orreryContractProgress, 1);
    EXPECT_EQ(stored.gems, kGems);
}

// The free spin, killed while its wheel turns: the service paid it and the device took the answer, but its card never
// came. The next sitting's Orrery shows it once, as a recovered pull, and pays nothing more.
TEST_F(OnlineSummon, AFreeSpinKilledWhileTheWheelTurnsShowsItsCardOnReturn) {
    PrepareAFreeSpin();
    Launch(
        [&] {
            IntoTheOrrery();
            game.Run("tap @Button_Spin");
            for (int frame = 0; frame < 600 && !Player().rouletteFreeSpinUsed; ++frame) test::StepFrames(1);
            ASSERT_TRUE(Player().rouletteFreeSpinUsed);
            game.Wait(0.7);
            EXPECT_FALSE(Sees("tap to continue"));
        },
        Ending::Kill);
    Launch([&] { SeeTheRecoveredCardOnce("recovered_free_spin"); });
    const PlayerProfile stored = StoredProfile();
    EXPECT_EQ(stored.orreryContractProgress, 1);
    EXPECT_EQ(stored.gems, kGems);
}

// The free spin's call is dropped once, before the service saw it or after it answered, and the service answers again:
// the spin is pressed again and its wheel turns, and the game is killed before the wheel stops. The next sitting shows
// its card once, and the pull is paid once.
class OnlineSummonDroppingACall : public OnlineSummon,
                                  public testing::WithParamInterface<test::DroppingRelay::Loses> {};

TEST_P(OnlineSummonDroppingACall, AFreeSpinDroppedOnceAndKilledWhileItsWheelTurnsShowsItsCardOnReturn) {
    PrepareAFreeSpin();
    test::DroppingRelay relay(service.Port());
    PlayOnlineThrough(relay);
    relay.DropNext("RequestRouletteSpin", GetParam());
    Launch(
        [&] {
            IntoTheOrrery();
            game.Run("tap @Button_Spin \n wait 2");
            const auto turning = [] { return RouletteController::Current()->IsSpinning(); };
            for (int i = 0; i < 60 && !turning(); ++i) {
                if (Sees("RETRY")) game.Tap("RETRY");
                if (i >= 10 && !RouletteController::Current()->IsRequestInFlight() && Sees("FREE!"))
                    game.Tap("@Button_Spin");
                game.Wait(1);
            }
            ASSERT_TRUE(turning());
            game.Wait(0.7);
            EXPECT_FALSE(Sees("tap to continue"));
        },
        Ending::Kill);
    Launch([&] { SeeTheRecoveredCardOnce("online_spin_dropped_and_killed"); });
    EXPECT_EQ(relay.Dropped(), 1);
    const PlayerProfile stored = StoredProfile();
    EXPECT_EQ(stored.orreryContractProgress, 1);
    // The pull is rolled: a legendary sets the pity back to 0.
    EXPECT_LE(stored.roulettePityCounter, 1);
    EXPECT_EQ(stored.gems, kGems);
}

INSTANTIATE_TEST_SUITE_P(, OnlineSummonDroppingACall, test::DroppingRelay::EitherLoss(), test::DroppingRelay::LossName);

}  // namespace
}  // namespace qv
