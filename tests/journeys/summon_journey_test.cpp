// The Orrery as a player meets it offline: from the main menu by taps, the free first spin, a paid ten, and a kill in
// the middle. Online, online_summon_test.cpp plays it against a service that the test starts.
#include <fstream>
#include <functional>

#include "app/game.h"
#include "app/game_services.h"
#include "base/clock.h"
#include "base/collections.h"
#include "core/profile/player_profile.h"
#include "platform/prefs.h"
#include "summon/roulette_controller.h"
#include "summon/roulette_manager.h"
#include "support/game_test.h"
#include "support/test_time.h"
#include "tutorial/tutorial_state.h"

namespace qv {
namespace {

// What a player owns that a spin changes: compared before and after a kill.
struct Purse {
    int64_t gems = 0;
    int pity = 0;
    int contract = 0;
    int shards = 0;
    bool freeSpinUsed = false;

    static Purse Of(const PlayerProfile& player) {
        Purse purse{player.gems, player.roulettePityCounter, player.orreryContractProgress, 0,
                    player.rouletteFreeSpinUsed};
        for (const HeroShardCount& shards : player.heroShards) purse.shards += shards.count;
        for (const OwnedHeroData& hero : player.ownedHeroes) purse.shards += hero.heroId.empty() ? 0 : 10;
        return purse;
    }
    bool operator==(const Purse&) const = default;
    friend std::ostream& operator<<(std::ostream& out, const Purse& p) {
        return out << "gems " << p.gems << ", pity " << p.pity << ", contract " << p.contract << ", shards " << p.shards
                   << ", free spin used " << p.freeSpinUsed;
    }
};

class SummonJourney : public test::GameTest {
protected:
    void Start() {
        Clock::SetVirtual(*DateTime::Parse("2026-12-22T12:00:00Z"));
        const Prefs::OpenResult store = Prefs::Open(DataPath());
        if (!store.ok) throw DriverError(store.error);
        StartGame();
        test::StepFrames();
    }
    // A player back after the first chapter, which a new player's sittings open on until it is cleared; `adjust` then
    // changes the save.
    void Prepare(const std::function<void(PlayerProfile&)>& adjust = {}) {
        Launch([&] {
            Start();
            game.UntilScene("Battle", 30);
            Player().tutorialComplete = true;
            Player().tutorialStep = TutorialState::STEP_COMPLETE;
            for (int stage = 1; stage <= 10; ++stage)
                Player().ApplyVerifiedStageProgress(fmt::format("1-{}", stage), 3);
            if (adjust) adjust(Player());
            SaveProfile();
        });
    }
    // Such a player's sittings open on the main menu.
    void ToTheMenu() {
        game.UntilScene("MainMenu", 30);
        game.Wait(2);
    }
    void IntoTheOrrery() {
        game.Run("tap SUMMON \n wait 2");
        ASSERT_TRUE(RouletteController::IsOpen());
    }
    // Until the first card has its prompt: "tap to continue" alone, "tap for next reward" before more.
    void SpinAndWait(int cards = 1) {
        game.Run(cards == 1 ? "tap @Button_Spin \n until-text \"tap to continue\" 20"
                            : "tap @Button_Spin \n until-text \"tap for next reward\" 20");
    }
    // Saved before anything else is played.
    void SaveProfile() {
        const Task<bool> saved = GameServices::SavePlayer();
        for (int i = 0; i < 200 && !saved.IsCompleted(); ++i) game.Wait(0.1);
        ASSERT_TRUE(saved.IsCompleted() && saved.Result());
    }
    void TapThroughTheCards(int cards) {
        for (int card = 0; card < cards; ++card) game.Run("tap @ResultPopup \n wait 0.3");
    }
    static PlayerProfile& Player() { return *GameServices::Player(); }

