#include "base/hash.h"
#include "base/strings.h"
#include "economy/rules/economy_request_rules.h"
#include "function_fixture.h"
#include "guild/rules/chat_rules.h"
#include "guild/rules/guild_records.h"
#include "guild/rules/guild_rules.h"
#include "service/social/guilds.h"
#include "service/social/name_skeleton.h"
#include "service/store/store.h"

namespace qv::test {
namespace {

class GuildFunctionsTest : public FunctionTest {
protected:
    GuildFunctionsTest() {
        for (const char* id : {"P1", "P2", "P3", "P4"}) {
            if (std::string(id) != player) AddPlayer(id);
            auto tx = store->Begin();
            tx->SetDisplayName(id, std::string("Hero") + id);
            tx->Commit();
            As(id, "AcceptUgcTerms", Json::Object({{"version", ChatRules::kTermsVersion}}));
        }
        ChangeProfile([](PlayerProfile& profile) {
            profile.gems = 500;
            profile.gold = 50'000;
        });
    }

    Json As(const std::string& who, std::string_view function, Json parameter = Json::Object()) {
        const Json request = Json::Object({{"FunctionName", function}, {"FunctionParameter", std::move(parameter)}});
        return service::RunFunction(*store, who, request, now)["FunctionResult"];
    }
    GuildRecord Guild(const Json& answer) { return FromJson<GuildRecord>(answer["guild"]).value_or(GuildRecord{}); }

