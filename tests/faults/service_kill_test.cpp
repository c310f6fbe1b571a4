// The service is killed at random moments of an online purchase and an online spin, then the game too; both start
// again. QV_SERVICE_KILLS=20 asks for that many, QV_SEED for other moments.
//
// Whatever the moment, the service's profile ends either as before the tap or as after it, the game shows the same
// once it has settled, and what the game had shown before the kill is never taken back.
#include <gmock/gmock.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <thread>

#include "app/game_services.h"
#include "base/collections.h"
#include "core/profile/player_profile.h"
#include "faults/trial_size.h"
#include "journeys/journey_steps.h"
#include "journeys/online_journey.h"
#include "tutorial/relic_boss_onboarding.h"
#include "tutorial/tutorial_state.h"

namespace qv {
namespace {

constexpr int64_t kGems = 3'000;
constexpr int64_t kGold = 20'000;
// Long enough, in real time, to cover the tap's request, its commit and its answer.
constexpr int kLongestDelayMicroseconds = 150'000;

struct Purse {
    int64_t gems = 0;
    int64_t gold = 0;
    int shards = 0;
    int pity = 0;

    static Purse Of(const PlayerProfile& player) {
        Purse purse{player.gems, player.gold, 0, player.roulettePityCounter};
        for (const HeroShardCount& shards : player.heroShards) purse.shards += shards.count;
        purse.shards += 1000 * Count(player.ownedHeroes);
        return purse;
    }
    bool operator==(const Purse&) const = default;
    friend std::ostream& operator<<(std::ostream& out, const Purse& p) {
        return out << "gems " << p.gems << ", gold " << p.gold << ", shards " << p.shards << ", pity " << p.pity;
    }
};

struct OnlineLeg {
    const char* name;
    const char* before;  // from the menu to the tap
    const char* tap;
};

constexpr OnlineLeg kLegs[] = {
    {"a purchase of gold", "tap SHOP \n until-scene Shop 5 \n wait 1 \n tap Gold \n wait 1", "tap 100 \n wait 3"},
    {"a spin of the Orrery", "tap SUMMON \n wait 2", "tap @Button_Spin \n wait 6"},
};

class ServiceKillTest : public test::OnlineJourney {
protected:
    void SetUp() override {
        MakeAccountOnTheService([](PlayerProfile& player) {
            player.tutorialComplete = true;
            player.tutorialStep = TutorialState::STEP_COMPLETE;
            player.playerLevel = 30;
            player.rouletteFreeSpinUsed = true;
            for (int stage = 1; stage <= 7; ++stage) player.ApplyVerifiedStageProgress(fmt::format("1-{}", stage), 3);
            player.gems = kGems;
            player.gold = kGold;
        });
        PlayOnline();
        Launch([&] {
            ToTheMenu();
            RelicBossOnboarding::MarkIntroDone();
            GameServices::SavePlayer();
            game.Wait(2);
        });
        service.Kill();
        Keep(serviceFolder.Path(), "service");
        Keep(DataPath(), "game");
        _start = Purse::Of(StoredProfile());
    }

    // Past the popups that the menu opens by itself.
    void ToTheMenu() {
        Boot();
        game.UntilScene("MainMenu", 30);
        game.Wait(4);
        test::Steps::CloseTheLoginRewards(game);
        // The welcome pack offers itself on the menu; these legs turn it down.
        if (game.Sees("WELCOME PACK")) game.Run("tap CANCEL \n wait 1");
        game.Wait(1);
    }

    // Played through without a kill: what the tap costs.
    int64_t Rehearse(const OnlineLeg& leg) {
        Restore(serviceFolder.Path(), "service");
        Restore(DataPath(), "game");
        service.Restart();
        PlayOnline();
        Launch([&] {
            ToTheMenu();
            game.Run(leg.before);
            game.Run(leg.tap);
            game.Wait(3);
        });
        service.Kill();
        const Purse after = Purse::Of(StoredProfile());
        EXPECT_LT(after.gems, _start.gems) << leg.name << " paid nothing";
        return _start.gems - after.gems;
    }

    void KillOnce(const OnlineLeg& leg, int64_t price) {
        Restore(serviceFolder.Path(), "service");
        Restore(DataPath(), "game");
        const int delay = static_cast<int>(_chance() % kLongestDelayMicroseconds);
        SCOPED_TRACE(fmt::format("{}, the service killed {} us after the tap", leg.name, delay));
        service.Restart();
        PlayOnline();
        const std::string shownFile = _notes.Path() + "/shown";
        Launch(
            [&] {
                ToTheMenu();
                game.Run(leg.before);
                std::thread killer([&] {
                    std::this_thread::sleep_for(std::chrono::microseconds(delay));
                    service.Kill();
                });
                try {
                    game.Run(leg.tap);
                } catch (const std::exception&) {
                    // With the service gone a screen may not get as far as the script expects.
                }
                killer.join();
                std::ofstream(shownFile) << GameServices::Player()->gems << ' ' << GameServices::Player()->gold;
            },
            Ending::Kill);
        service.Restart();
        PlayOnline();
        Purse settled;
        Launch([&] {
            ToTheMenu();
            game.Wait(20);
            settled = Purse::Of(*GameServices::Player());
            std::ofstream(shownFile + ".after") << settled.gems << ' ' << settled.gold;
        });
        service.Kill();
        const Purse kept = Purse::Of(StoredProfile());
        int64_t shownGems = 0, shownGold = 0, settledGems = 0, settledGold = 0;
        std::ifstream(shownFile) >> shownGems >> shownGold;
        std::ifstream(shownFile + ".after") >> settledGems >> settledGold;
        EXPECT_EQ(settledGems, kept.gems) << "the game shows another purse than the service keeps: " << kept;
        EXPECT_EQ(settledGold, kept.gold) << kept;
        const bool untouched = kept == _start;
        const bool paidOnce = kept.gems == _start.gems - price &&
                              (kept.gold > _start.gold || kept.shards > _start.shards || kept.pity != _start.pity);
        EXPECT_TRUE(untouched || paidOnce) << kept << ", from " << _start << " at " << price << " gems";
        if (shownGems < _start.gems) EXPECT_TRUE(paidOnce) << "the game showed the purchase, which was then lost";
        fmt::print("{}, killed {} us after the tap: {}, {}\n", leg.name, delay,
                   shownGems < _start.gems ? "shown" : "not shown", paidOnce ? "paid once" : "not paid");
    }

private:
    void Keep(const std::string& folder, const std::string& name) {
        std::filesystem::copy(folder, _notes.Path() + "/" + name, std::filesystem::copy_options::recursive);
    }
    void Restore(const std::string& folder, const std::string& name) {
        std::filesystem::remove_all(folder);
        std::filesystem::copy(_notes.Path() + "/" + name, folder, std::filesystem::copy_options::recursive);
    }

    test::TempFolder _notes;
    Purse _start;
    std::mt19937_64 _chance{static_cast<std::uint64_t>(test::TrialSetting("QV_SEED", 1))};
};

TEST_F(ServiceKillTest, NothingShownIsLostAndNothingIsPaidTwice) {
    std::vector<int64_t> prices;
    for (const OnlineLeg& leg : kLegs) prices.push_back(Rehearse(leg));
    const int kills = test::TrialSetting("QV_SERVICE_KILLS", 2);
    for (int kill = 0; kill < kills && !HasFailure(); ++kill) {
        const size_t leg = kill % std::size(kLegs);
        KillOnce(kLegs[leg], prices[leg]);
    }
}

}  // namespace
}  // namespace qv
