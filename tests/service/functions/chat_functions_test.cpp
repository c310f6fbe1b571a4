#include "function_fixture.h"
#include "guild/rules/chat_rules.h"
#include "service/store/store.h"

namespace qv::test {
namespace {

class ChatFunctionsTest : public FunctionTest {
protected:
    ChatFunctionsTest() {
        for (const char* id : {"P2", "P3", "P4"}) AddPlayer(id);
        for (const char* id : {"P1", "P2", "P3", "P4"}) {
            auto tx = store->Begin();
            tx->SetDisplayName(id, std::string("Hero") + id);
            tx->Commit();
            As(id, "AcceptUgcTerms", Json::Object({{"version", ChatRules::kTermsVersion}}));
        }
        ChangeProfile([](PlayerProfile& profile) { profile.gems = 500; });
    }
    Json As(const std::string& who, std::string_view function, Json parameter = Json::Object(),
            const std::string& address = {}) {
        const Json request = Json::Object({{"FunctionName", function}, {"FunctionParameter", std::move(parameter)}});
        return service::RunFunction(*store, who, request, now, nullptr, {}, address)["FunctionResult"];
    }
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
    EXPECT_TRUE(Post("P1", "  hello\x01 there ")["ok"].AsBool());
    Post("P2", "hi <b>all</b>\u202E");      // an override would turn the lines after it round
    Post("P1", "one\u2028line\u2029only");  // a separator breaks the line as a newline does
    EXPECT_EQ(Texts("P3"), (Texts_{"hello there", "hi <b>all</b>", "onelineonly"}));
    const Json first = As("P3", "GetChatMessages", Json::Object({{"channel", "global"}}))["messages"].At(0);
    EXPECT_EQ(first["name"].AsString(), "HeroP1");
    EXPECT_EQ(first["playerId"].AsString(), "P1");

    for (int i = 0; i < 230; ++i) Post(i % 2 ? "P1" : "P2", "n" + std::to_string(i));
    const Texts_ texts = Texts("P3");
    ASSERT_EQ(texts.size(), 50u);
    EXPECT_EQ(texts.front(), "n180");
    EXPECT_EQ(texts.back(), "n229");
    // The channel forgot what lies beyond the kept messages.
    EXPECT_TRUE(store->BeginRead()->ReadChannel("chat:global", 0, 1).front().sequence > 30);
}

TEST_F(ChatFunctionsTest, PostsNeedTheTermsACalmPaceAndCleanTextAndAGuildNeedsMembers) {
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
    for (const auto& c : refused) EXPECT_EQ(Post("P1", c.text)["error"].AsString(), c.error) << c.text;
    EXPECT_TRUE(Post("P1", "skyscraper kysa is fine")["ok"].AsBool());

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
    EXPECT_FALSE(report("P2")["duplicate"].AsBool());
    EXPECT_TRUE(report("P2")["duplicate"].AsBool());
    EXPECT_EQ(Texts("P2"), (Texts_{"kind words"}));
    EXPECT_EQ(Texts("P3"), (Texts_{"rude words", "kind words"}));
    EXPECT_EQ(
        As("P1", "ReportChatMessage", Json::Object({{"channel", "global"}, {"messageId", "2"}}))["error"].AsString(),
        "invalid_request");  // nobody reports themselves

    report("P3");
    EXPECT_TRUE(report("P4")["autoModerated"].AsBool());
    EXPECT_EQ(Texts("P1"), (Texts_{"kind words"}));
    const Json muted = Post("P1", "again");
    EXPECT_EQ(muted["error"].AsString(), "muted");
    EXPECT_EQ(muted["mutedUntilUtc"].AsInt64(), now.AddSeconds(-3).UnixMilliseconds() + ChatRules::kAutoMuteMs);
    now = now.AddHours(1);
    EXPECT_TRUE(Post("P1", "sorry")["ok"].AsBool());
}

// Guests cost nothing: reports count towards hiding a message only from players who may post themselves, and once
// for each address, so that a few new accounts on one address silence nobody.
TEST_F(ChatFunctionsTest, OnlyPlayersWhoMayPostCountTowardsHidingAMessageOncePerAddress) {
    Post("P1", "fine words");
    const auto report = [&](const std::string& who, const std::string& address) {
        return As(who, "ReportChatMessage", Json::Object({{"channel", "global"}, {"messageId", "1"}}), address);
    };
    for (const char* guest : {"G1", "G2", "G3"}) {
        AddPlayer(guest);
        EXPECT_FALSE(report(guest, std::string("203.0.113.") + guest[1])["autoModerated"].AsBool()) << guest;
    }
    EXPECT_EQ(Texts("P4"), (Texts_{"fine words"})) << "guests that never accepted the rules";
    EXPECT_EQ(Texts("G1"), Texts_{}) << "hidden from its reporter all the same";
    for (const char* player : {"P2", "P3", "P4"})
        EXPECT_FALSE(report(player, "198.51.100.9")["autoModerated"].AsBool());
    EXPECT_TRUE(Post("P1", "still here")["ok"].AsBool()) << "three players of one address count once";

    AddPlayer("P5");
    As("P5", "AcceptUgcTerms", Json::Object({{"version", ChatRules::kTermsVersion}}));
    EXPECT_FALSE(report("P5", "198.51.100.10")["autoModerated"].AsBool());
    AddPlayer("P6");
    As("P6", "AcceptUgcTerms", Json::Object({{"version", ChatRules::kTermsVersion}}));
    EXPECT_TRUE(report("P6", "198.51.100.11")["autoModerated"].AsBool()) << "the third address";
    EXPECT_EQ(Post("P1", "again")["error"].AsString(), "muted");
}

}  // namespace
}  // namespace qv::test