    // P1 leads a guild of the given privacy.
    GuildRecord Found(int privacy, std::string name = "Dawnguard") {
        const Json answer = As("P1", "GuildCreate",
                               Json::Object({{"requestId", "create-" + name}, {"name", name}, {"privacy", privacy}}));
        EXPECT_TRUE(answer["ok"].AsBool()) << answer.Dump();
        return Guild(answer);
    }
    static std::string Code(const Json& answer) { return answer["errorCode"].AsString(); }
    void GiveGems(const std::string& who, int gems) {
        const std::string self = std::exchange(player, who);
        ChangeProfile([gems](PlayerProfile& profile) { profile.gems = gems; });
        player = self;
    }
    int RoleOf(const std::string& who) {
        const GuildRecord guild = Guild(As(who, "GuildGetCurrent"));
        for (const GuildMember& member : guild.members)
            if (member.playerId == who) return member.rolePriority;
        return -1;
    }
};

TEST_F(GuildFunctionsTest, FoundingChargesOnceAndNamesAreUniqueWhateverTheirCase) {
    const GuildRecord guild = Found(0);
    EXPECT_EQ(guild.name, "Dawnguard");
    EXPECT_EQ(guild.leaderPlayerId, "P1");
    EXPECT_EQ(guild.leaderName, "HeroP1");
    EXPECT_EQ(guild.capacity, 20);
    EXPECT_EQ(Profile().gems, 300);
    EXPECT_EQ(Profile().playerGuildId, guild.id);

    // The same request again is its stored answer, not a second charge.
    As("P1", "GuildCreate", Json::Object({{"requestId", "create-Dawnguard"}, {"name", "Dawnguard"}, {"privacy", 0}}));
    EXPECT_EQ(Profile().gems, 300);
    EXPECT_EQ(Code(As("P1", "GuildCreate", Json::Object({{"requestId", "again"}, {"name", "Other"}}))),
              "AlreadyInGuild");
    EXPECT_EQ(Code(As("P2", "GuildCreate", Json::Object({{"requestId", "p2"}, {"name", "DAWNGUARD"}}))),
              "InsufficientGems");  // a new player has too few gems before the name is even looked at
}

TEST_F(GuildFunctionsTest, RefusesBadFoundingsAndKeepsPlayerTextWithoutControlCharacters) {
    const struct {
        const char* name;
        const char* code;
    } cases[] = {
        {"ab", "invalid_request"}, {"  \t ", "invalid_request"}, {"A name that is 29 letters lon", "invalid_request"}};
    for (const auto& c : cases) {
        EXPECT_EQ(
            Code(As("P1", "GuildCreate", Json::Object({{"requestId", std::string("r-") + c.name}, {"name", c.name}}))),
            c.code)
            << c.name;
    }
    const Json privacy =
        As("P1", "GuildCreate", Json::Object({{"requestId", "r-privacy"}, {"name", "Ashen"}, {"privacy", 2}}));
    EXPECT_EQ(Code(privacy), "invalid_request");  // final for the game's journal, which would send "Unknown" again
    EXPECT_EQ(privacy["errorMessage"].AsString(), "Choose open or invite-only.");
    EXPECT_EQ(Profile().gems, 500);
    const Json made = As("P1", "GuildCreate",
                         Json::Object({{"requestId", "ok"}, {"name", "  Ash\x01<b>en</b> "}, {"motto", "Hi\nthere"}}));
    EXPECT_EQ(Guild(made).name, "Ash<b>en</b>");  // stored as written; the game draws it literally
    EXPECT_EQ(Guild(made).motto, "Hithere");
}

// A name that only reads like a guild's (its case, a character that shows as nothing, a letter of another script
// that looks the same) is that guild's; a name must show something, keep its direction and carry few accents.
TEST_F(GuildFunctionsTest, ANameThatImitatesATakenOneOrShowsNothingIsRefused) {
    Found(0, "Emberwatch");
    GiveGems("P2", 500);
    const struct {
        const char* name;
        const char* code;
    } cases[] = {
        {"EMBERWATCH", "NameTaken"},
        {"Emberwatch\u200B", "NameTaken"},                     // a zero-width space
        {"Ember\u00ADwatch", "NameTaken"},                     // a soft hyphen
        {"\u0415mberwatch", "NameTaken"},                      // a Cyrillic capital ie
        {"\uFF25\uFF4D\uFF42\uFF45\uFF52watch", "NameTaken"},  // full-width letters
        {"Ernberwatch", "NameTaken"},                          // "rn" for "m"
        {"\u200B\u200B\u200B", "invalid_request"},
        {"\u3164\u3164\u3164", "invalid_request"},  // Hangul fillers, letters that show as nothing
        {"\u2800\u2800\u2800", "invalid_request"},  // Braille blanks, symbols that show as nothing
        {"\u2800 \u2800", "invalid_request"},
        {"\u115F\u1160\u2800\uFFA0", "invalid_request"},
        {"Ember\u3164watch", "NameTaken"},
        {"\u2800Emberwatch", "NameTaken"},  // a Braille blank draws as a space, which no name starts or ends with
        {"Emberwatch\u2800\u2800", "NameTaken"},
        {"Ember\u2028watch", "invalid_request"},  // a separator would break the guild list's line
        {"Dawn\u2029guard", "invalid_request"},
        {"Ember\u202Ewatch", "invalid_request"},
        {"Ember\u2067watch", "invalid_request"},
        {"Ember\u200Fwatch", "invalid_request"},
        {"Zal\u0301\u0302\u0303\u0304go", "invalid_request"},
        {"a\u0301\u0301\u0301\u0301\u0301\u0301\u0301\u0301\u0301\u0301\u0301\u0301\u0301\u0301\u0301"
         "\u0301\u0301\u0301\u0301\u0301\u0301\u0301\u0301\u0301\u0301\u0301\u0301\u0301",
         "invalid_request"},  // 28 accents
    };
    for (const auto& c : cases) {
        EXPECT_EQ(
            Code(As("P2", "GuildCreate", Json::Object({{"requestId", std::string("p2-") + c.name}, {"name", c.name}}))),
            c.code)
            << c.name;
    }
    EXPECT_EQ(As("P3", "GuildList")["guilds"].Size(), 1u);
    // Two accents on a letter are Vietnamese, and a name with them founds a guild.
    GiveGems("P2", 500);
    const Json made = As("P2", "GuildCreate", Json::Object({{"requestId", "p2-viet"}, {"name", "H\u1ed9i R\u1ed3ng"}}));
    EXPECT_TRUE(made["ok"].AsBool()) << made.Dump();
}

// Capitals of other scripts, mathematical and full-width letters, accents, blanks and spaces: a name written with them
// reads as a taken one and is refused, in whatever case the taken name was written; a name is kept as it shows.
TEST_F(GuildFunctionsTest, ANameInOtherLettersOrWithOtherBlanksImitatesATakenOne) {
    {
        auto tx = store->Begin();
        for (const char* taken : {"THE BIG AXE", "KOMPANY", "Ember watch", "Kin of Ash"}) {
            const GuildRecord guild{.id = std::string("g-") + taken, .name = taken, .guildLifecycleStatus = "active"};
            service::SaveGuild(*tx, guild);
            service::KeepGuildName(*tx, guild.name, guild.id);
        }
        tx->Commit();
    }
    GiveGems("P2", 500);
    const char* imitations[] = {
        "THE \u0392IG AXE",                                     // a Greek capital beta
        "TH\u0395 BIG AXE",                                     // epsilon
        "T\u0397E BIG AXE",                                     // eta
        "\u03A4HE BIG AXE",                                     // tau
        "THE BIG A\u03A7E",                                     // chi
        "\u03A4\u0397\u0395 \u0392\u0399G \u0391\u03A7\u0395",  // Greek capitals throughout
        "\u0422\u041D\u0415 \u0412\u0406G \u0410\u0425\u0415",  // Cyrillic capitals throughout
        "\u03A4he \u0392ig \u0391xe",                           // Greek capitals, the rest small
        "\u13A2\u13BB\u13AC BIG AXE",                           // Cherokee
        "\U0001D413\U0001D407\U0001D404 \U0001D401\U0001D408\U0001D406 \U0001D400\U0001D417\U0001D404",  // bold
        "\uFF34\uFF28\uFF25 \uFF22\uFF29\uFF27 \uFF21\uFF38\uFF25",                                      // full-width
        "TH\u00C8 B\u00CEG \u00C0X\u00C9",                                                               // accents
        "THE\u3000BIG\u00A0AXE",                                                                         // other spaces
        "the big axe",
        "\u039A\u039F\u039C\u03A1\u0391\u039D\u03A5",  // Greek
        "\u041A\u041E\u041C\u0420\u0410NY",            // Cyrillic
        "\u041Aompany",
        "\u039A\u0399\u039D \u039FF \u0391SH",  // Greek capitals for a name written small
        "Ember  watch",                         // two spaces
        "Ember\u3164watch",                     // a Hangul filler, drawn blank
        "Ember\uFFA0watch",
        "Ember\u115Fwatch",
        "Ember\u2800watch",
        "Ember\u2003\u2003watch",
        "Emberwatch",
        "E\u0301mber wa\u0300tch",  // combining accents
        "Ember w\u200Batch",
        "Ember\u2060watch\uFE0F",  // a word joiner, a variation selector
        "Ember\U000E0020watch",    // a tag space
        "Ember\u180E watch",       // a Mongolian vowel separator
        "Ember wat\u03F2h",        // a Greek lunate sigma, whose compatibility form is a final sigma
        "EMBER WAT\u03F9H",
    };
    for (const char* name : imitations) {
        GiveGems("P2", 500);
        const Json answer =
            As("P2", "GuildCreate", Json::Object({{"requestId", std::string("p2-") + name}, {"name", name}}));
        EXPECT_EQ(Code(answer), "NameTaken") << name;
        if (answer["ok"].AsBool()) As("P2", "GuildLeave");  // so that the next imitation is judged by its name alone
    }
    const char* others[] = {"THE BIG AXES",
                            "KOMPANIA",
                            "Ember watchers",
                            "H\u1ed9i R\u1ed3ng",
                            "\u039A\u03CC\u03C3\u03BC\u03BF\u03C2",
                            "\u041C\u043E\u0441\u043A\u0432\u0430"};
    for (const char* name : others) {
        auto tx = store->Begin();
        EXPECT_FALSE(service::GuildNameTaken(*tx, GuildRules::CleanName(name))) << name;
    }

    GiveGems("P2", 500);
    const Json made =
        As("P2", "GuildCreate", Json::Object({{"requestId", "p2-aaa"}, {"name", "AAA" + Repeat("\u200B", 25)}}));
    EXPECT_EQ(Guild(made).name, "AAA") << made.Dump();
    GiveGems("P3", 500);
    const Json spaced =
        As("P3", "GuildCreate", Json::Object({{"requestId", "p3"}, {"name", " Dusk \u3164  Riders\u00AD "}}));
    EXPECT_EQ(Guild(spaced).name, "Dusk Riders") << spaced.Dump();
    GiveGems("P4", 500);
    EXPECT_EQ(Code(As("P4", "GuildCreate", Json::Object({{"requestId", "p4"}, {"name", "A\u0391\u0410"}}))),
              "NameTaken");
}

// Guilds whose names were kept by earlier rules (by their lower case, by their one skeleton) get the current rule's
// keys once, at the start, and leave every key when they close.
TEST_F(GuildFunctionsTest, ANameKeptByAnEarlierRuleIsImitatedByNoNewName) {
    {
        auto tx = store->Begin();
        service::SaveGuild(*tx, GuildRecord{.id = "old", .name = "Emberwatch", .guildLifecycleStatus = "active"});
        tx->SaveRow("guild_names", {Sha256Hex("emberwatch"), "old"});
        service::SaveGuild(*tx, GuildRecord{.id = "axe", .name = "THE BIG AXE", .guildLifecycleStatus = "active"});
        tx->SaveRow("guild_names", {Sha256Hex(service::EarlierNameSkeleton("THE BIG AXE")), "axe"});
        tx->Commit();
    }
    service::KeyGuildNames(*store);
    service::KeyGuildNames(*store);  // a second start changes nothing
    for (const char* name : {"\u0415mberwatch", "emberwatch", "THE \u0392IG AXE", "\u0422\u041D\u0415 BIG AXE"}) {
        EXPECT_EQ(
            Code(As("P1", "GuildCreate", Json::Object({{"requestId", std::string("r-") + name}, {"name", name}}))),
            "NameTaken")
            << name;
    }
    // Once the store is keyed by the current rule, a start reads that alone and no guild: one written without its
    // keys stays without them.
    {
        auto tx = store->Begin();
        service::SaveGuild(*tx, GuildRecord{.id = "late", .name = "Dusk Riders", .guildLifecycleStatus = "active"});
        tx->Commit();
    }
    service::KeyGuildNames(*store);
    EXPECT_FALSE(service::GuildNameTaken(*store->Begin(), "Dusk Riders"));
    {
        auto tx = store->Begin();
        for (const char* id : {"old", "axe"}) service::DeleteGuild(*tx, *service::LoadGuild(*tx, id));
        tx->Commit();
    }
    EXPECT_TRUE(store->BeginRead()->ScanRows("guild_names", "", "", 10).empty());
    EXPECT_EQ(Found(0, "\u0415mberwatch").name, "\u0415mberwatch");
}

// A store keyed by the rule before this one is keyed again at the start: a name that only looked like a Latin one
// before its compatibility form (a lunate sigma for a "C") was kept without the key that tells it.
TEST_F(GuildFunctionsTest, AStoreKeyedByTheRuleBeforeIsKeyedAgain) {
    {
        auto tx = store->Begin();
        service::SaveGuild(*tx, GuildRecord{.id = "coven", .name = "\u03F9OVEN", .guildLifecycleStatus = "active"});
        tx->SaveRow("guild_name_rules", {"guild_names", "skeletons-of-each-case"});
        tx->Commit();
    }
    service::KeyGuildNames(*store);
    EXPECT_TRUE(service::GuildNameTaken(*store->Begin(), "Coven"));
}

// While an upgrade runs, a service of an earlier build on the same database looks a name up by the keys of its own
// rule alone: a guild founded here holds them too, and gives them up when it closes.
TEST_F(GuildFunctionsTest, AGuildFoundedHereIsFoundByAServiceOfAnEarlierBuild) {
    const GuildRecord guild = Found(0, "Kin of Ash");
    const auto heldByEarlierBuilds = [&](const std::string& name) {
        auto tx = store->Begin();
        return tx->FindRow("guild_names", Sha256Hex(service::EarlierNameSkeleton(name))) == guild.id &&
               tx->FindRow("guild_names", Sha256Hex(ToLower(name))) == guild.id;
    };
    EXPECT_TRUE(heldByEarlierBuilds("Kin of Ash"));
    EXPECT_EQ(Code(As("P1", "GuildLeave")), "");
    EXPECT_TRUE(store->BeginRead()->ScanRows("guild_names", "", "", 10).empty());
}

TEST_F(GuildFunctionsTest, ANameAsLongAsTheCreationFieldTakesFoundsAGuild) {
    const std::string name = "Knights of the Ember Hollows";  // 28 characters
    EXPECT_EQ(Found(0, name).name, name);
}

TEST_F(GuildFunctionsTest, AFoundingNeedsTheCommunityRulesAndAnIdThatNoLiveGuildHas) {
    {
        auto tx = store->Begin();
        tx->DeleteRow("ugc_terms", "P1");
        tx->Commit();
    }
    EXPECT_EQ(Code(As("P1", "GuildCreate", Json::Object({{"requestId", "create-x"}, {"name", "Dawnguard"}}))),
              "NotAuthorized");
    EXPECT_EQ(Profile().gems, 500);
    As("P1", "AcceptUgcTerms", Json::Object({{"version", ChatRules::kTermsVersion}}));
    const Json made =
        As("P1", "GuildCreate", Json::Object({{"requestId", "a-0123456789abcdef01234567"}, {"name", "Dawnguard"}}));
    ASSERT_TRUE(made["ok"].AsBool()) << made.Dump();
    EXPECT_TRUE(As("P2", "GuildJoin", Json::Object({{"guildId", Guild(made).id}}))["ok"].AsBool());
    As("P1", "GuildLeave");

    // Another request id with the same last 24 letters and digits names the guild that P2 still holds.
    const Json again =
        As("P1", "GuildCreate", Json::Object({{"requestId", "b-0123456789abcdef01234567"}, {"name", "Second Dawn"}}));
    EXPECT_EQ(Code(again), "NotAuthorized") << again.Dump();
    const GuildRecord kept = Guild(As("P2", "GuildGetCurrent"));
    EXPECT_EQ(kept.name, "Dawnguard");
    EXPECT_EQ(kept.leaderPlayerId, "P2");
    EXPECT_EQ(Profile().gems, 300);
}

TEST_F(GuildFunctionsTest, AnAnnouncementNeedsTheCommunityRulesAndIsKeptTrimmed) {
    Found(0);
    const Json trimmed = As("P1", "GuildSetAnnouncement", Json::Object({{"text", "  Raid at nine \n"}}));
    EXPECT_EQ(Guild(trimmed).announcement, "Raid at nine");
    {
        auto tx = store->Begin();
        tx->DeleteRow("ugc_terms", "P1");
        tx->Commit();
    }
    EXPECT_EQ(Code(As("P1", "GuildSetAnnouncement", Json::Object({{"text", "Changed"}}))), "NotAuthorized");
    EXPECT_EQ(Guild(As("P1", "GuildGetCurrent")).announcement, "Raid at nine");
}

TEST_F(GuildFunctionsTest, AHandedOverLeadKeepsTheOfficersWithinTheirLimit) {
    for (const char* id : {"P5", "P6"}) AddPlayer(id);
    const GuildRecord guild = Found(0);
    for (const char* id : {"P2", "P3", "P4", "P5", "P6"})
        ASSERT_TRUE(As(id, "GuildJoin", Json::Object({{"guildId", guild.id}}))["ok"].AsBool());
    for (const char* id : {"P2", "P3", "P4", "P5"})
        ASSERT_TRUE(
            As("P1", "GuildSetRole", Json::Object({{"targetPlayerId", id}, {"rolePriority", 1}}))["ok"].AsBool());

    // To a member: four officers stay, so the old leader steps down to member.
    ASSERT_TRUE(As("P1", "GuildSetRole", Json::Object({{"targetPlayerId", "P6"}, {"rolePriority", 0}}))["ok"].AsBool());
    EXPECT_EQ(RoleOf("P6"), GuildMember::kLeader);
    EXPECT_EQ(RoleOf("P1"), GuildMember::kMember);
    // To an officer: that officer's place is free, and the old leader takes it.
    ASSERT_TRUE(As("P6", "GuildSetRole", Json::Object({{"targetPlayerId", "P2"}, {"rolePriority", 0}}))["ok"].AsBool());
    EXPECT_EQ(RoleOf("P2"), GuildMember::kLeader);
    EXPECT_EQ(RoleOf("P6"), GuildMember::kOfficer);
}

TEST_F(GuildFunctionsTest, OpenGuildsTakeAnyoneAndInviteOnlyOnesTakeApplicationsThatOfficersReview) {
    const GuildRecord open = Found(0, "Open Door");
    EXPECT_TRUE(As("P2", "GuildJoin", Json::Object({{"guildId", open.id}}))["ok"].AsBool());
    EXPECT_EQ(RoleOf("P2"), GuildMember::kMember);
    As("P2", "GuildLeave");
    As("P1", "GuildLeave");  // the last member leaving closes the guild
    EXPECT_EQ(Code(As("P2", "GuildGet", Json::Object({{"guildId", open.id}}))), "GuildNotFound");

    const GuildRecord closed = Found(1, "Closed Gate");
    for (const char* who : {"P2", "P3"}) {
        const Json applied = As(who, "GuildJoin", Json::Object({{"guildId", closed.id}}));
        EXPECT_EQ(Code(applied), "NotAuthorized");
        EXPECT_FALSE(As(who, "GuildGetCurrent").Has("guild"));
    }
    // Applications are for the leader's and officers' eyes.
    EXPECT_EQ(Guild(As("P1", "GuildGetCurrent")).pendingApplicants.size(), 2u);
    EXPECT_TRUE(Guild(As("P4", "GuildGet", Json::Object({{"guildId", closed.id}}))).pendingApplicants.empty());

    // A mere applicant cannot approve itself.
    EXPECT_EQ(Code(As("P2", "GuildReviewApplication", Json::Object({{"applicantPlayerId", "P2"}, {"approve", true}}))),
              "NotInGuild");
    EXPECT_TRUE(As("P1", "GuildReviewApplication", Json::Object({{"applicantPlayerId", "P2"}, {"approve", true}}))["ok"]
                    .AsBool());
    EXPECT_TRUE(
        As("P1", "GuildReviewApplication", Json::Object({{"applicantPlayerId", "P3"}, {"approve", false}}))["ok"]
            .AsBool());
    EXPECT_EQ(Guild(As("P2", "GuildGetCurrent")).id, closed.id);
    EXPECT_FALSE(As("P3", "GuildGetCurrent").Has("guild"));
    EXPECT_TRUE(Guild(As("P1", "GuildGetCurrent")).pendingApplicants.empty());
}

TEST_F(GuildFunctionsTest, RolesDecideWhoMayActWhateverTheRequestClaims) {
    const GuildRecord guild = Found(0);
    for (const char* who : {"P2", "P3", "P4"}) As(who, "GuildJoin", Json::Object({{"guildId", guild.id}}));

    // A member forging an officer's requests.
    EXPECT_EQ(Code(As("P2", "GuildKick", Json::Object({{"targetPlayerId", "P3"}}))), "NotAuthorized");
    EXPECT_EQ(Code(As("P2", "GuildSetRole", Json::Object({{"targetPlayerId", "P2"}, {"rolePriority", 0}}))),
              "NotAuthorized");
    EXPECT_EQ(Code(As("P2", "GuildSetAnnouncement", Json::Object({{"text", "mine now"}}))), "NotAuthorized");
    EXPECT_EQ(Code(As("P2", "GuildSetInactivityPolicy", Json::Object({{"inactiveKickDays", 3}}))), "NotAuthorized");

    EXPECT_TRUE(As("P1", "GuildSetRole", Json::Object({{"targetPlayerId", "P2"}, {"rolePriority", 1}}))["ok"].AsBool());
    EXPECT_EQ(RoleOf("P2"), GuildMember::kOfficer);
    // An officer removes members, never the leader, and names nobody.
    EXPECT_EQ(Code(As("P2", "GuildKick", Json::Object({{"targetPlayerId", "P1"}}))), "NotAuthorized");
    EXPECT_EQ(Code(As("P2", "GuildSetRole", Json::Object({{"targetPlayerId", "P3"}, {"rolePriority", 1}}))),
              "NotAuthorized");
    EXPECT_TRUE(As("P2", "GuildKick", Json::Object({{"targetPlayerId", "P3"}}))["ok"].AsBool());
    EXPECT_FALSE(As("P3", "GuildGetCurrent").Has("guild"));

    EXPECT_TRUE(As("P1", "GuildSetAnnouncement", Json::Object({{"text", " Raid at nine "}}))["ok"].AsBool());
    EXPECT_EQ(Guild(As("P4", "GuildGetCurrent")).announcement, "Raid at nine");
}

TEST_F(GuildFunctionsTest, TheLeadPassesToTheBestOfficerWhenTheLeaderLeavesOrIsLongAway) {
    const GuildRecord guild = Found(0);
    for (const char* who : {"P2", "P3", "P4"}) As(who, "GuildJoin", Json::Object({{"guildId", guild.id}}));
    As("P1", "GuildSetRole", Json::Object({{"targetPlayerId", "P3"}, {"rolePriority", 1}}));
    As("P1", "GuildLeave");
    EXPECT_EQ(Guild(As("P2", "GuildGetCurrent")).leaderPlayerId, "P3");

    // Eight days on, only P2 shows up: the absent leader's lead passes to the member who is here.
    now = now.AddDays(8);
    const GuildRecord swept = Guild(As("P2", "GuildSyncPresence"));
    EXPECT_EQ(swept.leaderPlayerId, "P2");
    EXPECT_EQ(RoleOf("P3"), GuildMember::kOfficer);
}

TEST_F(GuildFunctionsTest, TheInactiveLeaveWhenTheLeaderAsksItAndTheLeaderNeverDoes) {
    const GuildRecord guild = Found(0);
    As("P2", "GuildJoin", Json::Object({{"guildId", guild.id}}));
    As("P1", "GuildSetInactivityPolicy", Json::Object({{"inactiveKickDays", 3}}));
    EXPECT_EQ(Code(As("P1", "GuildSetInactivityPolicy", Json::Object({{"inactiveKickDays", 4}}))), "Unknown");
    now = now.AddDays(4);
    EXPECT_EQ(Guild(As("P1", "GuildLifecycleSweep")).memberCount, 1);
    EXPECT_FALSE(As("P2", "GuildGetCurrent").Has("guild"));
}

TEST_F(GuildFunctionsTest, AGuildShownOnItsOwnHasThePlaceThatTheDirectoryGivesIt) {
    const GuildRecord dawn = Found(0, "Dawnguard");
    player = "P2";
    ChangeProfile([](PlayerProfile& profile) {
        profile.gems = 500;
        profile.gold = 50'000;
    });
    player = "P1";
    ASSERT_TRUE(As("P2", "GuildCreate", Json::Object({{"requestId", "p2"}, {"name", "Nightwatch"}}))["ok"].AsBool());
    const Json gift = As("P2", "GuildDonate", Json::Object({{"requestId", "gift"}, {"amount", 10'000}}));
    EXPECT_EQ(Guild(gift).rank, 1);  // the week's greatest giver
    EXPECT_EQ(Guild(As("P1", "GuildGetCurrent")).rank, 2);
    EXPECT_EQ(Guild(As("P3", "GuildGet", Json::Object({{"guildId", dawn.id}}))).rank, 2);
    const Json directory = As("P3", "GuildList")["guilds"];
    ASSERT_EQ(directory.Items().size(), 2u);
    EXPECT_EQ(directory.At(1)["id"].AsString(), dawn.id);
    EXPECT_EQ(directory.At(1)["rank"].AsInt(), 2);
}

// Guilds that gave as much keep the directory's order among them, wherever a guild is shown.
TEST_F(GuildFunctionsTest, GuildsThatGaveAsMuchTakeTheirPlacesInTheDirectorysOrder) {
    {
        auto tx = store->Begin();
        const int64_t given[] = {5, 9, 5, 0, 9, 5};
        for (int i = 0; i < 6; ++i) {
            const GuildRecord guild{
                .id = "g" + std::to_string(i), .name = "Guild " + std::to_string(i), .weeklyContribution = given[i]};
            tx->SaveRow("guilds", {guild.id, ToJsonText(guild)});
        }
        tx->Commit();
    }
    const Json directory = As("P1", "GuildList")["guilds"];
    std::vector<std::string> order;
    for (const Json& listed : directory.Items()) {
        order.push_back(listed["id"].AsString());
        EXPECT_EQ(listed["rank"].AsInt(), std::ssize(order));
        EXPECT_EQ(Guild(As("P1", "GuildGet", Json::Object({{"guildId", order.back()}}))).rank, std::ssize(order));
    }
    EXPECT_EQ(order, (std::vector<std::string>{"g1", "g4", "g0", "g2", "g5", "g3"}));
}

// A refused gift answers a code that the game's journal takes as final, so that it is never sent again.
TEST_F(GuildFunctionsTest, DonationsHaveLimitsAndEarnTheGuildExperience) {
    const GuildRecord guild = Found(0);
    const struct {
        Json amount;
        const char* refusal;  // none for a gift that goes
    } gifts[] = {{50, "DonationTooSmall"}, {10'001, "invalid_request"}, {"1000", "invalid_request"},
                 {10'000, nullptr},        {10'000, nullptr},           {100, "daily_limit"}};
    int number = 0;
    for (const auto& gift : gifts) {
        const Json answer =
            As("P1", "GuildDonate",
               Json::Object({{"requestId", "gift-" + std::to_string(++number)}, {"amount", gift.amount}}));
        EXPECT_EQ(answer["ok"].AsBool(), !gift.refusal) << number << answer.Dump();
        if (!gift.refusal) continue;
        EXPECT_EQ(Code(answer), gift.refusal) << number;
        EXPECT_TRUE(EconomyRequestRules::IsDefinitiveNoChange(Code(answer), answer["errorMessage"].AsString()));
        EXPECT_FALSE(answer["errorMessage"].AsString().empty());
    }
    EXPECT_EQ(Profile().gold, 30'000);
    EXPECT_EQ(Profile().playerGuildContribution, 20'000);
    const GuildRecord after = Guild(As("P1", "GuildGetCurrent"));
    EXPECT_EQ(after.weeklyContribution, 20'000);
    EXPECT_EQ(after.level, 2);  // 2,000 experience: 1,000 for level 2 and 1,000 towards level 3
    EXPECT_EQ(after.xp, 1'000);

    // A replay of a gift is its stored answer; the next day has its own limit.
    As("P1", "GuildDonate", Json::Object({{"requestId", "gift-3"}, {"amount", 10'000}}));
    EXPECT_EQ(Profile().gold, 30'000);
    now = now.AddDays(1);
    EXPECT_TRUE(As("P1", "GuildDonate", Json::Object({{"requestId", "tomorrow"}, {"amount", 100}}))["ok"].AsBool());
    ChangeProfile([](PlayerProfile& profile) { profile.gold = 99; });
    const Json poor = As("P1", "GuildDonate", Json::Object({{"requestId", "poor"}, {"amount", 100}}));
    EXPECT_EQ(Code(poor), "NotEnoughGold");
    EXPECT_EQ(poor["errorMessage"].AsString(), "Not enough gold");

    // Only the service counts the guild's experience: an award that the device asks for grants nothing.
    const GuildRecord counted = Guild(As("P1", "GuildGetCurrent"));
    EXPECT_EQ(counted.xp, 1'010);
    for (const int64_t amount : {1, 200, 5'000}) {
        const Json award = As("P1", "GuildAwardXp", Json::Object({{"amount", amount}, {"source", "battle"}}));
        EXPECT_TRUE(award["ok"].AsBool()) << award.Dump();
        EXPECT_EQ(award["xpGranted"].AsInt64(), 0);
        EXPECT_EQ(Guild(award).xp, counted.xp);
    }
    const GuildRecord unchanged = Guild(As("P1", "GuildGetCurrent"));
    EXPECT_EQ(unchanged.level, counted.level);
    EXPECT_EQ(unchanged.xp, counted.xp);
    EXPECT_EQ(Code(As("P2", "GuildAwardXp", Json::Object({{"amount", 100}}))), "NotInGuild");
}

TEST_F(GuildFunctionsTest, TheDirectoryListsOtherGuildsAndMembersPostNoDeedsTheServiceDidNotSee) {
    const GuildRecord mine = Found(0, "Mine");
    const Json list = As("P2", "GuildList");
    ASSERT_EQ(list["guilds"].Size(), 1u);
    EXPECT_EQ(list["guilds"].At(0)["name"].AsString(), "Mine");
    EXPECT_EQ(As("P1", "GuildList")["guilds"].Size(), 0u);

    EXPECT_EQ(Code(As("P2", "GuildPushActivity", Json::Object({{"kind", 7}}))), "NotInGuild");
    EXPECT_EQ(Code(As("P1", "GuildPushActivity", Json::Object({{"kind", 6}}))), "Unknown");  // only the guild levels up
    // A raid that the member claims to have started or finished is not in the feed: the service writes there the raids
    // that it saw start and fall.
    const auto feed = Guild(As("P1", "GuildGetCurrent")).recentActivity;
    for (const int kind : {7, 8, 9}) {
        const GuildRecord fed = Guild(As("P1", "GuildPushActivity", Json::Object({{"kind", kind}})));
        EXPECT_EQ(fed.id, mine.id);
        EXPECT_EQ(ToJsonText(fed.recentActivity), ToJsonText(feed)) << kind;
    }
}

TEST_F(GuildFunctionsTest, TheWeeklyContributionStartsAgainOnMondayAndAGuildNobodyVisitsForAWeekCloses) {
    const GuildRecord guild = Found(0);  // on a Monday
    const auto give = [&](const std::string& id, int64_t amount) {
        EXPECT_TRUE(As("P1", "GuildDonate", Json::Object({{"requestId", id}, {"amount", amount}}))["ok"].AsBool());
    };
    const auto weekly = [&] {
        return Guild(As("P2", "GuildGet", Json::Object({{"guildId", guild.id}}))).weeklyContribution;
    };
    give("monday", 1'000);
    now = now.AddDays(6);
    EXPECT_EQ(weekly(), 1'000);  // Sunday
    now = now.AddDays(1);
    As("P1", "GuildSyncPresence");
    EXPECT_EQ(weekly(), 0);  // the next Monday
    EXPECT_EQ(As("P2", "GuildList")["guilds"].At(0)["weeklyContribution"].AsInt64(), 0);
    give("next-monday", 500);
    EXPECT_EQ(weekly(), 500);
    EXPECT_EQ(Profile().playerGuildContribution, 1'500);  // a member's own contribution is for good

    now = now.AddDays(7);  // nobody comes back for a week
    EXPECT_EQ(As("P2", "GuildList")["guilds"].Size(), 0u);
    EXPECT_FALSE(As("P1", "GuildGetCurrent").Has("guild"));
    EXPECT_TRUE(Profile().playerGuildId.empty());
    EXPECT_EQ(Code(As("P2", "GuildJoin", Json::Object({{"guildId", guild.id}}))), "GuildNotFound");
    EXPECT_TRUE(Found(0).id.size() > 0);  // and its name is free again
}

// A clock stepped back and forth across Monday's midnight, as one service's may, or two services' 20 s apart answering
// in turn: the week starts again once, and every gift counts in the latest week.
TEST_F(GuildFunctionsTest, TheWeeklyContributionStartsAgainOnceWhateverTheClockThatCountsAGift) {
    const GuildRecord guild = Found(0);  // on a Monday
    const DateTime monday = now.Date().AddDays(7);
    int gift = 0;
    for (const double seconds : {-20.0, 20.0, -10.0, 10.0, -5.0, 30.0}) {
        now = monday.AddSeconds(seconds);
        const Json answer = As("P1", "GuildDonate",
                               Json::Object({{"requestId", "gift-" + std::to_string(++gift)}, {"amount", 100 * gift}}));
        EXPECT_TRUE(answer["ok"].AsBool()) << answer.Dump();
    }
    // The first gift was the week before's; the five after it, whichever week their clock read, are this week's.
    now = monday.AddSeconds(40);
    EXPECT_EQ(Guild(As("P2", "GuildGet", Json::Object({{"guildId", guild.id}}))).weeklyContribution,
              100 * (2 + 3 + 4 + 5 + 6));
    now = monday.AddSeconds(-1);  // and a clock behind reads this week's too
    EXPECT_EQ(Guild(As("P2", "GuildGet", Json::Object({{"guildId", guild.id}}))).weeklyContribution, 2'000);
}

}  // namespace
}  // namespace qv::test
