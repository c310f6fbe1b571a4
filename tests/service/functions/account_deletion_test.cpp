// Deleting an account takes away what was the player's own, and leaves what the player shared for the others without
// naming the player: the guild goes on under its next leader, the chat, the feed and the raid show a deleted player,
// and the ladder keeps its ranks.
#include <chrono>

#include "function_fixture.h"
#include "guild/rules/chat_rules.h"
#include "guild/rules/guild_records.h"
#include "referral/rules/referral_rules.h"
#include "service/functions/chat.h"
#include "service/functions/chat_reports.h"
#include "service/social/arena_ladder.h"
#include "service/social/raids.h"
#include "support/wall_time.h"

namespace qv::test {
namespace {

// Runs whole service functions against a store with three players, P1 to P3, deletes one of them
// and checks what the others can still see. A test builds its state through As, or by writing rows
// straight into a transaction where no function call is needed, then calls DeleteMyAccount and
// looks again through As or Reading. All the steps share one store and one clock, which As moves
// on, so the order of the calls is part of each test. Tables are also read by key, since a
// leftover row need not show in any function's answer.
class AccountDeletionTest : public FunctionTest {
protected:
    // The fixture's own player is among the three and is not added a second time. The name is
    // committed before As runs, because As works on the store and not on this transaction. The
    // terms are accepted here so that the tests can post to the chat without a step of their own.
    AccountDeletionTest() {
        for (const char* id : {"P1", "P2", "P3"}) {
            if (std::string(id) != player) AddPlayer(id);
            auto tx = store->Begin();
            tx->SetDisplayName(id, std::string("Hero") + id);
            tx->Commit();
            As(id, "AcceptUgcTerms", Json::Object({{"version", ChatRules::kTermsVersion}}));
            Change(id, [](PlayerProfile& profile) { profile.gems = 500; });
        }
    }

