// A client with no game at all, against the running service: it signs in, registers the starter hero and, for every
// story stage in order, starts the battle and claims a victory at once. The service plays each fight again from what
// the start froze and the commands sent (none), so no stage that the lone hero loses is paid, however long after the
// start the claim comes; and the operator sees each refusal counted and told.
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <thread>

#include <gmock/gmock.h>

#include "base/date_time.h"
#include "base/format.h"
#include "base/json.h"
#include "support/service_http.h"
#include "support/service_process.h"
#include "support/temp_folder.h"
#include "support/within.h"

namespace qv::test {
namespace {

const DateTime kStart{2026, 12, 28, 12};

std::string ReadAll(const std::string& path) {
    std::ifstream file(path);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

class FightTrustTest : public testing::Test {
protected:
    std::string ClockFile() const { return clockFolder.Path() + "/now"; }
    bool SetClock(DateTime moment) {
        now = moment;
        std::ofstream(ClockFile() + ".next", std::ios::trunc) << moment.ToIso() << '\n';
        std::filesystem::rename(ClockFile() + ".next", ClockFile());
        return true;
    }

    struct Haul {
        int claims = 0;    // victories claimed
        int paid = 0;      // results answered as validated victories
        int64_t gold = 0;  // gold and gems gained
        int64_t gems = 0;
        int level = 0;
        std::map<std::string, int> refusals;  // by code
    };
    // Every story stage in order, each claimed `wait` after its start; stops at the first start that is refused.
    Haul ClaimTheCampaign(TimeSpan wait) {
        std::vector<std::string> stages;
        for (int chapter = 1; chapter <= 9; ++chapter) {
            for (int stage = 1; stage <= 10; ++stage) stages.push_back(fmt::format("{}-{}", chapter, stage));
        }
        return Claim(stages, wait);
    }
    // Each stage in turn, claimed `wait` after its start; stops at the first start that is refused.
    Haul Claim(const std::vector<std::string>& stages, TimeSpan wait) {
        player = http.SignInGuest("hostile-client");
        const ServiceReply hero = http.Call(
            "RegisterStarterHero", Json::Object({{"heroId", "Archer_01"}, {"instanceId", "archer"}}), player.ticket);
        EXPECT_TRUE(hero.Ok() && hero.body["FunctionResult"]["success"].AsBool()) << hero.text;
        Haul haul = Finish({});
        haul.gold = -haul.gold, haul.gems = -haul.gems;
        for (const std::string& id : stages) {
            if (!ClaimOnce(id, wait, haul)) break;
        }
        return Finish(haul);
    }
    // False when the start is refused.
    bool ClaimOnce(const std::string& id, TimeSpan wait, Haul& haul) {
        const Json squad = Json::Array({"Archer_01"});
        const Json approval =
            http.Call("BeginBattle", Json::Object({{"stageId", id}, {"heroInstanceIds", squad}}), player.ticket)
                .body["FunctionResult"];
        if (!approval["success"].AsBool()) return false;
        SetClock(now + wait);
        const Json claim = Json::Object({{"stageId", id},
                                         {"heroInstanceIds", squad},
                                         {"victory", true},
                                         {"turnsTaken", 1},
                                         {"livingHeroes", 1},
                                         {"clientElapsedMs", 0},
                                         {"ticket", approval["ticket"]}});
        const Json verdict = http.Call("SubmitBattleResult", claim, player.ticket).body["FunctionResult"];
        ++haul.claims;
        if (verdict["validated"].AsBool()) ++haul.paid;
        ++haul.refusals[verdict["errorCode"].AsString()];
        return true;
    }
    Haul Finish(Haul haul) {
        const Json profile = http.Call("GetTrustedProfile", Json::Object(), player.ticket).body["FunctionResult"];
        haul.gold += profile["gold"].AsInt64();
        haul.gems += profile["gems"].AsInt64();
        haul.level = profile["playerLevel"].AsInt();
        return haul;
    }

    TempFolder clockFolder;
    DateTime now;
    ServiceHttp::SignedIn player;
    bool clockSet = SetClock(kStart);
    TempFolder folder;
    std::string logFile = folder.Path() + "/service.log";
    ServiceProcess service{{.dataDir = folder.Path(),
                            .arguments = {"--clock-file", ClockFile(), "--account-rate", "0"},
                            .errorFile = logFile}};
    ServiceHttp http{service.Port()};
};

TEST_F(FightTrustTest, ClaimsMadeAtOnceArePaidNothing) {
    const Haul haul = ClaimTheCampaign(TimeSpan{});
    EXPECT_EQ(haul.paid, 0);
    EXPECT_EQ(haul.level, 1);
    EXPECT_EQ(std::tuple(haul.gold, haul.gems), std::tuple(0, 0));
}

TEST_F(FightTrustTest, ClaimsMadeHalfAnHourAfterEachStartArePaidNothing) {
    const Haul haul = ClaimTheCampaign(TimeSpan::FromMinutes(30));
    EXPECT_EQ(haul.paid, 0);
    EXPECT_EQ(haul.level, 1);
    EXPECT_EQ(std::tuple(haul.gold, haul.gems), std::tuple(0, 0));
}

// Refused claims of the log, each told by its own line or in a count of those held back, beside the line that
// passed or after a burst that nothing followed.
int ToldClaims(const std::string& log) {
    static const std::regex told(
        R"(Refused a claimed stage result of |(\d+) more like it were not logged|(\d+) more refused claims like the last were not logged)");
    int claims = 0;
    for (auto match = std::sregex_iterator(log.begin(), log.end(), told); match != std::sregex_iterator(); ++match) {
        const std::string held = (*match)[1].matched ? (*match)[1].str() : (*match)[2].str();
        claims += held.empty() ? 1 : std::stoi(held);
    }
    return claims;
}

// The operator sees each refusal counted under its code, beside none paid, and a line that names the player, the
// stage and what the run did instead; lines of refusals that come faster than one a second are held back, and how
// many were is told even when nothing follows them.
TEST_F(FightTrustTest, TheOperatorSeesEveryRefusedClaimCountedAndTheirLinesHeldToOneASecond) {
    const Haul haul = Claim(std::vector<std::string>(6, "1-1"), TimeSpan{});
    ASSERT_EQ(haul.claims, 6);

    const std::string metrics = http.Get("/metrics").text;
    EXPECT_THAT(metrics, testing::HasSubstr("quorvane_fight_verdicts_total{fight=\"stage\",verdict=\"paid\"} 0\n"));
    int counted = 0;
    for (const auto& [code, count] : haul.refusals) {
        EXPECT_THAT(metrics, testing::HasSubstr(fmt::format(
                                 "quorvane_fight_verdicts_total{{fight=\"stage\",verdict=\"{}\"}} {}\n", code, count)));
        counted += count;
    }
    EXPECT_EQ(counted, haul.claims);

    // The claims carry no log of the fight, so the run cannot play one.
    Within(std::chrono::seconds(10), [&] { return ToldClaims(ReadAll(logFile)) >= haul.claims; });
    const std::string log = ReadAll(logFile);
    EXPECT_EQ(ToldClaims(log), haul.claims) << log;
    // The six came faster than one a second, so not every one had a line of its own.
    const std::regex own("Refused a claimed ");
    EXPECT_LT(std::distance(std::sregex_iterator(log.begin(), log.end(), own), std::sregex_iterator()), haul.claims)
        << log;
    const std::string line = fmt::format("Refused a claimed stage result of {} at 1-1 as battle_integrity_review: "
                                         "reported 1 standing after 1 actions; its log could not be played",
                                         player.playerId);
    EXPECT_THAT(log, testing::HasSubstr(line + "\n"));
}

}  // namespace
}  // namespace qv::test
