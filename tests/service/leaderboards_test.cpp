/*
 * Checks the ranking, paging and refusals of the leaderboard operations, first by calling them
 * directly and then over HTTP. The fixture's constructor commits a small board to the store, and
 * each direct test reaches it through Ask, which builds the call by hand with no server or ticket
 * in between. Rows flattens an answer into short strings, so that one comparison covers names,
 * positions, values and order. The HTTP test at the end uses a running service instead, and none
 * of the seeded players.
 */
#include "service/social/leaderboards.h"
#include "running_service.h"
#include "service/accounts/account_services.h"
#include "service/data/title_data.h"
#include "service/http/session_keeper.h"
#include "service/service_error.h"
#include "store_fixture.h"

namespace qv::test {
namespace {

using service::BoardEntry;

class LeaderboardsTest : public StoreTest {
protected:
    LeaderboardsTest() {
        // Kills: Bram 40, Cara 25 (first to 25), Dane 25, Aster 10; Eve has no kills yet.
        const struct {
            const char* id;
            const char* name;
            // Below zero means no score is saved at all, which is a different case from a saved
            // score of 0.
            int64_t kills;
            // Settles ties: Cara at 3 and Dane at 4 both have 25 kills, so Cara ranks ahead.
            int64_t whenMs;
        } players[] = {{"A", "Aster", 10, 1},
                       {"B", "Bram", 40, 2},
                       {"C", "Cara", 25, 3},
                       {"D", "Dane", 25, 4},
                       {"E", "Eve", -1, 0}};
        auto tx = store->Begin();
        for (const auto& player : players) {
            tx->InsertAccount({player.id, "", 0});
            tx->SetDisplayName(player.id, player.name);
            if (player.kills >= 0) {
                tx->SaveScore(service::StatisticBoard("MonsterKillsTotal"),
                              BoardEntry{player.id, player.kills, player.whenMs, ""});
            }
        }
        tx->Commit();
    }

    Json Ask(Json (*operation)(service::OperationCall&), const std::string& playerId, const Json& body) {
        // The time is fixed, so answers do not depend on the day the test runs.
        service::OperationCall call{parts, playerId, body, DateTime{2026, 12, 28, 12}};
        return operation(call);
    }
    // Asks as Eve, who has no score: a page does not need its caller to be on the board.
    Json Page(int64_t start, int64_t count) {
        return Ask(service::GetLeaderboard, "E",
                   Json::Object(
                       {{"StatisticName", "MonsterKillsTotal"}, {"StartPosition", start}, {"MaxResultsCount", count}}));
    }
    // The player to centre on is the caller; the body names nobody.
    Json Around(const std::string& playerId, int64_t count) {
        return Ask(service::GetLeaderboardAroundPlayer, playerId,
                   Json::Object({{"StatisticName", "MonsterKillsTotal"}, {"MaxResultsCount", count}}));
    }
    // "Name:position:value" for each row.
    static std::vector<std::string> Rows(const Json& answer) {
        std::vector<std::string> rows;
        for (const Json& row : answer["Leaderboard"].Items()) {
            rows.push_back(fmt::format("{}:{}:{}", row["DisplayName"].AsString(), row["Position"].AsInt(),
                                       row["StatValue"].AsInt()));
        }
        return rows;
    }

