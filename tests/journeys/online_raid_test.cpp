// Online, a guild raid is the service's: three players of one guild each attack its one boss from the main menu, the
// pool falls by what the service credited each, one of the attacks is cut off by a kill and settled at the next start,
// a forged figure is refused, and every contributor claims the rewards once.
#include <filesystem>
#include <fstream>

#include "app/game_services.h"
#include "backend/server/play_fab_backend.h"
#include "base/clock.h"
#include "base/record.h"
#include "core/definitions/hero_data.h"
#include "core/profile/player_profile.h"
#include "economy/optimistic_upgrade_coordinator.h"
#include "guild/rules/chat_rules.h"
#include "journeys/journey_steps.h"
#include "journeys/online_journey.h"
#include "platform/prefs.h"
#include "raid/rules/raid_attempt_rules.h"
#include "raid/rules/raid_lobby_info.h"
#include "raid/server/trusted_play_fab_raid_backend.h"
#include "service/functions/run_function.h"
#include "service/social/raids.h"
#include "service/store/store.h"
#include "support/service_http.h"
#include "tutorial/tutorial_state.h"

namespace qv {
namespace {

namespace fs = std::filesystem;

const std::vector<std::string> kSquad{"Diza", "Dedadev", "Cassian"};

class OnlineRaid : public test::OnlineJourney {
protected:
    OnlineRaid() : OnlineJourney(KeepingGameTime{}) {}

    // Each player's device is a data folder of its own, kept aside while another plays.
    void AsPlayer(int player) {
        for (const auto& entry : fs::directory_iterator(DataPath())) fs::remove_all(entry.path());
        const fs::path kept = Kept(player);
        if (fs::exists(kept)) fs::copy(kept, DataPath(), fs::copy_options::recursive);
        current = player;
    }
    void KeepDevice() {
        fs::remove_all(Kept(current));
        fs::copy(DataPath(), Kept(current), fs::copy_options::recursive);
    }
    fs::path Kept(int player) const { return fs::path(devices.Path()) / std::to_string(player); }

    // A veteran with six heroes at their best, and the gems that found a guild.
    void MakeVeteran(int player, const std::function<void(PlayerProfile&)>& also = {}) {
        AsPlayer(player);
        MakeAccountOnTheService([&](PlayerProfile& p) {
            test::Steps::PastTheTutorial(p, 100, 20);
            p.gems = 500;
            p.rouletteFreeSpinUsed = true;
            for (const char* heroId : {"Warrior_01", "Support_01", "Aeryn", "Garrik", "Kragg"}) {
                if (!p.FindOwnedHero(heroId)) p.ownedHeroes.push_back(OwnedHeroData::CreateNew(heroId));
            }
            for (OwnedHeroData& hero : p.ownedHeroes) {
                hero.level = HeroData::kMaxLevel;
                hero.stars = HeroData::MAX_STARS;
            }
            if (also) also(p);
        });
        ids[player] = PlayerId();
        KeepDevice();
    }

    Json Run(const std::string& who, std::string_view function, Json parameter, DateTime now = Clock::UtcNow()) {
        auto store = service::OpenStore({serviceFolder.Path(), ""});
        const Json request = Json::Object({{"FunctionName", function}, {"FunctionParameter", std::move(parameter)}});
        return service::RunFunction(*store, who, request, now)["FunctionResult"];
    }
    // The first player founds the guild, the others join it, and its leader summoned the boss a day ago.
    void FoundTheGuildAndSummonTheBoss() {
        service.Kill();
        Run(ids[0], "AcceptUgcTerms", Json::Object({{"version", ChatRules::kTermsVersion}}));
        const Json made = Run(ids[0], "GuildCreate", Json::Object({{"requestId", "found"}, {"name", "Emberwatch"}}));
        guildId = made["guild"]["id"].AsString();
        ASSERT_FALSE(guildId.empty()) << made.Dump();
        for (int i : {1, 2}) ASSERT_TRUE(Run(ids[i], "GuildJoin", Json::Object({{"guildId", guildId}}))["ok"].AsBool());
        const Json started = Run(ids[0], "RaidStart", Json::Object({{"raidBossId", ""}, {"difficultyTier", 0}}),
                                 Clock::UtcNow().AddHours(-25));
        ASSERT_TRUE(started["ok"].AsBool()) << started.Dump();
        service.Restart();
    }
    service::GuildRaidRow Raid() {
        auto store = service::OpenStore({serviceFolder.Path(), ""});
        auto tx = store->Begin();
        return service::LoadGuildRaidForUpdate(*tx, guildId);
    }
    int64_t Credited(int player) {
        for (const auto& c : Raid().contributions)
            if (c.playerId == ids[player]) return c.totalDamage;
        return 0;
    }
    // The pool falls to what the last member can take, so that the three fell the boss.
    void LeaveTheBossItsLastBlows(int64_t hitPoints) {
        service.Kill();
        auto store = service::OpenStore({serviceFolder.Path(), ""});
        auto tx = store->Begin();
        service::GuildRaidRow row = service::LoadGuildRaidForUpdate(*tx, guildId);
        row.raid->maxPoolHP = row.totalDamage + hitPoints;
        service::SaveGuildRaid(*tx, guildId, row);
        tx->Commit();
        service.Restart();
    }

