// Online, four players on one service at the same moment, each in a game of their own: they meet in one guild and read
// each other's lines in its chat as they arrive, strike its raid boss and see the pool fall by the others' blows too,
// and climb past each other on the arena's ladder, each seeing the rank that another took. The service's store then
// holds every blow, every win and every line once.
#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "app/game_services.h"
#include "base/clock.h"
#include "base/record.h"
#include "core/definitions/hero_data.h"
#include "core/profile/player_profile.h"
#include "journeys/journey_steps.h"
#include "journeys/online_journey.h"
#include "journeys/online_ladder.h"
#include "raid/raid_manager.h"
#include "raid/rules/raid_lobby_info.h"
#include "service/functions/run_function.h"
#include "service/social/raids.h"
#include "service/store/store.h"
#include "tutorial/tutorial_state.h"

namespace qv {
namespace {

using RealClock = std::chrono::steady_clock;

const std::vector<std::string> kArenaSquad{"Diza", "Dedadev", "Cassian"};
const std::vector<std::string> kRaidSquad{"Aeryn", "Garrik", "Kragg"};
const std::vector<std::string> kNames{"Aldric", "Bryn", "Corvin", "Dara"};
constexpr int kPlayers = 4;
// Two pairs far enough apart on the ladder that neither pair's moves reach the other: the second of each pair stands
// three below the first, the nearest challenge of each other, which swaps the two.
constexpr int kRanks[kPlayers] = {49, 52, 70, 73};
// How long a player waits for the others, in real seconds, on a machine that may be busy.
constexpr double kPatience = 300;

std::string LineOf(int player) { return kNames[player] + " holds the east gate"; }

// The four games play at once, each on a clock of its own, and a fight of theirs takes less than a second of real time:
// the service, which asks a fight's result to come no sooner than the fight could be played, keeps a clock that runs
// a hundred and twenty times as fast as the real one, from noon of the day, so that no run meets a day's end midway
// and sees its daily attacks start again.
int64_t SecondsToNoonFrom(DateTime now) { return static_cast<int64_t>((now.Date().AddHours(12) - now).TotalSeconds()); }
constexpr double kServiceClockRate = 120;

class OnlineCrowd : public test::OnlineJourney {
protected:
    OnlineCrowd() : OnlineCrowd(SecondsToNoonFrom(test::SystemNow())) {}
    explicit OnlineCrowd(int64_t toNoon) : OnlineJourney(KeepingGameTime{}) {
        keepsGameTime = false;  // no game's clock is the service's
        const DateTime noon = test::SystemNow().AddSeconds(static_cast<double>(toNoon));
        Clock::Advance(noon - Clock::UtcNow());
        ShowTheServiceTheTime(noon);
        _serviceClock = std::jthread([this, noon](std::stop_token stop) {
            const auto start = std::chrono::steady_clock::now();
            while (!stop.stop_requested()) {
                const double real = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
                ShowTheServiceTheTime(noon.AddSeconds(real * kServiceClockRate));
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            }
        });
    }
    std::jthread _serviceClock;

    // A veteran with a strong squad for the raid, the starting heroes for the ladder, and the gems that found a guild,
    // under this name and on this player's folder.
    void MakePlayer(int player) {
        UseDataFolder(devices[player].Path());
        MakeAccountOnTheService([&](PlayerProfile& p) {
            p.displayName = kNames[player];
            test::Steps::PastTheTutorial(p, 100, 20);
            p.gems = 1000;
            p.rouletteFreeSpinUsed = true;
            for (const std::string& heroId : kRaidSquad) {
                OwnedHeroData& hero = p.ownedHeroes.emplace_back(OwnedHeroData::CreateNew(heroId));
                hero.level = HeroData::kMaxLevel;
                hero.stars = HeroData::MAX_STARS;
            }
            for (const char* heroId : {"Warrior_01", "Support_01"}) {
                if (!p.FindOwnedHero(heroId)) p.ownedHeroes.push_back(OwnedHeroData::CreateNew(heroId));
            }
            p.pvpDefenseTeam = {"Warrior_01", "Support_01"};
        });
        service.Kill();
        {
            auto store = service::OpenStore({serviceFolder.Path(), ""});
            auto transaction = store->BeginForPlayer(PlayerId());
            transaction->SetDisplayName(PlayerId(), kNames[player]);
            transaction->Commit();
        }
        ids[player] = PlayerId();
        service.Restart();
    }

