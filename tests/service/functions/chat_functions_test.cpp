/*
 * Runs the chat functions of the service against a test store and checks who may post, read and
 * report, and what a report does to a message and its sender. The fixture prepares four players
 * who have a name and accepted terms, and its helpers send each request in the name of a chosen
 * player at the shared time `now`. Posting through Post moves that clock forward, while a direct
 * As call leaves it standing, and the checks on pace and on the length of a mute rest on this
 * difference. Reports build up in the store during a test, so the order of the calls decides which
 * report tips a message into hiding.
 */
#include "function_fixture.h"
#include "guild/rules/chat_rules.h"
#include "service/functions/new_profile.h"
#include "service/store/store.h"
#include "support/veteran_account.h"

namespace qv::test {
namespace {

class ChatFunctionsTest : public FunctionTest {
protected:
    ChatFunctionsTest() {
        for (const char* id : {"P2", "P3", "P4"}) AddVeteran(*store, id, "", now);
        // Both steps matter to the tests below: a player who has not accepted the terms is refused
        // with terms_required, and the name set here is the one that messages carry, "HeroP1" for
        // P1.
        for (const char* id : {"P1", "P2", "P3", "P4"}) {
            auto tx = store->Begin();
            tx->SetDisplayName(id, std::string("Hero") + id);
            tx->Commit();
            As(id, "AcceptUgcTerms", Json::Object({{"version", ChatRules::kTermsVersion}}));
        }
        ChangeProfile([](PlayerProfile& profile) { profile.gems = 500; });
    }
    // Goes through RunFunction, the service's own entry, and hands back the inner FunctionResult,
    // so a refusal reads as its "error" field. The address is where the caller seems to come from;
    // reports are weighed by it.
    Json As(const std::string& who, std::string_view function, Json parameter = Json::Object(),
            const std::string& address = {}) {
        const Json request = Json::Object({{"FunctionName", function}, {"FunctionParameter", std::move(parameter)}});
        return service::RunFunction(*store, who, request, now, nullptr, {}, address)["FunctionResult"];
    }
    // The clock moves before the message is sent, so a test that compares times after a Post must
    // take these three seconds off again. It moves for a refused post too.
    Json Post(const std::string& who, const std::string& text, const std::string& channel = "global") {
        now = now.AddSeconds(3);  // a calm pace
        return As(who, "PostChatMessage", Json::Object({{"channel", channel}, {"text", text}}));
    }
    std::vector<std::string> Texts(const std::string& who, const std::string& channel = "global") {
        std::vector<std::string> texts;
        const Json answer = As(who, "GetChatMessages", Json::Object({{"channel", channel}}));
        for (const Json& m : answer["messages"].Items()) texts.push_back(m["text"].AsString());
        return texts;
    }
};

using Texts_ = std::vector<std::string>;

TEST_F(ChatFunctionsTest, MessagesAreKeptInOrderUpToTheLimitAndReadNewestFifty) {
    // The control character and the outer spaces go, and the inner space stays: "hello there".
    EXPECT_TRUE(Post("P1", "  hello\x01 there ")["ok"].AsBool());
    Post("P2", "hi <b>all</b>\u202E");      // an override would turn the lines after it round
    // The separators are removed and no space takes their place, hence "onelineonly" below.
    Post("P1", "one\u2028line\u2029only");  // a separator breaks the line as a newline does
    EXPECT_EQ(Texts("P3"), (Texts_{"hello there", "hi <b>all</b>", "onelineonly"}));
    const Json first = As("P3", "GetChatMessages", Json::Object({{"channel", "global"}}))["messages"].At(0);
    EXPECT_EQ(first["name"].AsString(), "HeroP1");
    EXPECT_EQ(first["playerId"].AsString(), "P1");

    // The two senders take turns, so each posts once in six seconds and stays within the pace. The
    // reader gets the last 50 of n0 to n229, which are n180 to n229, oldest first.
    for (int i = 0; i < 230; ++i) Post(i % 2 ? "P1" : "P2", "n" + std::to_string(i));
    const Texts_ texts = Texts("P3");
    ASSERT_EQ(texts.size(), 50u);
    EXPECT_EQ(texts.front(), "n180");
    EXPECT_EQ(texts.back(), "n229");
    // The channel forgot what lies beyond the kept messages.
    EXPECT_TRUE(store->BeginRead()->ReadChannel("chat:global", 0, 1).front().sequence > 30);
}

TEST_F(ChatFunctionsTest, PostsNeedTheTermsACalmPaceAndCleanTextAndAGuildNeedsMembers) {
    // P5 exists but has not accepted the terms. The text itself is harmless, so the refusal comes
    // from the missing terms.
    AddPlayer("P5");
    EXPECT_EQ(As("P5", "PostChatMessage", Json::Object({{"channel", "global"}, {"text", "hi"}}))["error"].AsString(),
              "terms_required");
    const struct {
        const char* text;
        const char* error;
    } refused[] = {{"see www.example.org", "blocked_content"},
                   {"call 555 123 4567 now", "blocked_content"},
                   {"mail me at a@b.io", "blocked_content"},
                   {"free gems here", "blocked_content"},
                   {"   ", "invalid_request"}};
    // The blank text is refused as invalid_request and not as blocked_content, since nothing is
    // left of it once its spaces are trimmed.
    for (const auto& c : refused) EXPECT_EQ(Post("P1", c.text)["error"].AsString(), c.error) << c.text;
    EXPECT_TRUE(Post("P1", "skyscraper kysa is fine")["ok"].AsBool());

    // As is used in place of Post to keep the clock still: five messages at one instant pass and
    // the sixth is refused. Eleven seconds later the sender may post again. The same text repeated
    // is no reason for refusal here.
    for (int i = 0; i < 5; ++i) {
        EXPECT_TRUE(
            As("P2", "PostChatMessage", Json::Object({{"channel", "global"}, {"text", "spam"}}))["ok"].AsBool());
    }
    EXPECT_EQ(As("P2", "PostChatMessage", Json::Object({{"channel", "global"}, {"text", "spam"}}))["error"].AsString(),
              "rate_limited");
    now = now.AddSeconds(11);
    EXPECT_TRUE(As("P2", "PostChatMessage", Json::Object({{"channel", "global"}, {"text", "calm"}}))["ok"].AsBool());

    const Json made = As("P1", "GuildCreate", Json::Object({{"requestId", "g1"}, {"name", "Chatters"}}));
    const std::string guildId = made["guild"]["id"].AsString();
    EXPECT_TRUE(Post("P1", "guild only", "guild")["ok"].AsBool());
    EXPECT_EQ(Post("P3", "let me in", "guild")["error"].AsString(), "not_guild_member");
    // Naming the guild's id does not open its channel to an outsider. After joining, P3 reads it
    // without giving the id.
    EXPECT_EQ(
        As("P3", "GetChatMessages", Json::Object({{"channel", "guild"}, {"guildId", guildId}}))["error"].AsString(),
        "not_guild_member");
    As("P3", "GuildJoin", Json::Object({{"guildId", guildId}}));
    EXPECT_EQ(Texts("P3", "guild"), (Texts_{"guild only"}));
    EXPECT_EQ(std::ranges::count(Texts("P3"), "guild only"), 0);
}

TEST_F(ChatFunctionsTest, AReportHidesTheMessageFromItsReporterAndThreeHideItAndMuteTheSender) {
    Post("P1", "rude words");
    Post("P1", "kind words");
    const auto report = [&](const std::string& who) {
        return As(
            who, "ReportChatMessage",
            Json::Object(
                {{"channel", "global"}, {"messageId", "1"}, {"reportedPlayerId", "P1"}, {"reason", "inappropriate"}}));
    };
    // The second report of the same player is answered as a duplicate and does not count again: it
    // still takes P3 and P4 to reach three.
    EXPECT_FALSE(report("P2")["duplicate"].AsBool());
    EXPECT_TRUE(report("P2")["duplicate"].AsBool());
    EXPECT_EQ(Texts("P2"), (Texts_{"kind words"}));
    EXPECT_EQ(Texts("P3"), (Texts_{"rude words", "kind words"}));
    // The request leaves out the reported player, so the author is known from the stored message
    // and not from what the reporter says.
    EXPECT_EQ(
        As("P1", "ReportChatMessage", Json::Object({{"channel", "global"}, {"messageId", "2"}}))["error"].AsString(),
        "invalid_request");  // nobody reports themselves

    report("P3");
    EXPECT_TRUE(report("P4")["autoModerated"].AsBool());
    // Once three reports weigh, the message is gone for its author too, not just for those who
    // reported it.
    EXPECT_EQ(Texts("P1"), (Texts_{"kind words"}));
    const Json muted = Post("P1", "again");
    EXPECT_EQ(muted["error"].AsString(), "muted");
    // The mute runs from the moment of P4's report. Post has since moved the clock by three
    // seconds, so they are taken off; the refused post does not lengthen the mute.
    EXPECT_EQ(muted["mutedUntilUtc"].AsInt64(), now.AddSeconds(-3).UnixMilliseconds() + ChatRules::kAutoMuteMs);
    now = now.AddHours(1);
    EXPECT_TRUE(Post("P1", "sorry")["ok"].AsBool());
}

// Reports count towards hiding a message only from players of standing who may post themselves, and once for each
// address, so that neither guests nor a few players of one address silence anybody.
TEST_F(ChatFunctionsTest, OnlyPlayersOfStandingWhoMayPostCountTowardsHidingAMessageOncePerAddress) {
    Post("P1", "fine words");
    const auto report = [&](const std::string& who, const std::string& address) {
        return As(who, "ReportChatMessage", Json::Object({{"channel", "global"}, {"messageId", "1"}}), address);
    };
    for (const char* guest : {"G1", "G2", "G3"}) {
        AddPlayer(guest);
        // The digit of the guest's name ends the address, so each guest has an address of its own
        // and a shared one cannot be why these reports fail to count.
        EXPECT_FALSE(report(guest, std::string("203.0.113.") + guest[1])["autoModerated"].AsBool()) << guest;
    }
    EXPECT_EQ(Texts("P4"), (Texts_{"fine words"})) << "guests that never accepted the rules";
    EXPECT_EQ(Texts("G1"), Texts_{}) << "hidden from its reporter all the same";
    for (const char* player : {"P2", "P3", "P4"})
        EXPECT_FALSE(report(player, "198.51.100.9")["autoModerated"].AsBool());
    EXPECT_TRUE(Post("P1", "still here")["ok"].AsBool()) << "three players of one address count once";

    // The two newcomers must accept the terms, or their reports would not count. The shared
    // address above counts as one, P5 makes two and P6 makes three.
    for (const char* veteran : {"P5", "P6"}) {
        AddVeteran(*store, veteran, "", now);
        As(veteran, "AcceptUgcTerms", Json::Object({{"version", ChatRules::kTermsVersion}}));
    }
    EXPECT_FALSE(report("P5", "198.51.100.10")["autoModerated"].AsBool());
    EXPECT_TRUE(report("P6", "198.51.100.11")["autoModerated"].AsBool()) << "the third address";
    EXPECT_EQ(Post("P1", "again")["error"].AsString(), "muted");
}

// Every step that a new account takes costs nothing: the rules, a name, the lessons. However many such accounts report
// from however many addresses, and whatever else comes cheap (an old account never played, a new one however high, one
// player reporting again from elsewhere, the author, a muted player), nothing is hidden and nobody muted; each report
// is kept for review, marked by whether it weighed.
TEST_F(ChatFunctionsTest, NoCrowdOfFreeAccountsHidesAMessageOrMutesItsAuthor) {
    Post("P1", "an honest opinion");
    const auto report = [&](const std::string& who, const std::string& address) {
        return As(who, "ReportChatMessage",
                  Json::Object({{"channel", "global"}, {"messageId", "1"}, {"reportedPlayerId", "P1"}}), address);
    };
    constexpr int kGuests = 40;
    for (int i = 0; i < kGuests; ++i) {
        const std::string guest = "G" + std::to_string(i);
        AddPlayer(guest);
        As(guest, "AcceptUgcTerms", Json::Object({{"version", ChatRules::kTermsVersion}}));
        // Gives the guest what a free account can get, a name and a finished tutorial, and commits
        // it before the report is judged.
        auto tx = store->BeginForPlayer(guest);
        tx->SetDisplayName(guest, "Crowd" + std::to_string(i));
        PlayerProfile profile = service::NewServerProfile(guest, now);
        profile.tutorialComplete = true;  // as the client may write it
        tx->SaveProfile(guest, {profile.progressionRevision, ToJsonText(profile)});
        tx->Commit();
        const Json answer = report(guest, "203.0.113." + std::to_string(i));
        EXPECT_TRUE(answer["ok"].AsBool()) << answer.Dump();
        EXPECT_FALSE(answer["autoModerated"].AsBool()) << guest;
    }

    // Each row falls short in a single condition and meets the others: one level too low on an old
    // account, one day too young at a high level, no accepted terms, or a running mute. Dropping
    // any one of these checks in the service would let that row's report weigh.
    const struct {
        const char* who;
        Veteran standing;
        bool accepts;
        bool muted;
    } cheap[] = {
        {"Old", {.level = ChatRules::kReporterMinLevel - 1, .ageDays = 400}, true, false},  // kept, never played
        {"Fresh", {.level = 60, .ageDays = ChatRules::kReporterMinAccountAgeDays - 1}, true, false},
        {"Shy", {}, false, false},  // of standing, without the rules
        {"Muted", {}, true, true},
    };
    for (const auto& c : cheap) {
        AddVeteran(*store, c.who, "", now, c.standing);
        if (c.accepts) As(c.who, "AcceptUgcTerms", Json::Object({{"version", ChatRules::kTermsVersion}}));
        if (c.muted) {
            auto tx = store->Begin();
            // Writes the mute straight into the row that holds the player's pace, which spares the
            // test three reports against this player. It ends an hour from now, and the clock does
            // not move before the report.
            tx->SaveRow("chat_pace",
                        {c.who, Json::Object({{"mutedUntilMs", now.AddHours(1).UnixMilliseconds()}}).Dump()});
            tx->Commit();
        }
        // The row's index, 0 to 3, found from its place in the array. This needs c to be a
        // reference; a copy would not lie inside the array.
        const std::string address = "198.51.100." + std::to_string(&c - cheap);
        EXPECT_FALSE(report(c.who, address)["autoModerated"].AsBool()) << c.who;
    }
    // The first report is new and weighs; the four after it are duplicates although each comes
    // from another address. A player therefore counts once, wherever the reports come from.
    for (int i = 0; i < 5; ++i) {
        const Json again = report("P2", "192.0.2." + std::to_string(i));
        EXPECT_EQ(again["duplicate"].AsBool(), i > 0) << "one player of standing, from address " << i;
    }
    EXPECT_EQ(report("P1", "192.0.2.99")["error"].AsString(), "invalid_request") << "its own author";
    EXPECT_FALSE(report("P3", "192.0.2.50")["autoModerated"].AsBool()) << "the second that weighs";

    EXPECT_EQ(Texts("P4"), (Texts_{"an honest opinion"}));
    EXPECT_TRUE(Post("P1", "still heard")["ok"].AsBool());
    int kept = 0;
    int weighed = 0;
    // The limit of 1000 lies well above the 46 rows expected, so the scan does not cut the count
    // short.
    for (const service::SharedRow& row : store->BeginRead()->ScanRows("chat_reports", "", "", 1000)) {
        ++kept;
        weighed += Json::Parse(row.value).value_or(Json::Object())["weighed"].AsBool() ? 1 : 0;
    }
    // 40 guests, the 4 cheap accounts, and P2 and P3 make 46. P2's repeated reports and the
    // author's refused one leave no row. Of these, P2's and P3's are the 2 that weighed.
    EXPECT_EQ(kept, kGuests + 4 + 2) << "every report kept for review";
    EXPECT_EQ(weighed, 2);

    // Shows that the message was still within reach of moderation: one more report of standing,
    // after 44 that weighed nothing, hides it and mutes P1.
    EXPECT_TRUE(report("P4", "192.0.2.51")["autoModerated"].AsBool()) << "the third that weighs";
    EXPECT_EQ(Post("P1", "heard?")["error"].AsString(), "muted");
}

}  // namespace
}  // namespace qv::test
