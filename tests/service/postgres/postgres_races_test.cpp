// Players who meet at a row that does not exist yet, all at once, on services sharing one PostgreSQL: the first joins
// of an empty ladder, guilds founded under one name, posts in one channel and one account's events near its share.
// Whoever comes second must see what the first made. A sender's posts beside the report that mutes them, and a leader
// who removes raiders while they claim what their damage earned: neither loses the other's write, and each raider is
// paid once, whoever comes first.
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <future>
#include <latch>
#include <map>
#include <set>
#include <thread>

#include "base/format.h"
#include "base/record.h"
#include "base/strings.h"
#include "core/profile/player_profile.h"
#include "guild/rules/chat_rules.h"
#include "raid/raid_boss_definition.h"
#include "raid/rules/raid_start_rules.h"
#include "service/data/data_operations.h"
#include "service/functions/new_profile.h"
#include "service/functions/run_function.h"
#include "service/social/guilds.h"
#include "service/social/raids.h"
#include "service/store/postgres/connection.h"
#include "service/store/postgres/postgres_store.h"
#include "support/postgres_cluster.h"
#include "support/service_http.h"
#include "support/service_process.h"
#include "support/temp_folder.h"
#include "support/test_log.h"
#include "support/veteran_account.h"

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
    Json As(Store& store, const std::string& who, const std::string& function, Json parameter = Json::Object()) {
        const Json request = Json::Object({{"FunctionName", function}, {"FunctionParameter", std::move(parameter)}});
        return RunFunction(store, who, request, now);
    }
    // Two running services, each with its own rules and its own pool, so that nothing of one process keeps their
    // calls apart: only the database does.
    std::vector<std::unique_ptr<test::ServiceProcess>> TwoServices(std::vector<std::string> more = {}) {
        std::vector<std::string> arguments = {"--address-rate", "0"};
        arguments.insert(arguments.end(), more.begin(), more.end());
        std::vector<std::unique_ptr<test::ServiceProcess>> services;
        for (test::TempFolder& folder : folders) {
            services.push_back(std::make_unique<test::ServiceProcess>(test::ServiceProcess::Options{
                .dataDir = folder.Path(), .databaseUrl = cluster.Url(), .arguments = arguments}));
            if (!services.back()->IsRunning()) return {};
        }
        return services;
    }
    int64_t GoldOf(const std::string& who) {
        const auto stored = first->BeginRead()->LoadProfile(who);
        return stored ? FromJsonText<PlayerProfile>(stored->recordJson).value_or(PlayerProfile{}).gold : 0;
    }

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
    test::TempFolder folders[2];
    std::unique_ptr<Store> first = OpenPostgresStore(cluster.Url());
    std::unique_ptr<Store> second = OpenPostgresStore(cluster.Url());
    std::vector<std::string> players;
    DateTime now{2026, 12, 28, 12};
};

