// A service on SQLite where three players have played: a leader who founded a guild and spoke in its chat, a member
// who joined it and gave gold, and an outsider who spoke in the global channel. All three have accepted the community
// rules; the leader and the outsider are on the boards and have saved and reported something.
#pragma once

#include "core/profile/player_profile.h"
#include "guild/rules/chat_rules.h"
#include "running_service.h"
#include "service/store/sqlite/sqlite_connection.h"
#include "service/store/store.h"

namespace qv::test {

class PlayedService : public ServiceTest {
protected:
    void SetUp() override {
        leader = http.SignInGuest("hostile-leader");
        member = http.SignInGuest("hostile-member");
        outsider = http.SignInGuest("hostile-outsider");
        for (const auto* who : {&leader, &member, &outsider})
            http.Call("GetTrustedProfile", Json::Object(), who->ticket);
        Enrich({leader.playerId, member.playerId, outsider.playerId});
        for (const auto* who : {&leader, &member, &outsider}) {
            Result(*who, "AcceptUgcTerms", Json::Object({{"version", ChatRules::kTermsVersion}}));
        }

        const Json made = Result(leader, "GuildCreate",
                                 Json::Object({{"requestId", "found-1"}, {"name", "Night Watch"}, {"privacy", 0}}));
        ASSERT_TRUE(made["ok"].AsBool()) << made.Dump();
        guildId = made["guild"]["id"].AsString();
        ASSERT_TRUE(Result(member, "GuildJoin", Json::Object({{"guildId", guildId}}))["ok"].AsBool());
        ASSERT_TRUE(
            Result(leader, "PostChatMessage", Json::Object({{"channel", "guild"}, {"text", "Hold the gate"}}))["ok"]
                .AsBool());
        gift = Json::Object({{"requestId", "gift-1"}, {"amount", 1000}});
        ASSERT_TRUE(Result(member, "GuildDonate", gift)["ok"].AsBool());
        ASSERT_TRUE(
            Result(outsider, "PostChatMessage", Json::Object({{"channel", "global"}, {"text", "Hello all"}}))["ok"]
                .AsBool());
        for (const auto* who : {&leader, &outsider}) {
            Result(*who, "SyncRankingStats", Json::Object());
            wire->Post("/v1/user-data/update", Json::Object({{"Data", Json::Object({{"tutorialStep", "100"}})}}),
                       who->ticket);
            wire->Post("/v1/events", Json::Object({{"EventName", "session_start"}, {"Body", Json::Object()}}),
                       who->ticket);
        }
    }

    // Gold and gems enough for a guild and its gifts, written while the service is stopped.
    void Enrich(const std::vector<std::string>& players) {
        service.Kill();
        {
            auto store = service::OpenStore({folder.Path(), ""});
            for (const std::string& playerId : players) {
                auto tx = store->BeginForPlayer(playerId);
                PlayerProfile profile = FromJsonText<PlayerProfile>(tx->LoadProfile(playerId)->recordJson).value();
                profile.gems = 1'000;
                profile.gold = 50'000;
                ++profile.progressionRevision;
                tx->SaveProfile(playerId, {profile.progressionRevision, ToJsonText(profile)});
                tx->Commit();
            }
        }
        service.Restart();
        wire = std::make_unique<ServiceHttp>(service.Port());
    }

    Json Result(const ServiceHttp::SignedIn& who, const std::string& function, const Json& parameter) {
        const ServiceReply reply = wire->Call(function, parameter, who.ticket);
        EXPECT_TRUE(reply.Ok()) << function << ": " << reply.text;
        return reply.body["FunctionResult"];
    }

    // Everything that the service keeps for players, in one comparable text. Stored answers are left out: a refused
    // mutation keeps its answer under its id, so that the same request sent again is answered the same.
    std::string Stored() const {
        service::SqliteConnection db(folder.Path() + "/quorvane.db", true);
        std::string text;
        for (const char* query : {
                 "SELECT player_id || '|' || display_name || '|' || ifnull(name_key, '') FROM accounts ORDER BY 1",
                 "SELECT custom_id || '|' || player_id FROM custom_ids ORDER BY 1",
                 "SELECT player_id || '|' || progression_revision || '|' || record FROM profiles ORDER BY 1",
                 "SELECT player_id || '|' || key || '|' || value FROM user_data ORDER BY 1",
                 "SELECT board || '|' || player_id || '|' || value || '|' || extra FROM scores ORDER BY 1",
                 "SELECT tbl || '|' || key || '|' || value FROM shared_rows ORDER BY 1",
                 "SELECT channel || '|' || sequence || '|' || value FROM channel_entries ORDER BY 1",
             }) {
            service::SqliteStatement& rows = db.Prepare(query);
            while (rows.Step()) text += rows.Text(0) + '\n';
            text += "--\n";
        }
        return text;
    }

    ServiceHttp::SignedIn leader, member, outsider;
    std::unique_ptr<ServiceHttp> wire;
    std::string guildId;
    Json gift;
};

}  // namespace qv::test