    // Returns only the FunctionResult part of the reply, so callers test "ok" or "success"
    // directly. The clock moves with every call, reads included: two calls in a row run three
    // seconds apart.
    Json As(const std::string& who, std::string_view function, Json parameter = Json::Object()) {
        now = now.AddSeconds(3);  // the chat's pace
        const Json request = Json::Object({{"FunctionName", function}, {"FunctionParameter", std::move(parameter)}});
        return service::RunFunction(*store, who, request, now)["FunctionResult"];
    }
    // The edit is applied to a fresh server profile, not to the stored one, and the result is
    // saved over it. Two calls for one player therefore do not add up: the second keeps nothing of
    // the first one's edit. Use it for setting up.
    template <class Edit>
    void Change(const std::string& who, Edit edit) {
        auto tx = store->BeginForPlayer(who);
        PlayerProfile profile = service::NewServerProfile(who, now);
        edit(profile);
        tx->SaveProfile(who, {profile.progressionRevision, ToJsonText(profile)});
        tx->Commit();
    }
    // No guild is named for the "guild" channel, so the reader decides which guild's chat comes
    // back.
    Json Messages(const std::string& reader, const std::string& channel) {
        return As(reader, "GetChatMessages", Json::Object({{"channel", channel}}))["messages"];
    }
    // Hands back the callback's result by value, so it outlives the transaction, which ends with
    // this call.
    template <class Read>
    auto Reading(Read read) {
        auto tx = store->BeginRead();
        return read(*tx);
    }
};

// P1 founds the guild and P2 joins, so P2 is the only possible heir. P1 posts before P2 in both
// channels, which is why index 0 is P1's message and index 1 is P2's in every check below.
TEST_F(AccountDeletionTest, TheGuildGoesOnUnderItsHeirAndWhatWasSharedShowsADeletedPlayer) {
    const Json made = As("P1", "GuildCreate", Json::Object({{"requestId", "found"}, {"name", "Dawnguard"}}));
    const std::string guildId = made["guild"]["id"].AsString();
    ASSERT_TRUE(As("P2", "GuildJoin", Json::Object({{"guildId", guildId}}))["ok"].AsBool());
    for (const char* channel : {"guild", "global"}) {
        ASSERT_TRUE(
            As("P1", "PostChatMessage", Json::Object({{"channel", channel}, {"text", "from one"}}))["ok"].AsBool());
        ASSERT_TRUE(
            As("P2", "PostChatMessage", Json::Object({{"channel", channel}, {"text", "from two"}}))["ok"].AsBool());
    }
    {
        // The raid is written straight to its row, with P1 in both lists, because the two are
        // treated differently: the contribution must stay with its 900 damage but no name, while
        // the attempt must go.
        auto tx = store->Begin();
        service::GuildRaidRow raid;
        raid.contributions.push_back({.playerId = "P1", .playerName = "HeroP1", .totalDamage = 900, .attempts = 2});
        raid.contributions.push_back({.playerId = "P2", .playerName = "HeroP2", .totalDamage = 100, .attempts = 1});
        raid.attempts.push_back({.ticket = "t1", .playerId = "P1"});
        service::SaveGuildRaid(*tx, guildId, raid);
        tx->Commit();
    }

    const Json global = Messages("P3", "global");
    // Two reports in opposite directions: P3 reports message 0, which is P1's, and P1 reports
    // message 1, which is P2's. P1 is thus the author in one and the reporter in the other.
    ASSERT_TRUE(As("P3", "ReportChatMessage",
                   Json::Object({{"channel", "global"}, {"messageId", global.At(0)["id"].AsString()}}))["ok"]
                    .AsBool());
    ASSERT_TRUE(As("P1", "ReportChatMessage",
                   Json::Object({{"channel", "global"}, {"messageId", global.At(1)["id"].AsString()}}))["ok"]
                    .AsBool());

    const Json receipt = As("P1", "DeleteMyAccount");
    ASSERT_TRUE(receipt["success"].AsBool()) << receipt.Dump();

    // A reply that does not parse becomes an empty record, which the check of the id then catches.
    const GuildRecord guild = FromJson<GuildRecord>(As("P2", "GuildGetCurrent")["guild"]).value_or(GuildRecord{});
    EXPECT_EQ(guild.id, guildId);
    EXPECT_EQ(guild.leaderPlayerId, "P2");
    EXPECT_EQ(guild.members.size(), 1u);
    for (const GuildActivityEntry& entry : guild.recentActivity) {
        EXPECT_NE(entry.actorPlayerId, "P1");
        // An entry without an actor's id is either the guild's own System entry or one whose
        // player was removed; only the second kind has to carry the placeholder name.
        if (entry.actorPlayerId.empty() && entry.kind != GuildActivityKind::System) {
            EXPECT_EQ(entry.actor, "deleted player");
        }
    }
    for (const char* channel : {"guild", "global"}) {
        const Json messages = Messages("P2", channel);
        ASSERT_EQ(messages.Size(), 2u) << channel;
        EXPECT_EQ(messages.At(0)["name"].AsString(), "deleted player");
        EXPECT_EQ(messages.At(0)["playerId"].AsString(), "");
        EXPECT_EQ(messages.At(0)["text"].AsString(), "from one");
        EXPECT_EQ(messages.At(1)["name"].AsString(), "HeroP2");
    }
    const service::GuildRaidRow raid = Reading([&](auto& tx) { return service::LoadGuildRaidForUpdate(tx, guildId); });
    ASSERT_EQ(raid.contributions.size(), 2u);
    EXPECT_EQ(raid.contributions[0].playerName, "deleted player");
    EXPECT_EQ(raid.contributions[0].playerId, "");
    EXPECT_EQ(raid.contributions[0].totalDamage, 900);
    EXPECT_TRUE(raid.attempts.empty());
    Reading([](service::Transaction& tx) {
        for (const char* table : {"guild_members", "ugc_terms", "chat_pace"})
            EXPECT_FALSE(tx.FindRow(table, "P1")) << table;
        // Neither the reports about the player nor those that the player made name the player, nor their notes.
        for (const char* table : {"chat_reports", "chat_reports_by_author"}) {
            for (const service::SharedRow& row : tx.ScanRows(table, "", "", 10)) {
                // The key is searched for P1 anywhere in it, as ids are joined with other parts
                // there. The value is searched with the quotes, which finds a JSON string that is
                // exactly P1 and not a longer one that ends in it.
                EXPECT_EQ(row.key.find("P1"), std::string::npos) << table << " " << row.key;
                EXPECT_EQ(row.value.find("\"P1\""), std::string::npos) << table << " " << row.value;
            }
        }
        // Two reports went in and one row is left, so the deletion neither keeps both nor clears
        // the table.
        EXPECT_EQ(tx.ScanRows("chat_reports", "", "", 10).size(), 1u);
        return 0;
    });
}

// A deletion finds the reports about the player by their author's key: it takes no longer among many others' reports
// than among a few, where it once read and parsed every report with SQLite's writer held.
TEST_F(AccountDeletionTest, TheReportsAboutAPlayerAreFoundWithoutReadingEveryReport) {
    const auto report = [](service::Transaction& tx, const std::string& author, int n) {
        service::KeepChatReport(tx, fmt::format("R{}:chat:global:{}", n, n),
                                Json::Object({{"reportedPlayerId", author}, {"text", "hello"}}), author);
    };
    const auto fill = [&](int from, int to) {
        auto tx = store->Begin();
        for (int n = from; n < to; ++n) report(*tx, "P2", n);
        tx->Commit();
    };
    // Every run has an author of its own with exactly one report, numbered from 1,000,000 up:
    // round 1, run 3 takes 1,000,013. That stays clear of the numbers used by fill, which end
    // below 30,000, and of the other round's. Only the forgetting is timed; writing the report and
    // committing are left out.
    const auto quickestForgetting = [&](int round) {
        return Quickest(5, [&](int i) {
            auto tx = store->Begin();
            const std::string author = fmt::format("gone-{}-{}", round, i);
            const int n = 1'000'000 + round * 10 + i;
            report(*tx, author, n);
            const double ms = WallMilliseconds([&] { service::ForgetReportedAuthor(*tx, author); });
            const std::string kept = tx->FindRow("chat_reports", fmt::format("R{}:chat:global:{}", n, n)).value_or("");
            EXPECT_EQ(kept.find(author), std::string::npos) << kept;
            tx->Commit();
            return ms;
        });
    };
    fill(0, 100);
    const double amongFew = quickestForgetting(0);
    // Adds to the first 100 and brings the filled reports to 30,000, about 300 times as many.
    fill(100, 30'000);
    const double amongMany = quickestForgetting(1);
    // The factor and the 2 ms leave room for noise when the times are tiny: 0.2 ms among few
    // allows 3 ms among many. A scan of the whole table would grow with the 300-fold rows and
    // overshoot that.
    EXPECT_LT(amongMany, amongFew * 5 + 2)
        << "among 100 reports " << amongFew << " ms, among 30,000 " << amongMany << " ms";
}

// A guild left before keeps the player's messages and the entry of the leaving, which must not name the player either.
TEST_F(AccountDeletionTest, AGuildLeftBeforeShowsADeletedPlayerToo) {
    const std::string left =
        As("P2", "GuildCreate", Json::Object({{"requestId", "found"}, {"name", "Dawnguard"}}))["guild"]["id"]
            .AsString();
    ASSERT_TRUE(As("P1", "GuildJoin", Json::Object({{"guildId", left}}))["ok"].AsBool());
    ASSERT_TRUE(As("P1", "PostChatMessage", Json::Object({{"channel", "guild"}, {"text", "farewell"}}))["ok"].AsBool());
    As("P1", "GuildLeave");
    // P1 now belongs to another guild, so the deletion cannot reach Dawnguard through the current
    // membership.
    ASSERT_TRUE(
        As("P1", "GuildCreate", Json::Object({{"requestId", "found-1"}, {"name", "Duskguard"}}))["ok"].AsBool());
    ASSERT_TRUE(As("P1", "DeleteMyAccount")["success"].AsBool());

    const Json messages = Messages("P2", "guild");
    ASSERT_EQ(messages.Size(), 1u);
    EXPECT_EQ(messages.At(0)["name"].AsString(), "deleted player");
    EXPECT_EQ(messages.At(0)["playerId"].AsString(), "");
    const GuildRecord guild = FromJson<GuildRecord>(As("P2", "GuildGetCurrent")["guild"]).value_or(GuildRecord{});
    ASSERT_EQ(guild.id, left);
    bool leaving = false;
    for (const GuildActivityEntry& entry : guild.recentActivity) {
        EXPECT_NE(entry.actorPlayerId, "P1");
        // Stays false when there is no entry of the leaving at all, so a dropped entry fails the
        // test just as a named one does.
        if (entry.kind == GuildActivityKind::Left) leaving = entry.actor == "deleted player";
    }
    EXPECT_TRUE(leaving) << "the entry of the leaving";
    // The rows of guild_history start with the player's id, and none may remain under P1 once the
    // former guilds have been dealt with.
    EXPECT_FALSE(Reading([](service::Transaction& tx) { return tx.ScanRows("guild_history", "P1:", "", 10).size(); }));
}

TEST_F(AccountDeletionTest, ALastMemberClosesTheGuildAndTheLadderKeepsItsRanks) {
    As("P1", "GuildCreate", Json::Object({{"requestId", "found"}, {"name", "Dawnguard"}}));
    // Both ranks are taken before the deletion: P2 must still hold its own afterwards, and P1's
    // old rank must still be filled by a row, now under a replacement id.
    const int rankOfOne = As("P1", "GetMyLadderEntry")["rank"].AsInt();
    const int rankOfTwo = As("P2", "GetMyLadderEntry")["rank"].AsInt();
    As("P1", "DeleteMyAccount");

    // The name is free again.
    EXPECT_TRUE(
        As("P3", "GuildCreate", Json::Object({{"requestId", "found-3"}, {"name", "DAWNGUARD"}}))["ok"].AsBool());
    EXPECT_EQ(As("P2", "GetMyLadderEntry")["rank"].AsInt(), rankOfTwo);
    const Json page =
        As("P2", "GetLadderPage", Json::Object({{"startRank", rankOfOne}, {"count", 1}}))["entries"].At(0);
    EXPECT_EQ(page["displayName"].AsString(), "deleted player");
    EXPECT_TRUE(page["playerId"].AsString().starts_with("ai_deleted_")) << page.Dump();
    Reading([](service::Transaction& tx) {
        EXPECT_FALSE(tx.FindRow("arena_ladder", "player:P1"));
        EXPECT_FALSE(tx.FindRow("arena_defenses", "P1"));
        return 0;
    });
}

TEST_F(AccountDeletionTest, InviteCodesAreFreedAndTheInviterNoLongerListsTheFriend) {
    const std::string code = ReferralRules::CodeFor("P1");
    {
        auto tx = store->Begin();
        tx->SaveRow("referral_codes", {code, "P1"});
        // The binding gives the inviter, P3, and the reference RI1-x, but not the number in the
        // middle of the invitee row's key, so the row cannot be addressed from the binding alone.
        tx->SaveRow("referral_bindings", {"P1", R"({"referrerId":"P3","reference":"RI1-x","boundUtc":""})"});
        tx->SaveRow("referral_invitees", {"P3:000000000000001:RI1-x", "P1"});
        // P2's row shares the prefix "P3:" with P1's and must survive: only the deleted friend
        // leaves the inviter's list.
        tx->SaveRow("referral_invitees", {"P3:000000000000002:RI1-y", "P2"});
        tx->Commit();
    }
    As("P1", "DeleteMyAccount");
    Reading([&](service::Transaction& tx) {
        EXPECT_FALSE(tx.FindRow("referral_codes", code));
        EXPECT_FALSE(tx.FindRow("referral_bindings", "P1"));
        EXPECT_FALSE(tx.FindRow("referral_invitees", "P3:000000000000001:RI1-x"));
        EXPECT_TRUE(tx.FindRow("referral_invitees", "P3:000000000000002:RI1-y"));
        return 0;
    });
}

TEST_F(AccountDeletionTest, ADeletedPlayersApplicationsLeaveTheGuildsLists) {
    // With this privacy value GuildJoin files an application instead of making a member, as the
    // count of two applicants below confirms.
    const Json made =
        As("P1", "GuildCreate", Json::Object({{"requestId", "found"}, {"name", "Dawnguard"}, {"privacy", 1}}));
    const std::string guildId = made["guild"]["id"].AsString();
    As("P2", "GuildJoin", Json::Object({{"guildId", guildId}}));
    As("P3", "GuildJoin", Json::Object({{"guildId", guildId}}));
    auto applicants = [&] {
        const Json guild = As("P1", "GuildGetCurrent")["guild"];
        return FromJson<GuildRecord>(guild).value_or(GuildRecord{}).pendingApplicants.size();
    };
    ASSERT_EQ(applicants(), 2u);
    As("P2", "DeleteMyAccount");
    EXPECT_EQ(applicants(), 1u);

    // An application that no table noted (one sent before) is only taken off the list when it is reviewed.
    {
        auto tx = store->Begin();
        // The key is the applicant's id followed by the guild's. Without this row P3's deletion
        // has nothing that leads to the guild, so the name is still listed when the leader reviews
        // it.
        tx->DeleteRow("guild_applications", "P3:" + guildId);
        tx->Commit();
    }
    As("P3", "DeleteMyAccount");
    const Json reviewed =
        As("P1", "GuildReviewApplication", Json::Object({{"applicantPlayerId", "P3"}, {"approve", true}}));
    // Approving an applicant who is gone still answers ok, but it only clears the list: P1 stays
    // the single member and no membership row appears for P3.
    ASSERT_TRUE(reviewed["ok"].AsBool()) << reviewed.Dump();
    const GuildRecord guild = FromJson<GuildRecord>(reviewed["guild"]).value_or(GuildRecord{});
    EXPECT_EQ(guild.members.size(), 1u);
    EXPECT_TRUE(guild.pendingApplicants.empty());
    EXPECT_FALSE(Reading([](service::Transaction& tx) { return tx.FindRow("guild_members", "P3"); }));
}

}  // namespace
}  // namespace qv::test