    // Each player's sitting, all four at once.
    void Together(const std::function<void(int)>& sitting) {
        std::vector<std::function<void()>> plays;
        for (int player = 0; player < kPlayers; ++player) {
            plays.push_back([this, player, &sitting] {
                UseDataFolder(devices[player].Path());
                PlayOnline();
                try {
                    sitting(player);
                } catch (...) {
                    Shot(fmt::format("online_crowd_stuck_{}", kNames[player]));
                    throw;
                }
            });
        }
        LaunchTogether(plays);
    }

    // What one player tells the others, through a folder that all the games see.
    void Tell(const std::string& what, const std::string& text = "") const {
        const std::string file = board.Path() + "/" + what;
        std::ofstream(file + ".next", std::ios::trunc) << text;
        std::filesystem::rename(file + ".next", file);
    }
    std::optional<std::string> Heard(const std::string& what) const {
        std::ifstream file(board.Path() + "/" + what);
        if (!file) return std::nullopt;
        return std::string(std::istreambuf_iterator<char>(file), {});
    }
    // Plays on until `done` holds, as a player waiting for the others would. Each second of play is paced to at least
    // a fifth of a real one, so that the chat's polls keep within the service's per-account rate.
    void WaitUntil(const std::function<bool()>& done, const std::string& what, const Action& meanwhile = {}) {
        const auto until = RealClock::now() + std::chrono::duration<double>(kPatience);
        while (!done()) {
            if (RealClock::now() > until) {
                Shot(fmt::format("online_crowd_waiting_{}", Player().displayName));
                throw DriverError("waited in vain for " + what);
            }
            if (meanwhile) meanwhile();
            game.Wait(1);
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
        }
    }

    void ToTheMenu() {
        game.UntilScene("MainMenu", 30);
        game.Wait(2);
        ClearTheMenu();
    }
    // What opens by itself over the menu: the login rewards, the welcome pack, a hero's unlock, the guide.
    void ClearTheMenu() {
        test::Steps::CloseTheLoginRewards(game);
        test::Steps::DeclineTheWelcomePack(game);
        if (game.Sees("HERO UNLOCKED!")) TapAndWait("@HeroUnlockPopup/Panel/Close");
        DismissTheGuide();
    }
    // The guide's word on a newly opened feature lies over the top of the screen until it is tapped.
    void DismissTheGuide() {
        for (int line = 0; line < 5 && game.Sees("DIZA"); ++line) TapAndWait("DIZA");
    }
    void BackToTheMenu() { game.Run("back \n until-scene MainMenu 10 \n wait 1"); }
    void ToTheGuildBrowser() {
        TapAndWait("GUILD");
        game.UntilScene("Guild", 10);
        game.Wait(1);
    }
    void ToTheMode(const std::string& tab, const std::string& scene) {
        ClearTheMenu();
        game.Run("tap PLAY! \n until-scene QV_GameModes_Pro 5 \n wait 1");
        EnterTheMode(tab, scene);
    }
    void EnterTheMode(const std::string& tab, const std::string& scene) {
        TapAndWait("@ModeTab_" + tab);
        game.Run(fmt::format("tap @EnterButton \n until-scene {} 10 \n wait 3", scene));
        DismissTheGuide();
    }
    // A mode's screen reads what the others changed when it opens.
    void ReopenTheMode(const std::string& back, const std::string& tab, const std::string& scene) {
        game.Run(fmt::format("tap {} \n until-scene QV_GameModes_Pro 10 \n wait 1", back));
        EnterTheMode(tab, scene);
    }
    void ToTheArena() { ToTheMode("Arena", "QV_Arena_Pro"); }
    void ChooseTheSquad(const std::vector<std::string>& squad) {
        game.Run("until-scene HeroSelect 10 \n wait 1");
        test::Steps::StartWithTheSquad(game, squad);
    }