    // A launch is a process of its own: what one showed is handed to the next through a file.
    void Remember(const Purse& purse) {
        std::ofstream(DataPath() + "/shown_purse.txt") << purse.gems << ' ' << purse.pity << ' ' << purse.contract
                                                       << ' ' << purse.shards << ' ' << purse.freeSpinUsed;
    }
    Purse Remembered() {
        Purse purse;
        std::ifstream(DataPath() + "/shown_purse.txt") >> purse.gems >> purse.pity >> purse.contract >> purse.shards >>
            purse.freeSpinUsed;
        return purse;
    }
};

TEST_F(SummonJourney, OfflineTheFreeSpinAndATenSurviveAKill) {
    Prepare([](PlayerProfile& player) { player.gems = 1'000; });
    Launch(
        [&] {
            Start();
            ToTheMenu();
            IntoTheOrrery();
            EXPECT_TRUE(Sees("FREE!"));
            SpinAndWait();
            EXPECT_TRUE(Sees("1 / 1"));
            TapThroughTheCards(1);
            EXPECT_TRUE(Player().rouletteFreeSpinUsed);
            EXPECT_EQ(Player().orreryContractProgress, 1);
            game.Wait(1);
            if (game.Sees("Shards banked!")) game.Run("tap \"Shards banked!\" \n wait 0.5");
            game.Run("tap x10 \n wait 0.3");
            SpinAndWait(10);
            EXPECT_TRUE(Sees("1 / 10"));
            EXPECT_EQ(Player().gems, 1'000 - 450);
            Remember(Purse::Of(Player()));
        },
        Ending::Kill);
    Launch([&] {
        Start();
        ToTheMenu();
        EXPECT_EQ(Purse::Of(Player()), Remembered());
        EXPECT_EQ(Player().orreryContractProgress, 11);
        EXPECT_EQ(Player().rouletteFocusProgress, 10);
    });
}

// A player back for a second sitting after the first chapter, who has not spun yet, is pointed from the hub to the
// Summon tab, then to ENTER, into the Orrery.
TEST_F(SummonJourney, TheHubsPointerLeadsANewPlayerToTheFreeSpin) {
    Prepare();
    Launch([&] {
        Start();
        ToTheMenu();
        game.Run("tap PLAY! \n until-scene QV_GameModes_Pro 10 \n until-text \"your first summon is FREE\" 10");
        Shot("hub_summon_pointer");
        game.Run("tap @TutorialFocus \n until-text \"to open Summon!\" 5 \n tap @TutorialFocus \n wait 3");
        ASSERT_TRUE(RouletteController::IsOpen());
        EXPECT_TRUE(Sees("FREE!"));
        SpinAndWait();
        TapThroughTheCards(1);
        EXPECT_TRUE(Player().rouletteFreeSpinUsed);
    });
}

// The pity one pull from its guarantee, a focus change and an essence exchange, on the device, then a kill.
TEST_F(SummonJourney, OfflineThePityAFocusChangeAndAnExchangeSurviveAKill) {
    constexpr int64_t kGems = 3'000;
    constexpr int kEssence = 60;
    Prepare([&](PlayerProfile& player) {
        player.rouletteFreeSpinUsed = true;
        player.roulettePityCounter = 59;
        player.gems = kGems;
        player.orreryEssenceBalance = kEssence;
        player.SetItemCount("OrreryEssence", kEssence);
    });
    Launch(
        [&] {
            Start();
            ToTheMenu();
            IntoTheOrrery();
            EXPECT_TRUE(Sees("59 / 60"));
            const int single = RouletteManager::CostFor(Player(), RouletteManager::Stake::X1);
            SpinAndWait();
            EXPECT_TRUE(Sees("LEGENDARY PITY SHARD DROP"));
            TapThroughTheCards(1);
            EXPECT_EQ(Player().roulettePityCounter, 0);
            EXPECT_EQ(Player().gems, kGems - single);
            if (game.Sees("Shards banked!")) game.Run("tap \"Shards banked!\" \n wait 0.5");

            const std::string before = Player().rouletteFocusHeroId;
            game.Run("tap @NextFocus \n wait 1");
            EXPECT_NE(Player().rouletteFocusHeroId, before);

            game.Run("tap @OrreryEssenceChip \n wait 1 \n tap @Offer_2/Exchange \n wait 1");
            EXPECT_EQ(Player().orreryEssenceBalance, kEssence - 50);
            EXPECT_EQ(Player().GetItemCount("SkillTomeRare"), 1);
            Shot("offline_orrery_exchanged");
            Remember(Purse::Of(Player()));
            std::ofstream(DataPath() + "/focus.txt") << Player().rouletteFocusHeroId;
        },
        Ending::Kill);
    Launch([&] {
        Start();
        ToTheMenu();
        EXPECT_EQ(Purse::Of(Player()), Remembered());
        std::string focus;
        std::ifstream(DataPath() + "/focus.txt") >> focus;
        EXPECT_EQ(Player().rouletteFocusHeroId, focus);
        EXPECT_EQ(Player().orreryEssenceBalance, kEssence - 50);
        EXPECT_EQ(Player().GetItemCount("OrreryEssence"), kEssence - 50);
        EXPECT_EQ(Player().GetItemCount("SkillTomeRare"), 1);
    });
}

}  // namespace
}  // namespace qv
