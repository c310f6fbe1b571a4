// Frostspire as a veteran meets it: from the main menu's BOSSES by taps, a won stage, a kill, and a sweep, while the
// week's boss rush counts the kills; the event hub shows the rush live, and once it has ended its board pays the rank.
#include <ctime>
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
    bool operator==(const Haul&) const = default;
    friend std::ostream& operator<<(std::ostream& out, const Haul& h) {
        return out << "gold " << h.gold << ", shards " << h.shards << ", rush " << h.rushScore << ", cleared "
                   << h.cleared;
    }
};

class RelicBossJourney : public LaterJourney {
protected:
    void Remember(const Haul& haul) {
        std::ofstream(DataPath() + "/shown_haul.txt")
            << haul.gold << ' ' << haul.shards << ' ' << haul.rushScore << ' ' << haul.cleared;
    }
    Haul Remembered() {
        Haul haul;
        std::ifstream(DataPath() + "/shown_haul.txt") >> haul.gold >> haul.shards >> haul.rushScore >> haul.cleared;
        return haul;
    }
    // Diza's lines, wherever they stand.
    void ReadDiza() {
        for (int line = 0; line < 5 && game.Sees("Diza"); ++line) TapAndWait("Diza");
    }
    void ToFrostspire() {
        game.Run("tap BOSSES \n until-scene Bosses 5 \n wait 1");
        ReadDiza();
        EXPECT_TRUE(Sees("FROSTSPIRE"));
        game.Run("tap ENTER \n until-scene BossStageSelect 5 \n wait 1");
    }
};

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
        for (const char* target : {"@Stage_1", "@SweepButton", "@Tick_2", "@Confirm"}) TapAndWait(target);
        EXPECT_TRUE(Sees("2 BATTLES WON"));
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
        game.Run("tap Ranking \n until-text PWR 10 \n tap \"BOSS EVENT\"");
        game.UntilText("Weekly Boss Rush reward claimed: ", 10);
        Shot("frostspire_week_reward");
        EXPECT_GT(Player().gems, gems);
        std::ofstream(DataPath() + "/paid_gems.txt") << Player().gems;
    });
    FromTheMenu([&] {
        int64_t paid = 0;
        std::ifstream(DataPath() + "/paid_gems.txt") >> paid;
        EXPECT_EQ(Player().gems, paid);
        game.Run("tap Ranking \n until-text PWR 10 \n tap \"BOSS EVENT\" \n wait 3");
        EXPECT_FALSE(game.Sees("Weekly Boss Rush reward claimed: "));
        EXPECT_EQ(Player().gems, paid);
    });
}

// The same player online: the service approves the fight, settles it and counts its points, and a kill after the
// victory neither loses the clear nor counts it twice; a sweep is settled by the service too, through a kill.
class OnlineRelicBossJourney : public RelicBossJourney {
protected:
    void PlayOnline() { std::ofstream(DataPath() + "/server_address", std::ios::trunc) << service.Url() << '\n'; }
    std::string PlayerId() const {
        std::string id;
        std::ifstream(DataPath() + "/player-id") >> id;
        return id;
    }
    // A new account on the service, made a veteran with a strong squad who has met the other modes.
    void PrepareOnTheService() {
        PlayOnline();
        Launch([&] {
            Boot();
            game.UntilScene("Battle");
            std::ofstream(DataPath() + "/player-id") << GameServices::SignedInPlayerId();
            RelicBossOnboarding::MarkIntroDone();
            DungeonOnboarding::MarkIntroDone();
            ArenaOnboarding::MarkIntroDone();
        });
        service.Kill();
        ChangeStoredProfile([](PlayerProfile& player) {
            player.tutorialComplete = true;
            player.tutorialStep = TutorialState::STEP_COMPLETE;
            player.playerLevel = 100;
            player.rouletteFreeSpinUsed = true;
            player.shopTutorialChestClaimed = true;
            // A veteran has long settled the one-time offers, which would otherwise present themselves on the menu.
            player.welcomeOfferPurchased = player.ruvavirAscensionOfferPurchased = true;
            for (int i = 0; i < 30; ++i)
                player.ApplyVerifiedStageProgress(fmt::format("{}-{}", i / 10 + 1, i % 10 + 1), 3);
            Recruit(player, {"Warrior_01", "Support_01"});
        });
        service.Restart();
    }
    PlayerProfile StoredProfile() {
        auto store = service::OpenStore({serviceFolder.Path(), ""});
        const auto record = store->BeginRead()->LoadProfile(PlayerId());
        return record ? FromJsonText<PlayerProfile>(record->recordJson).value_or(PlayerProfile{}) : PlayerProfile{};
    }
    std::string StoredBattle() {
        auto store = service::OpenStore({serviceFolder.Path(), ""});
        return store->BeginRead()->FindRow("battle_tickets", PlayerId()).value_or("(none)");
    }
    void ChangeStoredProfile(const std::function<void(PlayerProfile&)>& change) {
        auto store = service::OpenStore({serviceFolder.Path(), ""});
        auto transaction = store->BeginForPlayer(PlayerId());
        PlayerProfile player = FromJsonText<PlayerProfile>(transaction->LoadProfile(PlayerId())->recordJson).value();
        change(player);
        ++player.progressionRevision;
        transaction->SaveProfile(PlayerId(), {player.progressionRevision, ToJsonText(player)});
        transaction->Commit();
    }
    void ToTheMenu() {
        Boot();
        game.UntilScene("MainMenu");
        game.Wait(2);
    }

