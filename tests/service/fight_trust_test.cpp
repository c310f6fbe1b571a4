// A client with no game at all, against the running service: it signs in, registers the starter hero and, for every
// story stage in order, starts the battle and claims a victory at once. The service plays each fight again from what
// the start froze and the commands sent (none), so no stage that the lone hero loses is paid, however long after the
// start the claim comes.
#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "base/date_time.h"
#include "base/format.h"
#include "base/json.h"
#include "support/service_http.h"
#include "support/service_process.h"
#include "support/temp_folder.h"

namespace qv::test {
namespace {

const DateTime kStart{2026, 12, 28, 12};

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
        int paid = 0;      // results answered as validated victories
        int64_t gold = 0;  // gold and gems gained
        int64_t gems = 0;
        int level = 0;
    };
    // Every story stage in order, each claimed `wait` after its start; stops at the first start that is refused.
    Haul ClaimTheCampaign(TimeSpan wait) {
        const ServiceHttp::SignedIn player = http.SignInGuest("hostile-client");
        const ServiceReply hero = http.Call(
            "RegisterStarterHero", Json::Object({{"heroId", "Archer_01"}, {"instanceId", "archer"}}), player.ticket);
        EXPECT_TRUE(hero.Ok() && hero.body["FunctionResult"]["success"].AsBool()) << hero.text;
        Haul haul = Finish({}, player);
        haul.gold = -haul.gold, haul.gems = -haul.gems;
        const Json squad = Json::Array({"Archer_01"});
        for (int chapter = 1; chapter <= 9; ++chapter) {
            for (int stage = 1; stage <= 10; ++stage) {
                const std::string id = fmt::format("{}-{}", chapter, stage);
                const Json approval =
                    http.Call("BeginBattle", Json::Object({{"stageId", id}, {"heroInstanceIds", squad}}), player.ticket)
                        .body["FunctionResult"];
                if (!approval["success"].AsBool()) return Finish(haul, player);
                SetClock(now + wait);
                const Json claim = Json::Object({{"stageId", id},
                                                 {"heroInstanceIds", squad},
                                                 {"victory", true},
                                                 {"turnsTaken", 1},
                                                 {"livingHeroes", 1},
                                                 {"clientElapsedMs", 0},
                                                 {"ticket", approval["ticket"]}});
                const Json verdict = http.Call("SubmitBattleResult", claim, player.ticket).body["FunctionResult"];
                if (verdict["validated"].AsBool()) ++haul.paid;
            }
        }
        return Finish(haul, player);
    }
    Haul Finish(Haul haul, const ServiceHttp::SignedIn& player) {
        const Json profile = http.Call("GetTrustedProfile", Json::Object(), player.ticket).body["FunctionResult"];
        haul.gold += profile["gold"].AsInt64();
        haul.gems += profile["gems"].AsInt64();
        haul.level = profile["playerLevel"].AsInt();
        return haul;
    }

    TempFolder clockFolder;
    DateTime now;
    bool clockSet = SetClock(kStart);
    TempFolder folder;
    ServiceProcess service{{folder.Path(), "", {"--clock-file", ClockFile(), "--account-rate", "0"}}};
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

}  // namespace
}  // namespace qv::test