    void FoundTheGuild() {
        ToTheGuildBrowser();
        test::Steps::FillInTheFounding(game, "Lantern Keep");
        game.Tap("CREATE");
        game.Wait(2);
        if (Player().playerGuildId.empty()) throw DriverError("the guild was not founded");
        Tell("guild");
        BackToTheMenu();
    }
    // The guild browser shows the guild once it is founded; each look opens the browser afresh.
    void JoinTheGuild() {
        WaitUntil([&] { return Heard("guild").has_value(); }, "the guild's founding");
        for (const auto until = RealClock::now() + std::chrono::seconds(60); !game.Sees("Lantern Keep");) {
            if (RealClock::now() > until) throw DriverError("the guild never showed in the browser");
            BackToTheMenu();
            ToTheGuildBrowser();
        }
        TapAndWait("Lantern Keep");
        TapAndWait("JOIN GUILD");
        WaitUntil([&] { return !Player().playerGuildId.empty(); }, "the guild's answer");
        BackToTheMenu();
    }
    void TalkInTheGuild(int player) {
        DismissTheGuide();
        TapAndWait("Community");
        DismissTheGuide();
        TapAndWait("@Tab_Guild");
        game.Tap("@InputField_02");
        game.Type(LineOf(player));
        game.Tap("SEND");
        game.Wait(0.5);
        if (game.Sees("ACCEPT")) TapAndWait("ACCEPT");  // the community rules, once
        for (int other = 0; other < kPlayers; ++other) {
            WaitUntil([&] { return game.Sees(LineOf(other)); }, "the line of " + kNames[other]);
        }
        if (player == 0) Shot("online_crowd_chat");
        game.Run("back \n wait 1");
    }

    // The player's credited damage, as the service reports it to the lobby.
    static int64_t CreditedToMe(const RaidStatusView& status) {
        for (const RaidContributionRecord& entry : status.contributions) {
            if (entry.playerId == GameServices::SignedInPlayerId()) return entry.totalDamage;
        }
        return 0;
    }
    void StrikeTheBoss(int player) {
        ToTheMode("Raid", "GuildRaid");
        if (!game.Sees("RAID ACTIVE")) throw DriverError("the raid is not active");
        game.Tap("ATTACK");
        ChooseTheSquad(kRaidSquad);
        game.Run("until-scene GuildRaid 400 \n wait 3 \n tap CONTINUE \n wait 1");
        std::shared_ptr<RaidStatusView> status;
        WaitUntil(
            [&] {
                status = test::Await(RaidManager::GetStatusAsync());
                return status && CreditedToMe(*status) > 0;
            },
            "the blow's credit");
        Tell(fmt::format("blow{}", player), std::to_string(CreditedToMe(*status)));
        const int64_t pool = status->maxPoolHP;
        // Once all have struck, the lobby's bar shows the pool less every blow, this player's and the others'.
        int64_t dealt = 0;
        WaitUntil(
            [&] {
                dealt = 0;
                for (int other = 0; other < kPlayers; ++other) {
                    const auto blow = Heard(fmt::format("blow{}", other));
                    if (!blow) return false;
                    dealt += std::stoll(*blow);
                }
                return true;
            },
            "the others' blows");
        const std::string shown = RaidLobbyInfo::HpBarText(pool - dealt, pool);
        WaitUntil([&] { return game.Sees(shown); }, "the lobby's new pool",
                  [&] { ReopenTheMode("BACK", "Raid", "GuildRaid"); });
        if (player == 0) Shot("online_crowd_raid");
    }

    // The second of a pair takes the first's place, the first sees it and takes it back, and the second sees that.
    void ClimbPastEachOther(int player) {
        const bool first = player % 2 == 0;
        const int other = first ? player + 1 : player - 1;
        const int high = kRanks[first ? player : other];
        const int low = kRanks[first ? other : player];
        const auto climb = [&] {
            test::AttackTheRowOf(game, kNames[other]);
            ChooseTheSquad(kArenaSquad);
            game.Run("until-text CONTINUE 300 \n until-text VICTORY! 30 \n wait 2 \n tap CONTINUE \n until-scene "
                     "QV_Arena_Pro 10 \n wait 3");
            if (!game.Sees(fmt::format("#{}", high))) throw DriverError("the win did not climb the ladder");
        };

        ToTheArena();
        if (!first) {
            climb();
            Tell(fmt::format("climbed{}", player));
        }
        WaitUntil([&] { return Heard(fmt::format("climbed{}", other)).has_value(); }, kNames[other] + "'s climb");
        WaitUntil([&] { return game.Sees(fmt::format("#{}", low)); }, "the rank that " + kNames[other] + " left",
                  [&] { ReopenTheMode("@TopBar/Button_Back", "Arena", "QV_Arena_Pro"); });
        if (player == 1) Shot("online_crowd_arena");
        if (first) {
            climb();
            Tell(fmt::format("climbed{}", player));
        }
    }