TEST_F(PostgresRacesTest, TheFirstJoinsOfAnEmptyLadderEachTakeAPlaceOfTheirOwn) {
    const std::vector<std::unique_ptr<test::ServiceProcess>> services = TwoServices();
    ASSERT_EQ(services.size(), 2u);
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

// One account's events sent from 50 connections at once, half to each service: its hourly share is stored, and not one
// event more. Each of three accounts meets its share once.
TEST_F(PostgresRacesTest, AnAccountsEventsSentAtOnceStopAtItsShare) {
    const std::vector<std::unique_ptr<test::ServiceProcess>> services =
        TwoServices({"--event-rate", "0", "--account-rate", "0"});
    ASSERT_EQ(services.size(), 2u);
    constexpr int kConnections = 50;
    constexpr int kEach = 12;
    const int share = static_cast<int>(EventLimits::kPerAccountInWindow);
    for (int account = 0; account < 3; ++account) {
        const test::ServiceHttp::SignedIn player =
            test::ServiceHttp(services[0]->Port()).SignInGuest("event-sender-" + std::to_string(account));
        std::latch start(kConnections);
        std::vector<std::future<std::map<int, int>>> senders;
        for (int i = 0; i < kConnections; ++i) {
            const uint16_t port = services[i % 2]->Port();
            senders.push_back(std::async(std::launch::async, [&start, &player, port] {
                test::ServiceHttp http(port);
                std::map<int, int> statuses;
                start.arrive_and_wait();
                for (int e = 0; e < kEach; ++e) {
                    const Json event = Json::Object({{"EventName", "screen_view"}, {"Body", Json::Object({{"n", e}})}});
                    ++statuses[http.Post("/v1/events", event, player.ticket).status];
                }
                return statuses;
            }));
        }
        std::map<int, int> statuses;
        for (auto& sender : senders) {
            for (const auto& [status, count] : sender.get()) statuses[status] += count;
        }
        EXPECT_EQ(statuses, (std::map<int, int>{{200, share}, {429, kConnections * kEach - share}})) << account;
        EXPECT_EQ(first->BeginRead()->CountPlayerEvents(player.playerId, 0), share) << account;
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

// A channel's posts sent at once on two running services: each message takes an id of its own, the one that a report
// of it names.
TEST_F(PostgresRacesTest, PostsSentAtOnceInOneChannelEachHaveAnIdOfTheirOwn) {
    const std::vector<std::unique_ptr<test::ServiceProcess>> services = TwoServices();
    ASSERT_EQ(services.size(), 2u);
    constexpr int kPosters = 8;
    constexpr int kRounds = 3;
    std::vector<std::unique_ptr<test::ServiceHttp>> wires;
    std::vector<std::string> tickets;
    for (int i = 0; i < kPosters; ++i) {
        wires.push_back(std::make_unique<test::ServiceHttp>(services[i % 2]->Port()));
        tickets.push_back(wires.back()->SignInGuest("poster-" + std::to_string(i)).ticket);
        wires.back()->Call("AcceptUgcTerms", Json::Object({{"version", ChatRules::kTermsVersion}}), tickets.back());
    }
    std::set<std::string> ids;
    for (int round = 0; round < kRounds; ++round) {
        std::latch start(kPosters);
        std::vector<std::future<test::ServiceReply>> posts;
        for (int i = 0; i < kPosters; ++i) {
            posts.push_back(std::async(std::launch::async, [&, i] {
                start.arrive_and_wait();
                return wires[i]->Call("PostChatMessage", Json::Object({{"channel", "global"}, {"text", "hi"}}),
                                      tickets[i]);
            }));
        }
        for (auto& post : posts) {
            const Json answer = post.get().body["FunctionResult"];
            ASSERT_TRUE(answer["ok"].AsBool()) << answer.Dump();
            EXPECT_TRUE(ids.insert(answer["messageId"].AsString()).second) << answer.Dump();
        }
    }
    const Json read = wires[0]->Call("GetChatMessages", Json::Object({{"channel", "global"}}), tickets[0]).body;
    std::set<std::string> shown;
    for (const Json& message : read["FunctionResult"]["messages"].Items()) shown.insert(message["id"].AsString());
    EXPECT_EQ(shown, ids);
}

// The report that mutes a sender, sent on one service while the sender's posts go to the other: the sender's pace row
// keeps the mute and every post that was let through, whichever commits last. Each round races them afresh; the
// service's clock stands still, so that no post leaves the pace's window and the mute lasts however long they take,
// and the sender's calls are not limited.
TEST_F(PostgresRacesTest, AMuteAndThePostsBesideItAreAllKept) {
    const std::string clock = folders[0].Path() + "/clock";
    std::ofstream(clock) << now.ToIso() << '\n';
    const std::vector<std::unique_ptr<test::ServiceProcess>> services =
        TwoServices({"--clock-file", clock, "--account-rate", "0"});
    ASSERT_EQ(services.size(), 2u);
    constexpr int kPosts = ChatRules::kPostsPerWindow - 1;
    std::vector<std::unique_ptr<test::ServiceHttp>> posting;
    for (int i = 0; i < kPosts; ++i) posting.push_back(std::make_unique<test::ServiceHttp>(services[0]->Port()));
    const test::ServiceHttp::SignedIn sender = posting[0]->SignInGuest("chat-sender");
    posting[0]->Call("AcceptUgcTerms", Json::Object({{"version", ChatRules::kTermsVersion}}), sender.ticket);
    // Players of standing who may post, each from an address of its own: only their reports count.
    std::vector<std::unique_ptr<test::ServiceHttp>> reporting;
    std::vector<std::string> reporters;
    for (int i = 0; i < ChatRules::kReportsToHide; ++i) {
        const std::string reporter = "chat-reporter-" + std::to_string(i);
        test::AddVeteran(*first, reporter, reporter, now);
        reporting.push_back(
            std::make_unique<test::ServiceHttp>(services[1]->Port(), "127.0.0." + std::to_string(i + 2)));
        reporters.push_back(reporting.back()->SignInGuest(reporter).ticket);
        reporting.back()->Call("AcceptUgcTerms", Json::Object({{"version", ChatRules::kTermsVersion}}),
                               reporters.back());
    }
    const auto post = [&](test::ServiceHttp& http) {
        return http.Call("PostChatMessage", Json::Object({{"channel", "global"}, {"text", "hi"}}), sender.ticket)
            .body["FunctionResult"];
    };

    int lostMutes = 0;
    int lostPosts = 0;
    constexpr int kRounds = 40;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    int round = 0;
    for (; round < kRounds && std::chrono::steady_clock::now() < deadline; ++round) {
        {
            std::unique_ptr<Transaction> tx = first->Begin();
            tx->DeleteRow("chat_pace", sender.playerId);
            tx->Commit();
        }
        const Json reported = post(*posting[0]);
        ASSERT_TRUE(reported["ok"].AsBool()) << reported.Dump();
        const Json report = Json::Object({{"channel", "global"}, {"messageId", reported["messageId"]}});
        for (int r = 0; r + 1 < ChatRules::kReportsToHide; ++r)
            ASSERT_FALSE(reporting[r]
                             ->Call("ReportChatMessage", report, reporters[r])
                             .body["FunctionResult"]["autoModerated"]
                             .AsBool());
        std::latch start(kPosts + 1);
        auto muting = std::async(std::launch::async, [&] {
            start.arrive_and_wait();
            return reporting.back()->Call("ReportChatMessage", report, reporters.back()).body["FunctionResult"];
        });
        std::vector<std::future<Json>> posts;
        for (int i = 0; i < kPosts; ++i) {
            posts.push_back(std::async(std::launch::async, [&, i] {
                start.arrive_and_wait();
                return post(*posting[i]);
            }));
        }
        int letThrough = 1;
        for (auto& answer : posts) letThrough += answer.get()["ok"].AsBool() ? 1 : 0;
        ASSERT_TRUE(muting.get()["autoModerated"].AsBool());
        const Json pace = Json::Parse(first->BeginRead()->FindRow("chat_pace", sender.playerId).value_or("{}"))
                              .value_or(Json::Object());
        lostMutes += pace["mutedUntilMs"].AsInt64() == now.UnixMilliseconds() + ChatRules::kAutoMuteMs ? 0 : 1;
        lostPosts += static_cast<int>(pace["recentPostsMs"].Items().size()) == letThrough ? 0 : 1;
    }
    EXPECT_EQ(lostMutes, 0) << "rounds of " << round << " whose mute a post wrote away";
    EXPECT_EQ(lostPosts, 0) << "rounds of " << round << " whose report wrote a post's place in the pace away";
    EXPECT_EQ(post(*posting[0])["error"].AsString(), "muted");
}

// A deletion takes a guild's rows in the raid functions' order, the guild before its raid: a raider who holds the guild
// and then asks for the raid while a deletion waits for the guild is not met by a deadlock.
TEST_F(PostgresRacesTest, ADeletionLocksAGuildBeforeItsRaidAsTheRaidersDo) {
    const std::string guildId =
        As(*first, players[0], "GuildCreate",
           Json::Object({{"requestId", "found"}, {"name", "Ash"}}))["FunctionResult"]["guild"]["id"]
            .AsString();
    ASSERT_FALSE(guildId.empty());
    ASSERT_TRUE(
        As(*first, players[1], "GuildJoin", Json::Object({{"guildId", guildId}}))["FunctionResult"]["ok"].AsBool());
    {
        std::unique_ptr<Transaction> tx = first->Begin();
        SaveGuildRaid(*tx, guildId, {.contributions = {{.playerId = players[1], .totalDamage = 100}}});
        tx->Commit();
    }
    std::unique_ptr<Transaction> raider = first->Begin();
    ASSERT_TRUE(LoadGuildForUpdate(*raider, guildId));
    auto deletion = std::async(std::launch::async, [&] { return As(*second, players[1], "DeleteMyAccount"); });
    postgres::Connection watch(cluster.Url());
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (watch.Run("SELECT count(*) FROM pg_stat_activity WHERE wait_event_type = 'Lock'").Integer(0, 0) == 0) {
        ASSERT_LT(std::chrono::steady_clock::now(), deadline) << "the deletion never waited for the guild";
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    LoadGuildRaidForUpdate(*raider, guildId);
    raider->Commit();
    EXPECT_TRUE(deletion.get()["FunctionResult"]["success"].AsBool());
    EXPECT_EQ(test::TimesLogged("met a conflict"), 0) << "the deletion and the raider waited for each other";
}

// On two running services again: the leader removes raiders on one while each claims on the other, twice. A removal
// writes the raider's own row as the raider's claim reads it; whoever comes first, the tier is paid once and no call
// fails.
TEST_F(PostgresRacesTest, RaidersRemovedWhileTheyClaimArePaidOnceAndNoCallFails) {
    const std::vector<std::unique_ptr<test::ServiceProcess>> services = TwoServices();
    ASSERT_EQ(services.size(), 2u);
    std::vector<test::ServiceHttp::SignedIn> raiders;
    for (int i = 0; i < kPlayers; ++i) {
        raiders.push_back(test::ServiceHttp(services[0]->Port()).SignInGuest("raider-" + std::to_string(i)));
        PlayerProfile profile = NewServerProfile(raiders.back().playerId, now);
        profile.gems = 500;
        std::unique_ptr<Transaction> tx = first->Begin();
        tx->SaveProfile(raiders.back().playerId, {profile.progressionRevision, ToJsonText(profile)});
        tx->SaveRow("ugc_terms", {raiders.back().playerId, ChatRules::kTermsVersion});
        tx->Commit();
    }
    test::ServiceHttp leader(services[0]->Port());
    const std::string guildId =
        leader.Call("GuildCreate", Json::Object({{"requestId", "found"}, {"name", "Ash"}}), raiders[0].ticket)
            .body["FunctionResult"]["guild"]["id"]
            .AsString();
    ASSERT_FALSE(guildId.empty());
    RaidBossDefinition boss;
    boss.rewardTiers = {{.damageThreshold = 40'000, .gold = 10'000}};
    GuildRaidRow row{.raid = RaidStartRules::NewRaid({.boss = &boss, .memberCount = kPlayers, .now = now.Ticks()}),
                     .cycle = 1};
    std::map<std::string, int64_t> gold;
    for (int i = 1; i < kPlayers; ++i) {
        const test::ServiceReply joined =
            test::ServiceHttp(services[1]->Port())
                .Call("GuildJoin", Json::Object({{"guildId", guildId}}), raiders[i].ticket);
        ASSERT_TRUE(joined.body["FunctionResult"]["ok"].AsBool()) << joined.text;
        row.contributions.push_back({.playerId = raiders[i].playerId, .totalDamage = 100'000, .attempts = 1});
        row.totalDamage += 100'000;
        gold[raiders[i].playerId] = GoldOf(raiders[i].playerId);
    }
    std::unique_ptr<Transaction> tx = first->Begin();
    SaveGuildRaid(*tx, guildId, row);
    tx->Commit();

    std::latch start(kPlayers);
    auto kicks = std::async(std::launch::async, [&] {
        start.arrive_and_wait();
        std::vector<test::ServiceReply> replies;
        for (int i = 1; i < kPlayers; ++i)
            replies.push_back(
                leader.Call("GuildKick", Json::Object({{"targetPlayerId", raiders[i].playerId}}), raiders[0].ticket));
        return replies;
    });
    std::vector<std::future<std::vector<test::ServiceReply>>> claims;
    for (int i = 1; i < kPlayers; ++i) {
        claims.push_back(std::async(std::launch::async, [&, i] {
            test::ServiceHttp http(services[1]->Port());
            start.arrive_and_wait();
            std::vector<test::ServiceReply> replies;
            for (const char* id : {"claim", "again"})
                replies.push_back(http.Call("RaidClaim", Json::Object({{"requestId", id}}), raiders[i].ticket));
            return replies;
        }));
    }
    for (const test::ServiceReply& kick : kicks.get())
        EXPECT_TRUE(kick.body["FunctionResult"]["ok"].AsBool()) << kick.text;
    for (int i = 1; i < kPlayers; ++i) {
        const std::string& id = raiders[i].playerId;
        int paid = 0;
        for (const test::ServiceReply& claim : claims[i - 1].get()) {
            ASSERT_TRUE(claim.Ok() && claim.body.Has("FunctionResult")) << claim.text;
            paid += claim.body["FunctionResult"]["ok"].AsBool() ? 1 : 0;
        }
        // Removed before both claims, the player finds the tier waiting as their own.
        paid += leader.Call("RaidClaim", Json::Object({{"requestId", "late"}}), raiders[i].ticket)
                        .body["FunctionResult"]["ok"]
                        .AsBool()
                    ? 1
                    : 0;
        EXPECT_EQ(paid, 1) << id;
        EXPECT_EQ(GoldOf(id), gold[id] + 10'000) << id;
    }
}

}  // namespace
}  // namespace qv::service
