// Frostspire as a veteran meets it: from the main menu's BOSSES by taps, a won stage, a kill, and a sweep, while the
// week's boss rush counts the kills; the event hub shows the rush live, and once it has ended its board pays the rank.
#include <fstream>

#include "app/game_services.h"
#include "base/record.h"
#include "core/definitions/hero_data.h"
#include "core/profile/starter_gear_granter.h"
#include "events/weekly_boss_event_schedule.h"
#include "service/store/store.h"
#include "support/service_process.h"
#include "support/temp_folder.h"
#include "tutorial/relic_boss_onboarding.h"
#include "tutorial/tutorial_state.h"

#include "base/clock.h"
#include "core/profile/player_profile.h"
#include "events/weekly_boss_event_manager.h"
#include "journeys/journey_steps.h"
#include "journeys/later_journey.h"
#include "journeys/online_journey.h"
#include "tutorial/arena_onboarding.h"
#include "tutorial/dungeon_onboarding.h"

namespace qv {
namespace {

// What a boss victory pays and the rush counts: compared before and after a kill.
struct Haul {
    int64_t gold = 0;
    int shards = 0;
    int rushScore = 0;
    int cleared = 0;

    static Haul Of(const PlayerProfile& player) {
        int cleared = 0;
        for (const std::string& stage : player.clearedStages) cleared += stage.starts_with("Boss_IceGolem_") ? 1 : 0;
        return {player.gold, player.GetItemCount("RelicShardUncommon"), player.weeklyBossEventScore, cleared};
    }
    // What the device itself keeps of it: online, the rush's points are the service's, counted on its board.
    Haul Spoils() const { return {gold, shards, 0, cleared}; }
    bool operator==(const Haul&) const = default;
    friend std::ostream& operator<<(std::ostream& out, const Haul& h) {
        return out << "gold " << h.gold << ", shards " << h.shards << ", rush " << h.rushScore << ", cleared "
                   << h.cleared;
    }
};

// Frostspire's ways, offline and online alike.
template <class Base>
class FrostspireRoad : public LaterRoad<Base> {
protected:
    using LaterRoad<Base>::LaterRoad;

    void Remember(const Haul& haul) {
        std::ofstream(this->DataPath() + "/shown_haul.txt")
            << haul.gold << ' ' << haul.shards << ' ' << haul.rushScore << ' ' << haul.cleared;
    }
    Haul Remembered() {
        Haul haul;
        std::ifstream(this->DataPath() + "/shown_haul.txt") >> haul.gold >> haul.shards >> haul.rushScore >>
            haul.cleared;
        return haul;
    }
    // Diza's lines, wherever they stand.
    void ReadDiza() {
        for (int line = 0; line < 5 && this->game.Sees("Diza"); ++line) this->TapAndWait("Diza");
    }
    void ToFrostspire() {
        this->game.Run("tap BOSSES \n until-scene Bosses 5 \n wait 1");
        ReadDiza();
        EXPECT_TRUE(this->Sees("FROSTSPIRE"));
        this->game.Run("tap ENTER \n until-scene BossStageSelect 5 \n wait 1");
    }
    void SweepTheFirstStageTwice() {
        for (const char* target : {"@Stage_1", "@SweepButton", "@Tick_2", "@Confirm"}) this->TapAndWait(target);
        this->game.UntilText("2 BATTLES WON", 10);
    }
    void ToTheBossEventTab() { this->game.Run("tap Ranking \n until-text PWR 10 \n tap \"BOSS EVENT\""); }
    // Writes what the sitting showed of the purse, for the checks after its kill.
    void RememberGems(int64_t gems) { std::ofstream(this->DataPath() + "/paid_gems.txt") << gems; }
    int64_t RememberedGems() {
        int64_t gems = 0;
        std::ifstream(this->DataPath() + "/paid_gems.txt") >> gems;
        return gems;
    }
};

class RelicBossJourney : public FrostspireRoad<test::GameTest> {};

TEST_F(RelicBossJourney, FrostspireIsFoughtThroughAKillAndSweptWhileTheBossRushCounts) {
    // A veteran who has had the free summon and met the other modes, so that Diza points at none of them.
    Prepare(30, [](PlayerProfile& player) {
        player.rouletteFreeSpinUsed = true;
        player.shopTutorialChestClaimed = true;
        DungeonOnboarding::MarkIntroDone();
        ArenaOnboarding::MarkIntroDone();
    });
    Clock::Advance(TimeSpan::FromDays(2));  // Monday noon: the rush runs
    FromTheMenu([&] {
        ToFrostspire();
        TapAndWait("@Stage_1");
        EXPECT_TRUE(Sees("FROSTSPIRE"));
        Win();
        Shot("frostspire_victory");
        // An uncommon boss's first stage: 2 x 1 x 100 points.
        EXPECT_EQ(Player().weeklyBossEventScore, 200);
        EXPECT_EQ(Player().weeklyBossEventId, WeeklyBossEventManager::CurrentWindow().eventId);
        Remember(Haul::Of(Player()));
    });
    FromTheMenu([&] {
        const Haul shown = Remembered();
        EXPECT_EQ(Haul::Of(Player()), shown);
        EXPECT_EQ(shown.cleared, 1);
        ToFrostspire();
        Shot("frostspire_stages_after");
        SweepTheFirstStageTwice();
        EXPECT_EQ(Player().weeklyBossEventScore, shown.rushScore + 2 * 200);
        Remember(Haul::Of(Player()));
    });
    FromTheMenu([&] {
        EXPECT_EQ(Haul::Of(Player()), Remembered());
        game.Run("tap @Hub_Tournaments \n wait 1");
        Shot("frostspire_week_hub");
        EXPECT_TRUE(Sees("BOSS RUSH"));
        EXPECT_TRUE(Sees("LIVE NOW"));
        game.Run("tap @BossRushRow \n wait 1");
        EXPECT_TRUE(Sees("WEEKLY BOSS RUSH"));
        EXPECT_TRUE(Sees("Live now - ends in"));
    });
    // Wednesday noon: the rush has ended, and its board pays the week's rank once, through a kill.
    Clock::Advance(TimeSpan::FromDays(2));
    FromTheMenu([&] {
        const int64_t gems = Player().gems;
        ToTheBossEventTab();
        game.UntilText("Weekly Boss Rush reward claimed: ", 10);
        Shot("frostspire_week_reward");
        EXPECT_GT(Player().gems, gems);
        RememberGems(Player().gems);
    });
    FromTheMenu([&] {
        const int64_t paid = RememberedGems();
        EXPECT_EQ(Player().gems, paid);
        ToTheBossEventTab();
        game.Wait(3);
        EXPECT_FALSE(game.Sees("Weekly Boss Rush reward claimed: "));
        EXPECT_EQ(Player().gems, paid);
    });
}

// The same week online, on the game's time: the service approves each fight, settles it and counts its points for
// the rush, a kill after a victory or a sweep neither loses what it showed nor counts it twice, and once the rush has
// ended the board pays the week's rank once, through a kill.
class OnlineRelicBossJourney : public FrostspireRoad<test::OnlineJourney> {
protected:
    OnlineRelicBossJourney() : FrostspireRoad(KeepingGameTime{}) {}