    TempFolder serviceFolder;
    test::ServiceProcess service{{serviceFolder.Path()}};
};

TEST_F(OnlineRelicBossJourney, TheServiceSettlesFrostspireAndCountsItForTheRushOnceThroughAKill) {
    PrepareOnTheService();
    PlayOnline();
    Launch(
        [&] {
            ToTheMenu();
            ToFrostspire();
            TapAndWait("@Stage_1");
            Win();
            game.Wait(3);
            Remember(Haul::Of(Player()));
        },
        Ending::Kill);
    service.Kill();
    const PlayerProfile settled = StoredProfile();
    EXPECT_TRUE(settled.IsStageCleared("Boss_IceGolem_1"));
    // Counted by the service on its own clock, while its boss rush runs: 2 x stage 1 x 100.
    const DateTime serviceNow = DateTime::FromUnixSeconds(std::time(nullptr));
    EXPECT_EQ(settled.weeklyBossEventScore, WeeklyBossEventSchedule::Current(serviceNow).isActive ? 200 : 0);
    service.Restart();
    PlayOnline();
    Launch([&] {
        ToTheMenu();
        game.Wait(3);
        const Haul shown = Remembered();
        EXPECT_EQ(Haul::Of(Player()).cleared, shown.cleared);
        EXPECT_EQ(Player().gold, shown.gold);
        EXPECT_EQ(Player().GetItemCount("RelicShardUncommon"), shown.shards);
        ToFrostspire();
        EXPECT_TRUE(Sees("FROSTSPIRE"));
    });
    service.Kill();
    const PlayerProfile kept = StoredProfile();
    EXPECT_EQ(kept.weeklyBossEventScore, settled.weeklyBossEventScore);
    EXPECT_EQ(kept.gold, settled.gold);
    EXPECT_EQ(kept.GetItemCount("RelicShardUncommon"), settled.GetItemCount("RelicShardUncommon"));

    // A sweep of two, settled by the service, and a kill right after it: what it showed is what the service kept.
    service.Restart();
    PlayOnline();
    Launch(
        [&] {
            ToTheMenu();
            ToFrostspire();
            for (const char* target : {"@Stage_1", "@SweepButton", "@Tick_2", "@Confirm"}) TapAndWait(target);
            game.UntilText("2 BATTLES WON", 10);
            Shot("online_frostspire_sweep");
            game.Wait(2);
            Remember(Haul::Of(Player()));
        },
        Ending::Kill);
    service.Kill();
    const PlayerProfile swept = StoredProfile();
    const Haul shown = Remembered();
    EXPECT_GT(swept.gold, kept.gold);
    EXPECT_EQ(swept.gold, shown.gold);
    EXPECT_EQ(swept.GetItemCount("RelicShardUncommon"), shown.shards);
    const bool rushRuns = WeeklyBossEventSchedule::Current(DateTime::FromUnixSeconds(std::time(nullptr))).isActive;
    EXPECT_EQ(swept.weeklyBossEventScore, kept.weeklyBossEventScore + (rushRuns ? 2 * 200 : 0));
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
        RelicBossOnboarding::MarkIntroDone();
        DungeonOnboarding::MarkIntroDone();
        ArenaOnboarding::MarkIntroDone();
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