    int64_t CreditedOnTheService(const std::string& playerId) {
        auto store = service::OpenStore({serviceFolder.Path(), ""});
        auto transaction = store->Begin();
        for (const auto& entry : service::LoadGuildRaidForUpdate(*transaction, guildId).contributions) {
            if (entry.playerId == playerId) return entry.totalDamage;
        }
        return 0;
    }

    test::TempFolder devices[kPlayers];
    test::TempFolder board;
    std::string ids[kPlayers];
    std::string guildId;
};

TEST_F(OnlineCrowd, FourPlayersAtOnceShareAGuildItsChatItsRaidAndTheLadder) {
    for (int player = 0; player < kPlayers; ++player) MakePlayer(player);

    // They meet: one founds the guild and the others join it as soon as it shows, each says a line and waits for the
    // others', and each takes a place on the ladder.
    Together([&](int player) {
        Boot();
        ToTheMenu();
        if (player == 0) {
            FoundTheGuild();
        } else {
            JoinTheGuild();
        }
        TalkInTheGuild(player);
        ToTheArena();
    });
    ASSERT_FALSE(HasFailure());

    // The leader summoned the boss a day ago, and the players stand in pairs on the ladder.
    service.Kill();
    UseDataFolder(devices[0].Path());
    guildId = StoredProfile().playerGuildId;
    ASSERT_FALSE(guildId.empty());
    {
        auto store = service::OpenStore({serviceFolder.Path(), ""});
        const Json request =
            Json::Object({{"FunctionName", "RaidStart"},
                          {"FunctionParameter", Json::Object({{"raidBossId", ""}, {"difficultyTier", 0}})}});
        const Json started = service::RunFunction(*store, ids[0], request, Clock::UtcNow().AddHours(-25));
        ASSERT_TRUE(started["FunctionResult"]["ok"].AsBool()) << started.Dump();
    }
    for (int player = 0; player < kPlayers; ++player)
        test::PutOnTheLadder(serviceFolder.Path(), ids[player], kRanks[player]);
    service.Restart();

    Together([&](int player) {
        Boot();
        ToTheMenu();
        StrikeTheBoss(player);
    });
    Together([&](int player) {
        Boot();
        ToTheMenu();
        ClimbPastEachOther(player);
    });

    // Each blow, each win, each line and the founding's price are held once.
    service.Kill();
    int64_t credited = 0;
    for (int player = 0; player < kPlayers; ++player) {
        SCOPED_TRACE(kNames[player]);
        UseDataFolder(devices[player].Path());
        const PlayerProfile stored = StoredProfile();
        EXPECT_EQ(stored.ladderRank, kRanks[player]);
        EXPECT_EQ(stored.pvpWins, 1);
        EXPECT_EQ(stored.pvpDailyAttacks, 4);
        EXPECT_EQ(stored.playerGuildId, guildId);
        EXPECT_EQ(stored.gems, player == 0 ? 800 : 1000) << "the founding paid once, and nothing else";
        const int64_t blow = CreditedOnTheService(ids[player]);
        EXPECT_GT(blow, 0);
        EXPECT_EQ(std::to_string(blow), Heard(fmt::format("blow{}", player)).value_or(""));
        credited += blow;
    }
    auto store = service::OpenStore({serviceFolder.Path(), ""});
    {
        auto transaction = store->Begin();
        const service::GuildRaidRow raid = service::LoadGuildRaidForUpdate(*transaction, guildId);
        EXPECT_EQ(raid.totalDamage, credited);
        EXPECT_EQ(raid.contributions.size(), static_cast<std::size_t>(kPlayers));
        for (const auto& entry : raid.contributions) EXPECT_EQ(entry.attempts, 1) << entry.playerId;
    }
    const Json request = Json::Object(
        {{"FunctionName", "GetChatMessages"}, {"FunctionParameter", Json::Object({{"channel", "guild"}})}});
    const Json heard = service::RunFunction(*store, ids[0], request, Clock::UtcNow())["FunctionResult"];
    for (int player = 0; player < kPlayers; ++player) {
        int times = 0;
        for (const Json& message : heard["messages"].Items()) times += message["text"].AsString() == LineOf(player);
        EXPECT_EQ(times, 1) << LineOf(player) << " in " << heard.Dump();
    }
}

}  // namespace
}  // namespace qv