    // A new account on the service, made a veteran who has met the other modes.
    void PrepareOnTheService() {
        MakeAccountOnTheService([](PlayerProfile& player) {
            MakeVeteran(player, 30);
            player.shopTutorialChestClaimed = true;
            // A veteran has long settled the one-time offers, which would otherwise present themselves on the menu.
            player.welcomeOfferPurchased = player.ruvavirAscensionOfferPurchased = true;
        });
        PlayOnline();
        Launch([&] {
            Boot();
            test::Steps::MeetTheModesLessons();
        });
    }
    // The rush's points on the service's board, with the service stopped.
    int64_t RushBoardScore(const std::string& eventId) {
        auto store = service::OpenStore({serviceFolder.Path(), ""});
        const auto entry = store->BeginRead()->FindScore(eventId, PlayerId());
        return entry ? entry->value : 0;
    }
    // A sitting online, after which the service stops for the store's checks.
    void Online(const std::function<void()>& play) {
        service.Restart();
        PlayOnline();
        FromTheMenu(play);
        service.Kill();
    }
};

TEST_F(OnlineRelicBossJourney, TheServiceCountsFrostspireForTheRushAndPaysTheWeeksRankOnceThroughKills) {
    PrepareOnTheService();
    service.Kill();
    Clock::Advance(TimeSpan::FromDays(2));  // Monday noon: the rush runs
    const std::string rush = WeeklyBossEventSchedule::Current(Clock::UtcNow()).eventId;
    Online([&] {
        ToFrostspire();
        TapAndWait("@Stage_1");
        Win();
        game.Wait(3);
        Remember(Haul::Of(Player()));
    });
    const PlayerProfile settled = StoredProfile();
    EXPECT_TRUE(settled.IsStageCleared("Boss_IceGolem_1"));
    // An uncommon boss's first stage: 2 x 1 x 100 points, counted by the service on the game's time.
    EXPECT_EQ(settled.weeklyBossEventId, rush);
    EXPECT_EQ(settled.weeklyBossEventScore, 200);
    EXPECT_EQ(RushBoardScore(rush), 200);
    EXPECT_EQ(settled.gold, Remembered().gold);

    Online([&] {
        const Haul shown = Remembered();
        EXPECT_EQ(Haul::Of(Player()).Spoils(), shown.Spoils());
        EXPECT_EQ(shown.cleared, 1);
        ToFrostspire();
        SweepTheFirstStageTwice();
        Shot("online_frostspire_sweep");
        game.Wait(2);
        Remember(Haul::Of(Player()));
    });
    const PlayerProfile swept = StoredProfile();
    const Haul shown = Remembered();
    EXPECT_GT(swept.gold, settled.gold);
    EXPECT_EQ(swept.gold, shown.gold);
    EXPECT_EQ(swept.GetItemCount("RelicShardUncommon"), shown.shards);
    EXPECT_EQ(swept.weeklyBossEventScore, 200 + 2 * 200);
    EXPECT_EQ(RushBoardScore(rush), 600);

    // Wednesday noon: the rush has ended on the service's clock as on the device's.
    Clock::Advance(TimeSpan::FromDays(2));
    const int64_t gems = swept.gems;
    Online([&] {
        EXPECT_EQ(Haul::Of(Player()).Spoils(), shown.Spoils());
        EXPECT_EQ(Player().weeklyBossEventScore, 600);
        ToTheBossEventTab();
        game.UntilText("Weekly Boss Rush reward claimed: ", 10);
        Shot("online_frostspire_week_reward");
        EXPECT_TRUE(Sees("BOSS RUSH | FINAL | NEXT STARTS IN"));
        EXPECT_TRUE(Sees("| 600 PTS | RANK #1"));
        EXPECT_GT(Player().gems, gems);
        RememberGems(Player().gems);
    });
    const PlayerProfile paid = StoredProfile();
    EXPECT_EQ(paid.gems, RememberedGems());
    EXPECT_GT(paid.gems, gems);
    EXPECT_EQ(paid.weeklyBossEventLastClaimedId, rush);
    Online([&] {
        EXPECT_EQ(Player().gems, paid.gems);
        ToTheBossEventTab();
        game.Wait(3);
        Shot("online_frostspire_week_rank");
        EXPECT_TRUE(Sees("BOSS RUSH | FINAL | NEXT STARTS IN"));
        EXPECT_TRUE(Sees("| 600 PTS | RANK #1"));
        EXPECT_FALSE(game.Sees("Weekly Boss Rush reward claimed: "));
        EXPECT_EQ(Player().gems, paid.gems);
    });
    EXPECT_EQ(StoredProfile().gems, paid.gems);
}

// The relic hunt's rank reward online, from the main menu's Ranking: the hunt of Wednesday and Thursday has ended on
// the service's clock, and its tab claims the reward once, through a kill.
class OnlineRelicHuntReward : public test::OnlineJourney {
protected:
    OnlineRelicHuntReward() : OnlineJourney(KeepingGameTime{}) {}

