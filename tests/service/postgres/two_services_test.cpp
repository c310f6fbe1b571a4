// Two services on one PostgreSQL, each with its own pool of connections, sent one player's grants at once: different
// requests all count, and replays of one request id count once.
#include <gtest/gtest.h>

#include <future>

#include "core/profile/player_profile.h"
#include "service/functions/function.h"
#include "service/functions/run_function.h"
#include "service/store/store.h"
#include "support/postgres_cluster.h"
#include "support/temp_folder.h"

namespace qv::service {
namespace {

constexpr int64_t kGrant = 10;

// A grant of the simplest shape, as every granting function has it: read the profile, add, answer the new balance.
FunctionAnswer GrantGold(FunctionCall& call) {
    call.profile.gold += kGrant;
    return FunctionAnswer::Result(Json::Object({{"success", true}, {"gold", call.profile.gold}}));
}

const FunctionRegistration registration{Mutation("TestGrantGold", GrantGold)};

Json Grant(const std::string& requestId) {
    return Json::Object({{"FunctionName", "TestGrantGold"},
                         {"FunctionParameter", Json::Object({{"requestId", requestId}})},
                         {"GeneratePlayStreamEvent", false}});
}

int64_t Gold(Store& store, const std::string& playerId) {
    const std::optional<ProfileRecord> record = store.BeginRead()->LoadProfile(playerId);
    if (!record) return 0;
    return Json::Parse(record->recordJson).value_or(Json())["gold"].AsInt64();
}

TEST(TwoServicesTest, ConcurrentGrantsAllCountAndReplaysCountOnce) {
    test::PostgresCluster cluster;
    test::TempFolder first, second;
    std::unique_ptr<Store> services[] = {OpenStore({first.Path(), cluster.Url()}),
                                         OpenStore({second.Path(), cluster.Url()})};
    {
        auto tx = services[0]->Begin();
        tx->InsertAccount({"P1", "", 0});
        tx->Commit();
    }
    const int64_t before = Gold(*services[0], "P1");
    constexpr int kRequests = 12;
    constexpr int kReplays = 4;
    const DateTime now(2026, 12, 28, 12);
    // Every request is sent kReplays times, alternately to each service, all at once.
    std::vector<std::future<std::string>> answers[kRequests];
    for (int replay = 0; replay < kReplays; ++replay) {
        for (int request = 0; request < kRequests; ++request) {
            Store& service = *services[(request + replay) % 2];
            answers[request].push_back(std::async(std::launch::async, [&service, request, now] {
                return RunFunction(service, "P1", Grant("grant-" + std::to_string(request)), now).Dump();
            }));
        }
    }
    std::set<std::string> balances;
    for (auto& replays : answers) {
        const std::string first = replays[0].get();
        for (size_t i = 1; i < replays.size(); ++i) EXPECT_EQ(replays[i].get(), first);
        EXPECT_TRUE(balances.insert(first).second) << "two requests saw one balance: " << first;
    }
    EXPECT_EQ(Gold(*services[1], "P1"), before + kRequests * kGrant);
}

}  // namespace
}  // namespace qv::service
