// The fights that decide results, played again by the service on many threads at once and without a word of their
// own in its log.
#include <latch>
#include <thread>

#include "base/log.h"
#include "base/scope_exit.h"
#include "core/records/battle_records.h"
#include "fought.h"
#include "function_fixture.h"
#include "service/functions/battle_tickets.h"
#include "support/test_log.h"

namespace qv::test {
namespace {

const std::vector<std::string> kSquad{"Archer_01", "Warrior_01", "Support_01"};

class FightsAtOnceTest : public FunctionTest {
protected:
    // What `act` does as that player.
    template <class Act>
    decltype(auto) As(std::string who, Act act) {
        const ScopeExit restore([this, was = std::exchange(player, who)] { player = was; });
        return act();
    }
    void Enlist(const std::string& who) {
        if (who != player) AddPlayer(who);
        As(who, [&] {
            ChangeProfile([](PlayerProfile& profile) {
                profile.tutorialComplete = true;
                profile.energy = 100;
                for (int chapter = 1; chapter <= 9; ++chapter) {
                    for (int stage = 1; stage <= 10; ++stage)
                        profile.clearedStages.push_back(fmt::format("{}-{}", chapter, stage));
                }
                for (const std::string& id : kSquad)
                    profile.ownedHeroes.push_back({.heroId = id, .level = 20, .stars = 3, .instanceId = id + "-1"});
            });
        });
    }
    // The ticket of the stage's battle begun by that player.
    std::string Begin(const std::string& who, const std::string& stageId) {
        return As(who, [&] {
            const Json approval =
                Call("BeginBattle", ToJson(BattleSubmission{.stageId = stageId, .heroInstanceIds = kSquad}));
            EXPECT_TRUE(approval["success"].AsBool()) << approval.Dump();
            return approval["ticket"].AsString();
        });
    }
    // That battle fought on automatic play, and the report that the game sends.
    BattleSubmission Fought(const std::string& who, const std::string& stageId, const std::string& ticket,
                            test::Fought& fought) {
        fought = FightOnAuto(*store, who, ticket, service::StageFightSetup);
        return ReportOf(BattleSubmission{.stageId = stageId, .heroInstanceIds = kSquad}, ticket, fought);
    }
    BattleResult Submit(const std::string& who, const BattleSubmission& report) {
        const Json request =
            Json::Object({{"FunctionName", "SubmitBattleResult"}, {"FunctionParameter", ToJson(report)}});
        return FromJson<BattleResult>(service::RunFunction(*store, who, request, now)["FunctionResult"])
            .value_or(BattleResult{});
    }
};

// Players' results sent together are each decided by its own run and paid for it, as one alone is.
TEST_F(FightsAtOnceTest, ResultsOfManyPlayersAreDecidedAtOnce) {
    constexpr int kPlayers = 10;
    std::vector<std::string> players;
    std::vector<std::string> stages;
    std::vector<std::string> tickets;
    for (int i = 0; i < kPlayers; ++i) {
        players.push_back(fmt::format("P{}", i + 1));
        Enlist(players.back());
        // Each a stage of another chapter, whose enemies no fight has met before the threads.
        stages.push_back(fmt::format("{}-1", i % 9 + 1));
        tickets.push_back(Begin(players.back(), stages.back()));
    }
    // Long enough for any of the fights to have been played.
    now = now + TimeSpan::FromHours(1);
    std::vector<test::Fought> fights(kPlayers);
    std::vector<BattleResult> answers(kPlayers);
    std::latch start(kPlayers);
    {
        std::vector<std::jthread> threads;
        for (int i = 0; i < kPlayers; ++i) {
            threads.emplace_back([&, i] {
                start.arrive_and_wait();
                const BattleSubmission report = Fought(players[i], stages[i], tickets[i], fights[i]);
                answers[i] = Submit(players[i], report);
            });
        }
    }
    for (int i = 0; i < kPlayers; ++i) {
        const BattleResult& answer = answers[i];
        if (fights[i].run.victory) {
            EXPECT_TRUE(answer.success && answer.validated) << players[i] << " " << answer.errorCode;
            EXPECT_EQ(answer.starsEarned, fights[i].run.livingHeroes) << players[i];
        } else {
            EXPECT_TRUE(answer.success) << players[i] << " " << answer.errorCode;  // a defeat is believed
            EXPECT_EQ(answer.starsEarned, 0) << players[i];
        }
        EXPECT_TRUE(As(players[i], [&] { return service::LoadOpenBattle(*store->BeginRead(), player)->IsSettled(); }));
    }
}

// What a fight tells of itself (its speeds, a leader's bonus, a boss's phase) is the game's log, not the service's.
TEST_F(FightsAtOnceTest, AFightPlayedAgainByTheServiceLogsNothingOfItsOwn) {
    Enlist(player);
    test::Fought fought;
    const BattleSubmission report = Fought(player, "1-1", Begin(player, "1-1"), fought);
    const std::optional<FightSetup> setup = service::StageFightSetup(*store->BeginRead(), player, report.ticket);
    ASSERT_TRUE(setup);
    std::vector<std::string> lines;
    const int listener = Log::AddListener([&](LogLevel level, const std::string& line) {
        if (level == LogLevel::Info) lines.push_back(line);
    });
    const FightVerdict run = service::PlayFightAgain(*setup, report.fightLog);
    const std::vector<std::string> onTheService = std::exchange(lines, {});
    const FightVerdict inTheGame = ReplayFight(*setup, report.fightLog);
    Log::RemoveListener(listener);

    EXPECT_EQ(run.actions, inTheGame.actions);
    EXPECT_TRUE(onTheService.empty()) << onTheService.front();
    EXPECT_TRUE(
        std::ranges::any_of(lines, [](const std::string& line) { return line.starts_with("[BM] Battle speeds"); }));
    // A warning still reaches the service's log.
    Log::QuietInfo quiet;
    Log::Warning("[Test] still heard");
    EXPECT_TRUE(WasLogged("[Test] still heard"));
}

}  // namespace
}  // namespace qv::test