    void ToTheMenu() {
        Boot();
        test::Steps::ArriveOnTheMenu(game);
        DeclineTheWelcomePack();
    }
    // It offers itself once the menu is free, which may be only after the chat was closed.
    void DeclineTheWelcomePack() { test::Steps::DeclineTheWelcomePack(game); }
    void ToTheRaid() {
        ToTheMenu();
        game.Run("tap PLAY! \n until-scene QV_GameModes_Pro 5 \n wait 1");
        TapAndWait("@ModeTab_Raid");
        game.Run("tap @EnterButton \n until-scene GuildRaid 10 \n wait 3");
    }
    void Attack() {
        game.Run("tap ATTACK \n until-scene HeroSelect 10 \n wait 1");
        test::Steps::StartWithTheSquad(game, kSquad);
    }
    // A whole sitting of one player, from the menu.
    void Sitting(int player, const std::function<void()>& play, Ending ending = Ending::Quit) {
        AsPlayer(player);
        PlayOnline();
        Launch(
            [&] {
                ToTheRaid();
                play();
            },
            ending);
        KeepDevice();
    }

    TempFolder devices;
    std::string ids[3];
    std::string guildId;
    int current = 0;
};

// Many players on one service: each member in turn reads what the others said in the guild's chat and adds a line,
// then finds the shared boss worn down by the others' blows and strikes it too.
TEST_F(OnlineRaid, ThreeMembersReadEachOthersLinesAndSeeEachOthersBlowsOnTheBoss) {
    for (int player : {0, 1, 2}) MakeVeteran(player);
    FoundTheGuildAndSummonTheBoss();
    const auto line = [](int player) { return fmt::format("Member {} strikes at dawn", player + 1); };
    for (int player : {0, 1, 2}) {
        SCOPED_TRACE(player);
        const service::GuildRaidRow before = Raid();
        AsPlayer(player);
        PlayOnline();
        Launch([&] {
            ToTheMenu();
            TapAndWait("Community");
            TapAndWait("@Tab_Guild");
            game.Wait(2);
            for (int earlier = 0; earlier < player; ++earlier) EXPECT_TRUE(Sees(line(earlier)));
            game.Tap("@InputField_02");
            game.Type(line(player));
            game.Tap("SEND");
            game.Wait(0.5);
            if (game.Sees("ACCEPT")) TapAndWait("ACCEPT");  // the community rules, once
            game.Wait(1);
            EXPECT_TRUE(Sees(line(player)));
            game.Run("back \n wait 1");
            DeclineTheWelcomePack();
            game.Run("tap PLAY! \n until-scene QV_GameModes_Pro 5 \n wait 1");
            TapAndWait("@ModeTab_Raid");
            game.Run("tap @EnterButton \n until-scene GuildRaid 10 \n wait 3");
            const int64_t pool = before.raid->maxPoolHP;
            EXPECT_TRUE(Sees(RaidLobbyInfo::HpBarText(pool - before.totalDamage, pool)));
            Attack();
            game.Run("until-scene GuildRaid 400 \n wait 3 \n tap CONTINUE \n wait 1");
        });
        KeepDevice();
        EXPECT_GT(Credited(player), 0);
        EXPECT_GT(Raid().totalDamage, before.totalDamage);
    }
    EXPECT_EQ(Raid().totalDamage, Credited(0) + Credited(1) + Credited(2));
}

// The party fights as the game shows it: a star, levels, a skill's and the leader ability's level bought for Diza on
// the way to the raid are still queued when the attempt is asked for, and its begin waits for them, so that the
// service's run deals what the game dealt.
TEST_F(OnlineRaid, UpgradesStillQueuedAsAnAttemptBeginsAreFoughtWithAndItsDamageCredited) {
    MakeVeteran(0, [](PlayerProfile& p) {
        p.gold = 10'000'000;
        OwnedHeroData& diza = *p.FindOwnedHero("Archer_01");
        diza.level = 90;
        diza.stars = 3;
        p.AddShards("Diza", 100);
        p.AddItem("SkillTomeRare", 20);
    });
    for (int player : {1, 2}) MakeVeteran(player);
    FoundTheGuildAndSummonTheBoss();
    AsPlayer(0);
    PlayOnline();
    Launch([&] {
        ToTheMenu();
        game.Run("tap HEROES \n until-scene HeroCollection 5 \n wait 1");
        TapAndWait("Diza", 0.5);
        TapAndWait("STAR UP", 0.3);
        // Each sent four seconds after the one before: the last are still queued as the attempt is asked for.
        for (int level = 0; level < 8; ++level) TapAndWait("@LevelUpButton", 0.3);
        TapAndWait("@LevelUpMaxButton", 0.3);
        TapAndWait("@SKILLSTab", 0.5);
        TapAndWait("@SkillSlot_0", 0.5);
        TapAndWait("+1 LEVEL", 0.3);
        TapAndWait("CLOSE", 0.3);
        TapAndWait("@LeaderAbilitySlot", 0.5);
        TapAndWait("+1 LEVEL", 0.3);
        TapAndWait("CLOSE", 0.3);
        EXPECT_TRUE(OptimisticUpgradeCoordinator::HasPending());
        game.Run("tap @Button_Home \n until-scene MainMenu 5 \n wait 1");
        game.Run("tap PLAY! \n until-scene QV_GameModes_Pro 5 \n wait 0.5");
        TapAndWait("@ModeTab_Raid", 0.5);
        game.Run("tap @EnterButton \n until-scene GuildRaid 10 \n wait 1");
        game.Run("tap ATTACK \n until-scene HeroSelect 10 \n wait 1");
        test::ChooseSquad(game, kSquad);
        // The begin waits for the queue's spaced sends.
        game.Run("tap @BattleButton \n wait 2");
        Shot("online_raid_start_waits_for_upgrades");
        game.Run("until-text \"YOUR TURN\" 90 \n tap 1x \n tap @BattleControls/Auto");
        game.Run("until-scene GuildRaid 400 \n wait 3");
        Shot("online_raid_upgraded_party_result");
        EXPECT_FALSE(Sees("ATTEMPT REFUSED"));
        EXPECT_FALSE(OptimisticUpgradeCoordinator::HasPending());
    });
    EXPECT_GT(Credited(0), 0) << "the attempt was refused";
    service.Kill();
    const PlayerProfile kept = StoredProfile();
    const OwnedHeroData& diza = *kept.FindOwnedHero("Archer_01");
    EXPECT_EQ(std::tuple(diza.level, diza.stars), std::tuple(100, 4));
    EXPECT_EQ(kept.GetSkillLevel("Archer_01", 0), 2);
    EXPECT_EQ(kept.GetLeaderAbilityLevel("Archer_01"), 2);
}

TEST_F(OnlineRaid, ThreeMembersFellTheSharedBossAndEachClaimsOnce) {
    for (int player : {0, 1, 2}) MakeVeteran(player);
    FoundTheGuildAndSummonTheBoss();

    // The leader attacks, and the pool falls by what the service credited.
    Sitting(0, [&] {
        EXPECT_TRUE(Sees("RAID ACTIVE"));
        Shot("online_raid_lobby");
        Attack();
        game.Run("until-scene GuildRaid 400 \n wait 3");
        Shot("online_raid_attempt_result");
        EXPECT_TRUE(Sees("ATTEMPT COMPLETE") || Sees("DUZEZO IS SLAIN!"));
        game.Run("tap CONTINUE \n wait 1");
    });
    const int64_t first = Credited(0);
    EXPECT_GT(first, 0);
    EXPECT_EQ(Raid().totalDamage, first);

    // The second member's attack ends while the service is down; the game is killed with its damage journaled.
    const std::string journal = std::string(TrustedPlayFabRaidBackend::PendingAttemptPrefsPrefix) +
                                TrustedPlayFabRaidBackend::OwnerHash(ids[1]);
    const std::string stagedFile = DataPath() + "/staged-damage";
    Sitting(
        1,
        [&] {
            Attack();
            service.Kill();
            game.Run("until-text \"ATTEMPT COMPLETE\" 400 \n wait 1");
            Shot("online_raid_saving");
            const auto staged =
                FromJsonText<TrustedPlayFabRaidBackend::PendingAttemptSubmission>(Prefs::GetString(journal));
            ASSERT_TRUE(staged);
            EXPECT_GT(staged->damageDealt, 0);
            std::ofstream(stagedFile) << staged->damageDealt;
        },
        Ending::Kill);
    int64_t staged = 0;
    std::ifstream(Kept(1) / "staged-damage") >> staged;
    service.Restart();
    EXPECT_EQ(Credited(1), 0);
    // The next start sends it, once, and the lobby tells the player what it was worth.
    Sitting(1, [&] {
        EXPECT_FALSE(Prefs::HasKey(journal));
        game.Wait(1);
        Shot("online_raid_recovered");
        EXPECT_TRUE(Sees("ATTEMPT COMPLETE") || Sees("DUZEZO IS SLAIN!"));
    });
    const int64_t second = Credited(1);
    EXPECT_GT(second, 0);
    EXPECT_LE(second, staged);
    EXPECT_EQ(Raid().totalDamage, first + second);

    // A figure that no fight of the ticket could reach is refused, and costs the pool nothing.
    {
        std::string customId;
        Sitting(2, [&] {
            EXPECT_TRUE(Sees("RAID ACTIVE"));
            std::ofstream(DataPath() + "/custom-id") << Prefs::GetString(PlayFabBackend::CUSTOM_ID_KEY);
        });
        std::ifstream(Kept(2) / "custom-id") >> customId;
        test::ServiceHttp wire(service.Port());
        const auto signedIn = wire.SignInGuest(customId);
        ASSERT_EQ(signedIn.playerId, ids[2]);
        const auto begun =
            wire.Call("RaidBeginAttempt",
                      Json::Object({{"heroIds", Json::Array({"Aeryn", "Garrik", "Kragg"})}, {"difficultyTier", 0}}),
                      signedIn.ticket);
        const Json ticket = begun.body["FunctionResult"];
        ASSERT_TRUE(ticket["ok"].AsBool()) << begun.text;
        const auto forged = wire.Call("RaidSubmitAttempt",
                                      Json::Object({{"ticket", ticket["ticket"]},
                                                    {"damageDealt", ticket["startRemainingHP"].AsInt64() + 1},
                                                    {"heroIdsUsed", Json::Array()}}),
                                      signedIn.ticket);
        EXPECT_EQ(forged.body["FunctionResult"]["error"].AsString(), "InvalidTicket");
    }
    EXPECT_EQ(Raid().totalDamage, first + second);

    // The third member lands the last blows.
    LeaveTheBossItsLastBlows(20'000);
    Sitting(2, [&] {
        Attack();
        game.Run("until-scene GuildRaid 400 \n wait 3");
        Shot("online_raid_slain");
        EXPECT_TRUE(Sees("DUZEZO IS SLAIN!"));
        game.Run("tap CONTINUE \n wait 1");
    });
    EXPECT_EQ(Credited(2), 20'000);
    EXPECT_GE(Raid().totalDamage, Raid().raid->maxPoolHP);

    // Each contributor claims what the damage earned, once, whatever kills the game afterwards.
    for (int player : {0, 1, 2}) {
        const std::string purse = DataPath() + "/gold";
        Sitting(
            player,
            [&] {
                const int64_t before = Player().gold;
                game.Run("tap \"CLAIM REWARDS\" \n wait 3");
                if (player == 0) Shot("online_raid_claimed");
                EXPECT_GT(Player().gold, before);
                std::ofstream(purse, std::ios::trunc) << Player().gold;
            },
            Ending::Kill);
        int64_t paid = 0;
        std::ifstream(Kept(player) / "gold") >> paid;
        Sitting(player, [&] {
            EXPECT_EQ(Player().gold, paid);
            game.Wait(3);
            EXPECT_FALSE(game.Sees("CLAIM REWARDS"));  // all that was earned is paid
            EXPECT_EQ(Player().gold, paid);
        });
    }
}

}  // namespace
}  // namespace qv