    static constexpr const char* kHunt = "relichunt_20261223";
    static constexpr int kScore = 40;

    void PrepareOnTheService() {
        MakeAccountOnTheService([](PlayerProfile& player) {
            player.tutorialComplete = true;
            player.tutorialStep = TutorialState::STEP_COMPLETE;
            player.playerLevel = 30;
            player.rouletteFreeSpinUsed = player.shopTutorialChestClaimed = true;
            player.welcomeOfferPurchased = player.ruvavirAscensionOfferPurchased = true;
            for (int i = 0; i < 20; ++i)
                player.ApplyVerifiedStageProgress(fmt::format("{}-{}", i / 10 + 1, i % 10 + 1), 3);
            player.weeklyRelicEventId = kHunt;
            player.weeklyRelicEventScore = kScore;
        });
        service.Kill();
        auto store = service::OpenStore({serviceFolder.Path(), ""});
        auto transaction = store->BeginForPlayer(PlayerId());
        transaction->SaveScore(kHunt, {PlayerId(), kScore, 0, "{}"});
        transaction->Commit();
        service.Restart();
        PlayOnline();
    }
    void ToTheRelicHuntTab() {
        Boot();
        test::Steps::MeetTheModesLessons();
        game.UntilScene("MainMenu");
        game.Wait(2);
        game.Run("tap Ranking \n until-text PWR 10 \n tap \"RELIC HUNT\"");
    }
};

TEST_F(OnlineRelicHuntReward, TheRankingsRelicHuntTabClaimsTheEndedHuntsRewardOnceThroughAKill) {
    PrepareOnTheService();
    service.Kill();
    const int64_t gems = StoredProfile().gems;
    service.Restart();
    PlayOnline();
    Launch(
        [&] {
            ToTheRelicHuntTab();
            game.UntilText("Relic Hunt reward claimed: ", 10);
            Shot("online_relic_hunt_reward");
            EXPECT_TRUE(Sees("RELIC HUNT"));
            EXPECT_GT(Player().gems, gems);
        },
        Ending::Kill);
    service.Kill();
    const PlayerProfile paid = StoredProfile();
    EXPECT_GT(paid.gems, gems);
    EXPECT_EQ(paid.weeklyRelicEventLastClaimedId, kHunt);
    service.Restart();
    PlayOnline();
    Launch([&] {
        ToTheRelicHuntTab();
        game.UntilText("RELIC HUNT - ", 10);
        game.Wait(2);
        EXPECT_FALSE(game.Sees("Relic Hunt reward claimed: "));
        EXPECT_EQ(Player().gems, paid.gems);
    });
    service.Kill();
    EXPECT_EQ(StoredProfile().gems, paid.gems);
}

}  // namespace
}  // namespace qv