    service::SessionKeeper sessions{*store};
    service::AccountServices accounts{*store, service::OpenFolderOutbox(folder.Path() + "/outbox"), {}};
    service::TitleData titleData;
    // Members are initialised in the order of their declaration, so this must stay below the ones
    // it is built from.
    service::ServiceParts parts{*store, sessions, accounts, titleData};
};

TEST_F(LeaderboardsTest, APageRanksByValueThenByWhoGotThereFirst) {
    EXPECT_EQ(Rows(Page(0, 10)), (std::vector<std::string>{"Bram:0:40", "Cara:1:25", "Dane:2:25", "Aster:3:10"}));
    // Positions count from the top of the board, not of the page: starting at 1 skips Bram, and
    // Cara still shows 1.
    EXPECT_EQ(Rows(Page(1, 2)), (std::vector<std::string>{"Cara:1:25", "Dane:2:25"}));
    // A start beyond the last row gives an empty page, not an error.
    EXPECT_TRUE(Rows(Page(9, 10)).empty());
    EXPECT_EQ(Page(0, 1)["Leaderboard"].At(0)["PlayFabId"].AsString(), "B");
}

// With three rows asked, Cara at position 1 gets one neighbour on each side. Bram at 0 has nobody
// above, so the window slides down to 0 to 2 and stays full. Aster at 3 is last, and the window
// from 2 is cut to two rows rather than slid up.
TEST_F(LeaderboardsTest, TheRowsAroundAPlayerCentreOnThemWithinTheBoard) {
    EXPECT_EQ(Rows(Around("C", 1)), (std::vector<std::string>{"Cara:1:25"}));
    EXPECT_EQ(Rows(Around("C", 3)), (std::vector<std::string>{"Bram:0:40", "Cara:1:25", "Dane:2:25"}));
    EXPECT_EQ(Rows(Around("B", 3)), (std::vector<std::string>{"Bram:0:40", "Cara:1:25", "Dane:2:25"}));
    EXPECT_EQ(Rows(Around("A", 3)), (std::vector<std::string>{"Dane:2:25", "Aster:3:10"}));
    // A player without a value has no row of their own.
    EXPECT_TRUE(Rows(Around("E", 1)).empty());
}

TEST_F(LeaderboardsTest, ABadRequestIsRefusedWithInvalidParams) {
    const Json bad[] = {
        Json::Object(),
        Json::Object({{"StatisticName", "Monster Kills"}}),
        Json::Object({{"StatisticName", "statistic:MonsterKillsTotal"}}),
        Json::Object({{"StatisticName", 7}}),
        Json::Object({{"StatisticName", "MonsterKillsTotal"}, {"MaxResultsCount", 0}}),
        Json::Object({{"StatisticName", "MonsterKillsTotal"}, {"MaxResultsCount", 101}}),
        Json::Object({{"StatisticName", "MonsterKillsTotal"}, {"MaxResultsCount", "5"}}),
        Json::Object({{"StatisticName", "MonsterKillsTotal"}, {"StartPosition", -1}}),
    };
    for (const Json& body : bad) {
        try {
            Ask(service::GetLeaderboard, "E", body);
            // Reached only if nothing was thrown; it records the failure without ending the loop,
            // so every accepted body is reported.
            ADD_FAILURE() << "accepted " << body.Dump();
        } catch (const service::ServiceFailure& failure) {
            EXPECT_EQ(failure.kind.name, std::string_view("InvalidParams")) << body.Dump();
        }
    }
    // Only the caller's own rows are asked around.
    EXPECT_THROW(Ask(service::GetLeaderboardAroundPlayer, "E",
                     Json::Object({{"StatisticName", "MonsterKillsTotal"}, {"PlayFabId", "B"}})),
                 service::ServiceFailure);
}

using LeaderboardServiceTest = ServiceTest;

// Checks the routes and the need for a ticket, not the ranking: no score is saved here, so only
// the answer's shape is examined.
TEST_F(LeaderboardServiceTest, ASignedInPlayerReadsABoardOverHttp) {
    const auto guest = http.SignInGuest("guest_00112233445566aa");
    const Json body = Json::Object({{"StatisticName", "BossKillPoints"}, {"MaxResultsCount", 1}});
    const ServiceReply page = http.Post("/v1/leaderboard", body, guest.ticket);
    ASSERT_TRUE(page.Ok()) << page.text;
    EXPECT_TRUE(page.body["Leaderboard"].IsArray());
    EXPECT_TRUE(http.Post("/v1/leaderboard/around-player", body, guest.ticket).Ok());
    EXPECT_EQ(http.Post("/v1/leaderboard", body, "").Error(), "NotAuthenticated");
}

}  // namespace
}  // namespace qv::test
