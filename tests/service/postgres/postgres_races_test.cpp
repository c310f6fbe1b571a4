// Players who meet at a row that does not exist yet, all at once, on services sharing one PostgreSQL: the first joins
// of an empty ladder, and guilds founded under one name. Whoever comes second must see what the first made.
#include <gtest/gtest.h>

#include <future>
#include <latch>
#include <set>

#include "base/format.h"
#include "base/record.h"
#include "base/strings.h"
#include "core/profile/player_profile.h"
#include "guild/rules/chat_rules.h"
#include "service/functions/new_profile.h"
#include "service/functions/run_function.h"
#include "service/store/postgres/postgres_store.h"
#include "support/postgres_cluster.h"
#include "support/service_http.h"
#include "support/service_process.h"
#include "support/temp_folder.h"

namespace qv::service {
namespace {

constexpr int kPlayers = 6;

class PostgresRacesTest : public testing::Test {
protected:
    void SetUp() override {
        for (int i = 0; i < kPlayers; ++i) {
            const std::string id = "P" + std::to_string(i);
            PlayerProfile profile = NewServerProfile(id, now);
            profile.gems = 500;
            std::unique_ptr<Transaction> tx = first->Begin();
            tx->InsertAccount({id, "Hero" + std::to_string(i), 1});
            tx->SaveProfile(id, {profile.progressionRevision, ToJsonText(profile)});
            tx->SaveRow("ugc_terms", {id, ChatRules::kTermsVersion});
            tx->Commit();
            players.push_back(id);
        }
    }

    // Every player calls at once, half of them on each service; the answers in the players' order.
    std::vector<Json> AllAtOnce(const std::string& function, const Json& parameter) {
        std::latch start(kPlayers);
        std::vector<std::future<Json>> calls;
        for (int i = 0; i < kPlayers; ++i) {
            Store& store = i % 2 == 0 ? *first : *second;
            calls.push_back(std::async(std::launch::async, [&, i] {
                const Json request = Json::Object({{"FunctionName", function}, {"FunctionParameter", parameter}});
                start.arrive_and_wait();
                return RunFunction(store, players[i], request, now)["FunctionResult"];
            }));
        }
        std::vector<Json> answers;
        for (auto& call : calls) answers.push_back(call.get());
        return answers;
    }

    test::PostgresCluster cluster;
    std::unique_ptr<Store> first = OpenPostgresStore(cluster.Url());
    std::unique_ptr<Store> second = OpenPostgresStore(cluster.Url());
    std::vector<std::string> players;
    DateTime now{2026, 12, 28, 12};
};

// Two running services, each with its own rules and its own pool, so that nothing of one process keeps their calls
// apart: only the database does.
TEST_F(PostgresRacesTest, TheFirstJoinsOfAnEmptyLadderEachTakeAPlaceOfTheirOwn) {
    test::TempFolder folders[2];
    std::vector<std::unique_ptr<test::ServiceProcess>> services;
    for (test::TempFolder& folder : folders) {
        services.push_back(std::make_unique<test::ServiceProcess>(test::ServiceProcess::Options{
            .dataDir = folder.Path(), .databaseUrl = cluster.Url(), .arguments = {"--address-rate", "0"}}));
        ASSERT_TRUE(services.back()->IsRunning());
    }
    constexpr int kJoiners = 8;
    std::latch start(kJoiners);
    std::vector<std::future<test::ServiceReply>> joins;
    for (int i = 0; i < kJoiners; ++i) {
        const uint16_t port = services[i % 2]->Port();
        joins.push_back(std::async(std::launch::async, [&start, port, i] {
            test::ServiceHttp http(port);
            const test::ServiceHttp::SignedIn player = http.SignInGuest("ladder-joiner-" + std::to_string(i));
            start.arrive_and_wait();
            return http.Call("GetMyLadderEntry", Json::Object(), player.ticket);
        }));
    }
    std::set<int> ranks;
    std::set<std::string> joined;
    for (auto& join : joins) {
        const test::ServiceReply reply = join.get();
        ASSERT_TRUE(reply.Ok()) << reply.text;
        const Json& entry = reply.body["FunctionResult"];
        EXPECT_TRUE(ranks.insert(entry["rank"].AsInt()).second) << entry.Dump();
        joined.insert(entry["playerId"].AsString());
    }
    EXPECT_EQ(*ranks.begin(), 120);
    EXPECT_EQ(*ranks.rbegin(), 120 + kJoiners - 1);
    std::unique_ptr<Transaction> read = first->BeginRead();
    EXPECT_EQ(read->FindRow("arena_ladder", "meta:size"), std::to_string(119 + kJoiners));
    for (const std::string& id : joined) {
        const std::optional<std::string> position = read->FindRow("arena_ladder", "player:" + id);
        ASSERT_TRUE(position) << id;
        const std::string rankKey = fmt::format("rank:{:08}", ParseInt(*position).value_or(-1));
        EXPECT_NE(read->FindRow("arena_ladder", rankKey).value_or("").find(id), std::string::npos) << id;
    }
}

TEST_F(PostgresRacesTest, OfGuildsFoundedAtOnceUnderOneNameOnlyOneTakesIt) {
    int founded = 0;
    for (const Json& answer : AllAtOnce("GuildCreate", Json::Object({{"requestId", "found"}, {"name", "Dawnguard"}}))) {
        if (answer["ok"].AsBool()) {
            ++founded;
        } else {
            EXPECT_EQ(answer["errorCode"].AsString(), "NameTaken") << answer.Dump();
        }
    }
    EXPECT_EQ(founded, 1);
    EXPECT_EQ(first->BeginRead()->ScanRows("guilds", "", "", 100).size(), 1u);
}

}  // namespace
}  // namespace qv::service
