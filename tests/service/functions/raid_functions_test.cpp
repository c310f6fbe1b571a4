#include <future>
#include <latch>

#include "function_fixture.h"
#include "guild/rules/chat_rules.h"
#include "raid/raid_boss_database.h"
#include "raid/raid_boss_definition.h"
#include "service/functions/verdict_tally.h"

namespace qv::test {
namespace {

// P1 leads a guild of three; each owns four heroes of the game.
class RaidFunctionsTest : public FunctionTest {
protected:
    RaidFunctionsTest() {
        boss.maxPoolHP = 400'000;  // some three attempts of three heroes
        boss.targetContributorCount = 3;
        boss.rewardTiers = {{.damageThreshold = 40'000, .gold = 10'000},
                            {.damageThreshold = 5'000'000, .gold = 90'000}};
        boss.killBonusGold = 5'000;
        boss.killBonusDuzororShards = 1;
        RaidBossDatabase::SetAllRaidBosses({&boss});
        for (const char* id : {"P1", "P2", "P3"}) {
            if (std::string(id) != player) AddPlayer(id);
            auto tx = store->Begin();
            tx->SetDisplayName(id, std::string("Hero") + id);
            tx->Commit();
            Change(id, [](PlayerProfile& p) {
                p.gems = 500;
                p.ownedHeroes.clear();
                for (const char* hero : {"Archer_01", "Warrior_01", "Support_01", "Garrik"})
                    p.ownedHeroes.push_back(
                        {.heroId = hero, .level = 60, .stars = 5, .instanceId = std::string(hero) + "-i"});
            });
        }
        As("P1", "AcceptUgcTerms", Json::Object({{"version", ChatRules::kTermsVersion}}));
        const Json made = As("P1", "GuildCreate", Json::Object({{"requestId", "found"}, {"name", "Emberwatch"}}));
        guildId = made["guild"]["id"].AsString();
        for (const char* id : {"P2", "P3"})
            EXPECT_TRUE(As(id, "GuildJoin", Json::Object({{"guildId", guildId}}))["ok"].AsBool());
    }

    Json As(const std::string& who, std::string_view function, Json parameter = Json::Object()) {
        const Json request = Json::Object({{"FunctionName", function}, {"FunctionParameter", std::move(parameter)}});
        return service::RunFunction(*store, who, request, now)["FunctionResult"];
    }
    template <class F>
    void Change(const std::string& who, F change) {
        const std::string was = player;
        player = who;
        ChangeProfile(change);
        player = was;
    }
    PlayerProfile ProfileOf(const std::string& who) {
        const std::string was = player;
        player = who;
        PlayerProfile profile = Profile();
        player = was;
        return profile;
    }
    void StartAndOpen() {
        ASSERT_TRUE(As("P1", "RaidStart", Json::Object({{"raidBossId", ""}, {"difficultyTier", 0}}))["ok"].AsBool());
        now = now.AddHours(boss.prepHours).AddMinutes(1);
    }
    static Json Party(std::vector<std::string> heroes) {
        Json list = Json::Array();
        for (auto& hero : heroes) list.Push(hero);
        return list;
    }
    Json Begin(const std::string& who, std::vector<std::string> heroes = {"Diza", "Dedadev", "Cassian"}) {
        return As(who, "RaidBeginAttempt", Json::Object({{"heroIds", Party(heroes)}, {"difficultyTier", 0}}));
    }
    Json Submit(const std::string& who, const Json& begun, int64_t damage) {
        return As(who, "RaidSubmitAttempt",
                  Json::Object({{"ticket", begun["ticket"]}, {"damageDealt", damage}, {"heroIdsUsed", Json::Array()}}));
    }
    // The attempt's fight as the game plays it on automatic play, sent with its commands and the damage it dealt.
    Json Fight(const std::string& who, const Json& begun, int64_t* dealt = nullptr) {
        const Fought fought = FightOnAuto(*store, who, begun["ticket"].AsString(), service::RaidFightSetup);
        if (dealt) *dealt = fought.run.damageDealt;
        now = now + fought.Length();
        return As(who, "RaidSubmitAttempt",
                  Json::Object({{"ticket", begun["ticket"]},
                                {"damageDealt", fought.run.damageDealt},
                                {"heroIdsUsed", Json::Array()},
                                {"fightLog", ToJson(fought.log)}}));
    }
    static std::string Error(const Json& answer) { return answer["error"].AsString(); }
    void AddRaider(const std::string& who) {
        AddPlayer(who);
        Change(who, [](PlayerProfile& p) {
            for (const char* hero : {"Archer_01", "Warrior_01", "Support_01", "Garrik"})
                p.ownedHeroes.push_back(
                    {.heroId = hero, .level = 60, .stars = 5, .instanceId = std::string(hero) + "-i"});
        });
        EXPECT_TRUE(As(who, "GuildJoin", Json::Object({{"guildId", guildId}}))["ok"].AsBool());
    }
    // Each member fights with all their heroes until the boss falls.
    void FellTheBoss() {
        for (const std::vector<std::string>& party :
             {std::vector<std::string>{"Diza", "Dedadev", "Cassian"}, {"Garrik"}}) {
            for (const char* who : {"P1", "P2", "P3"}) {
                const Json begun = Begin(who, party);
                if (begun["ok"].AsBool()) Fight(who, begun);
            }
        }
        ASSERT_EQ(As("P1", "RaidGetStatus")["remainingHP"].AsInt64(), 0);
    }
    // A claim's gold, checked against the profile; 0 for a refusal.
    int64_t Claim(const std::string& who, const std::string& requestId) {
        const int64_t before = ProfileOf(who).gold;
        const Json claim = As(who, "RaidClaim", Json::Object({{"requestId", requestId}}));
        EXPECT_EQ(ProfileOf(who).gold - before, claim["ok"].AsBool() ? claim["gold"].AsInt64() : 0) << claim.Dump();
        return claim["ok"].AsBool() ? claim["gold"].AsInt64() : 0;
    }
    bool RaidRowKept() { return store->BeginRead()->FindRow("guild_raids", guildId).has_value(); }

    RaidBossDefinition boss;
    std::string guildId;
};

TEST_F(RaidFunctionsTest, ThreeMembersWearDownOnePoolAndEachClaimsOnce) {
    EXPECT_EQ(Error(As("P2", "RaidStart", Json::Object({{"difficultyTier", 0}}))), "NotLeader");
    StartAndOpen();
    const Json status = As("P2", "RaidGetStatus");
    EXPECT_EQ(status["maxPoolHP"].AsInt64(), 400'000);  // three of three target members
    EXPECT_EQ(status["guildMemberCount"].AsInt64(), 3);
    EXPECT_EQ(status["state"].AsInt64(), 2);

    int64_t pool = 400'000;
    for (const char* who : {"P1", "P2", "P3"}) {
        const Json begun = Begin(who);
        ASSERT_TRUE(begun["ok"].AsBool()) << begun.Dump();
        int64_t dealt = 0;
        const Json done = Fight(who, begun, &dealt);
        ASSERT_TRUE(done["ok"].AsBool()) << done.Dump();
        ASSERT_GT(dealt, 0);
        ASSERT_LT(dealt, begun["damageCap"].AsInt64());
        EXPECT_EQ(done["acceptedDamage"].AsInt64(), std::min(dealt, pool));  // the run's damage
        pool -= done["acceptedDamage"].AsInt64();
        EXPECT_EQ(done["remainingHP"].AsInt64(), pool);
    }
    EXPECT_EQ(As("P3", "RaidGetStatus")["totalDamage"].AsInt64(), 400'000 - pool);
    ASSERT_GT(pool, 0);
    // Their last heroes finish it; the last blow is credited only with what was left.
    for (const char* who : {"P1", "P2", "P3"}) {
        const Json begun = Begin(who, {"Garrik"});
        if (!begun["ok"].AsBool()) break;
        Fight(who, begun);
    }
    const Json after = As("P1", "RaidGetStatus");
    EXPECT_EQ(after["totalDamage"].AsInt64(), 400'000);
    EXPECT_EQ(after["state"].AsInt64(), 3);
    EXPECT_EQ(after["hardTierUnlocked"].AsBool(), true);

    for (const char* who : {"P1", "P2", "P3"}) {
        const int64_t gold = ProfileOf(who).gold;
        const Json claim = As(who, "RaidClaim", Json::Object({{"requestId", std::string("claim-") + who}}));
        ASSERT_TRUE(claim["ok"].AsBool()) << claim.Dump();
        EXPECT_TRUE(claim["killBonus"].AsBool()) << who;
        EXPECT_EQ(ProfileOf(who).gold, gold + claim["gold"].AsInt64());
        EXPECT_EQ(Error(As(who, "RaidClaim", Json::Object({{"requestId", std::string("again-") + who}}))),
                  "NothingToClaim");
        // The same request again is its stored answer, paid once.
        As(who, "RaidClaim", Json::Object({{"requestId", std::string("claim-") + who}}));
        EXPECT_EQ(ProfileOf(who).gold, gold + claim["gold"].AsInt64());
    }
}

TEST_F(RaidFunctionsTest, AForgedFigureOrAnotherPlayersTicketIsRefused) {
    StartAndOpen();
    const Json begun = Begin("P2");
    ASSERT_TRUE(begun["ok"].AsBool());
    EXPECT_EQ(Error(Submit("P3", begun, 1'000)), "InvalidTicket");
    const Json forged = Submit("P2", begun, 50'000'000'000);
    EXPECT_EQ(Error(forged), "InvalidTicket");
    EXPECT_EQ(As("P2", "RaidGetStatus")["totalDamage"].AsInt64(), 0);
    // The attempt is spent: its heroes stay used and a resend credits nothing.
    EXPECT_FALSE(Submit("P2", begun, 1'000)["ok"].AsBool());
    EXPECT_EQ(As("P2", "RaidGetStatus")["totalDamage"].AsInt64(), 0);
    EXPECT_EQ(Error(Begin("P2", {"Diza"})), "HeroAlreadyUsed");

    const Json other = Begin("P3");
    const Json wrongParty =
        As("P3", "RaidSubmitAttempt",
           Json::Object({{"ticket", other["ticket"]}, {"damageDealt", 10}, {"heroIdsUsed", Party({"Garrik"})}}));
    EXPECT_EQ(Error(wrongParty), "InvalidParty");
}

// The pool loses the service's own run of the attempt's fight: a figure other than the run's is refused and spends the
// attempt, and one sent sooner than the fight could be played is asked for again, the attempt still open.
TEST_F(RaidFunctionsTest, ThePoolLosesTheRunsDamageAloneAndNotBeforeTheFightCouldBePlayed) {
    StartAndOpen();
    using service::JudgedFight;
    const auto counts = [] {
        return std::tuple(service::FightVerdictCount(JudgedFight::Raid, "battle_result_too_early"),
                          service::FightVerdictCount(JudgedFight::Raid, "InvalidTicket"),
                          service::FightVerdictCount(JudgedFight::Raid, "paid"));
    };
    const auto [tooEarlyBefore, refusedBefore, paidBefore] = counts();
    const auto send = [&](const std::string& who, const Json& begun, const Fought& fought, int64_t damage) {
        return As(who, "RaidSubmitAttempt",
                  Json::Object({{"ticket", begun["ticket"]},
                                {"damageDealt", damage},
                                {"heroIdsUsed", Json::Array()},
                                {"fightLog", ToJson(fought.log)}}));
    };
    const Json begun = Begin("P2");
    const Fought fought = FightOnAuto(*store, "P2", begun["ticket"].AsString(), service::RaidFightSetup);
    ASSERT_GT(fought.run.damageDealt, 0);
    const Json early = send("P2", begun, fought, fought.run.damageDealt);
    EXPECT_EQ(Error(early), "battle_result_too_early");
    EXPECT_GT(early["retryAfterMs"].AsInt64(), 0);
    now = now + fought.Length();
    EXPECT_EQ(Error(send("P2", begun, fought, fought.run.damageDealt + 1)), "InvalidTicket");
    EXPECT_FALSE(send("P2", begun, fought, fought.run.damageDealt)["ok"].AsBool());  // spent
    EXPECT_EQ(As("P2", "RaidGetStatus")["totalDamage"].AsInt64(), 0);

    int64_t dealt = 0;
    const Json paid = Fight("P3", Begin("P3"), &dealt);
    EXPECT_EQ(paid["acceptedDamage"].AsInt64(), dealt);
    EXPECT_EQ(As("P2", "RaidGetStatus")["totalDamage"].AsInt64(), dealt);
    // The operator's counts of each verdict.
    EXPECT_EQ(counts(), std::tuple(tooEarlyBefore + 1, refusedBefore + 1, paidBefore + 1));
}

// The operator sees every refusal of an open attempt counted under its code.
TEST_F(RaidFunctionsTest, EveryRefusalOfAnOpenAttemptIsCountedForTheOperator) {
    StartAndOpen();
    const auto count = [](std::string_view code) {
        return service::FightVerdictCount(service::JudgedFight::Raid, code);
    };
    const uint64_t party = count("InvalidParty"), expired = count("ExpiredTicket");
    const Json begun = Begin("P2");
    EXPECT_EQ(
        Error(As("P2", "RaidSubmitAttempt",
                 Json::Object({{"ticket", begun["ticket"]}, {"damageDealt", 10}, {"heroIdsUsed", Party({"Garrik"})}}))),
        "InvalidParty");
    const Json late = Begin("P3");
    now = now.AddHours(boss.activeHours);
    EXPECT_EQ(Error(Submit("P3", late, 10)), "ExpiredTicket");
    EXPECT_EQ(std::tuple(count("InvalidParty"), count("ExpiredTicket")), std::tuple(party + 1, expired + 1));
}

TEST_F(RaidFunctionsTest, RefusesAttemptsOutsideTheWindowAndTheParty) {
    EXPECT_EQ(Error(Begin("P1")), "NoActiveRaid");
    ASSERT_TRUE(As("P1", "RaidStart", Json::Object({{"difficultyTier", 0}}))["ok"].AsBool());
    EXPECT_EQ(Error(Begin("P1")), "NoActiveRaid");  // still preparing
    now = now.AddHours(boss.prepHours).AddMinutes(1);
    EXPECT_EQ(Error(Begin("P1", {"Diza", "Dedadev"})), "InvalidParty");
    EXPECT_EQ(Error(Begin("P1", {"Diza", "Dedadev", "Zed"})), "InvalidParty");
    EXPECT_EQ(Error(As("P1", "RaidStart", Json::Object({{"difficultyTier", 1}, {"confirmHardStart", true}}))),
              "HardTierLocked");
    ASSERT_TRUE(Begin("P1")["ok"].AsBool());
    EXPECT_EQ(Error(Begin("P1", {"Garrik"})), "ActiveRaidAttempt");
    now = now.AddHours(boss.activeHours);
    EXPECT_EQ(Error(Begin("P2")), "NoActiveRaid");
    EXPECT_EQ(As("P1", "RaidGetStatus")["state"].AsInt64(), 3);
}

TEST_F(RaidFunctionsTest, UnclaimedRewardsWaitForEveryContributorPastTheNextRaid) {
    StartAndOpen();
    for (const char* who : {"P2", "P3"}) {
        const Json begun = Begin(who);
        Fight(who, begun);  // enough for the first tier
    }
    now = now.AddHours(boss.activeHours + boss.cooldownHours + 1);
    now = now.AddHours(72);
    ASSERT_TRUE(As("P1", "RaidStart", Json::Object({{"difficultyTier", 0}}))["ok"].AsBool());
    for (const char* who : {"P2", "P3"}) {
        const Json status = As(who, "RaidGetStatus");
        ASSERT_EQ(status["pendingRaidClaims"].Items().size(), 1u) << who;
        EXPECT_EQ(status["pendingRaidClaims"].Items()[0]["earnedTiers"].AsInt64(), 1);
        EXPECT_EQ(status["myTotalDamage"].AsInt64(), 0);
        const Json claim = As(who, "RaidClaim", Json::Object({{"requestId", std::string("c-") + who}}));
        EXPECT_EQ(claim["tiersClaimed"].AsInt64(), 1) << claim.Dump();
        EXPECT_GE(claim["gold"].AsInt64(), 10'000);  // and the guild's perk
        EXPECT_TRUE(As(who, "RaidGetStatus")["pendingRaidClaims"].Items().empty());
    }
    EXPECT_EQ(As("P1", "RaidGetStatus")["pendingRaidClaims"].Items().size(), 0u);  // P1 never fought
}

// A fight that takes all the boss's hit points is a won battle for the day's missions, counted once and worth no
// battle pass experience; one that leaves the boss standing, or a figure refused, counts nothing.
TEST_F(RaidFunctionsTest, OnlyAFightThatFellsTheBossCountsAsAWonBattle) {
    boss.maxPoolHP = 200'000;  // more than one attempt's damage, less than two
    StartAndOpen();
    const auto wins = [&](const char* who) { return ProfileOf(who).GetMissionProgress("Mission_Daily_WinBattles"); };
    const Json partial = Begin("P2");
    int64_t dealt = 0;
    ASSERT_TRUE(Fight("P2", partial, &dealt)["ok"].AsBool());
    ASSERT_LT(dealt, partial["startRemainingHP"].AsInt64());
    const Json forged = Begin("P3");
    EXPECT_EQ(Error(Submit("P3", forged, forged["startRemainingHP"].AsInt64() + 1)), "InvalidTicket");
    EXPECT_EQ(wins("P2"), 0);
    EXPECT_EQ(wins("P3"), 0);

    const int xp = ProfileOf("P1").battlePassXp;
    const Json felled = Begin("P1");
    const Json fell = Fight("P1", felled);
    ASSERT_TRUE(fell["ok"].AsBool() && fell["bossDefeated"].AsBool()) << fell.Dump();
    Fight("P1", felled);  // a resend is its first answer
    EXPECT_EQ(wins("P1"), 1);
    EXPECT_EQ(ProfileOf("P1").battlePassXp, xp);
}

// Whichever way a member goes (leaving, removal by the leader, removal for inactivity), what their damage earned is
// theirs at once, outside any guild, and paid once: not again by the guild's raid, nor by the next raid's start, nor
// by claims sent together.
TEST_F(RaidFunctionsTest, AMemberWhoGoesClaimsWhatTheyEarnedAtOnceAndOnce) {
    AddRaider("P4");
    StartAndOpen();
    for (const char* who : {"P2", "P3", "P4"}) ASSERT_TRUE(Fight(who, Begin(who))["ok"].AsBool()) << who;
    EXPECT_TRUE(As("P2", "GuildLeave")["ok"].AsBool());
    EXPECT_TRUE(As("P1", "GuildKick", Json::Object({{"targetPlayerId", "P3"}}))["ok"].AsBool());
    As("P1", "GuildSetInactivityPolicy", Json::Object({{"inactiveKickDays", 3}}));
    now = now.AddDays(4);
    ASSERT_EQ(As("P1", "GuildLifecycleSweep")["guild"]["memberCount"].AsInt64(), 1);  // P4 was away

    for (const char* who : {"P2", "P3", "P4"}) {
        const Json status = As(who, "RaidGetStatus");
        EXPECT_TRUE(status["noGuild"].AsBool()) << who;
        ASSERT_EQ(status["pendingRaidClaims"].Size(), 1u) << who;
        EXPECT_EQ(status["pendingRaidClaims"].At(0)["earnedTiers"].AsInt64(), 1) << who;
    }
    // P2 claims from four devices at once, then one of them again.
    const int64_t before = ProfileOf("P2").gold;
    std::latch together(4);
    std::vector<std::future<Json>> claims;
    for (int i = 0; i < 4; ++i) {
        claims.push_back(std::async(std::launch::async, [&, i] {
            const Json request =
                Json::Object({{"FunctionName", "RaidClaim"},
                              {"FunctionParameter", Json::Object({{"requestId", "c" + std::to_string(i)}})}});
            together.arrive_and_wait();
            return service::RunFunction(*store, "P2", request, now)["FunctionResult"];
        }));
    }
    int granted = 0;
    for (auto& claim : claims) granted += claim.get()["ok"].AsBool() ? 1 : 0;
    EXPECT_EQ(granted, 1);
    EXPECT_GE(ProfileOf("P2").gold - before, 10'000);
    for (const char* who : {"P3", "P4"}) EXPECT_GE(Claim(who, "c0"), 10'000) << who;
    for (const char* who : {"P2", "P3", "P4"}) {
        const int64_t claimed = ProfileOf(who).gold;
        for (int i = 0; i < 4; ++i) As(who, "RaidClaim", Json::Object({{"requestId", "c" + std::to_string(i)}}));
        EXPECT_EQ(ProfileOf(who).gold, claimed) << who;  // the granted one answers again, and pays nothing
        EXPECT_EQ(Claim(who, "another"), 0) << who;
    }

    // Back in the guild, neither its raid nor the next one's start pays those tiers again.
    EXPECT_TRUE(As("P2", "GuildJoin", Json::Object({{"guildId", guildId}}))["ok"].AsBool());
    EXPECT_EQ(Claim("P2", "back"), 0);
    ASSERT_TRUE(As("P1", "RaidStart", Json::Object({{"difficultyTier", 0}}))["ok"].AsBool());
    EXPECT_TRUE(As("P2", "RaidGetStatus")["pendingRaidClaims"].Items().empty());
    EXPECT_EQ(Claim("P2", "next"), 0);
}

// The guild goes, by its last member's leaving or as abandoned, and its raid with it; what its contributors earned,
// the kill bonus too, stays theirs to claim once.
TEST_F(RaidFunctionsTest, EarningsOutliveAGuildWhoseLastMemberLeft) {
    StartAndOpen();
    FellTheBoss();
    for (const char* who : {"P2", "P3", "P1"}) EXPECT_TRUE(As(who, "GuildLeave")["ok"].AsBool()) << who;
    EXPECT_FALSE(RaidRowKept());
    for (const char* who : {"P1", "P2", "P3"}) {
        const Json claim = As(who, "RaidClaim", Json::Object({{"requestId", "claim"}}));
        EXPECT_TRUE(claim["killBonus"].AsBool()) << claim.Dump();
        EXPECT_EQ(claim["tiersClaimed"].AsInt64(), 1) << who;
        EXPECT_EQ(Claim(who, "again"), 0) << who;
    }
}

TEST_F(RaidFunctionsTest, EarningsOutliveAGuildClosedAsAbandoned) {
    StartAndOpen();
    for (const char* who : {"P2", "P3"}) ASSERT_TRUE(Fight(who, Begin(who))["ok"].AsBool()) << who;
    now = now.AddDays(8);
    AddPlayer("P4");
    EXPECT_EQ(As("P4", "GuildList")["guilds"].Size(), 0u);
    EXPECT_FALSE(RaidRowKept());
    for (const char* who : {"P2", "P3"}) {
        EXPECT_TRUE(As(who, "RaidGetStatus")["noGuild"].AsBool());
        EXPECT_GE(Claim(who, "claim"), 10'000) << who;
        EXPECT_EQ(Claim(who, "again"), 0) << who;
    }
    EXPECT_EQ(Claim("P1", "claim"), 0);  // P1 never fought
}

TEST_F(RaidFunctionsTest, APlayerOutsideAGuildHasNoRaid) {
    EXPECT_TRUE(As("P3", "GuildLeave")["ok"].AsBool());
    EXPECT_TRUE(As("P3", "RaidGetStatus")["noGuild"].AsBool());
    EXPECT_EQ(Error(Begin("P3")), "NoGuild");
}

// A submission sent without being staged first carries no log: even the figure that its fight really dealt takes
// nothing from the pool, and spends the attempt. One closed with nothing dealt needs no log, and takes nothing.
TEST_F(RaidFunctionsTest, AnAttemptWithoutItsLogTakesNothingFromThePool) {
    StartAndOpen();
    const Json begun = Begin("P2");
    const Fought fought = FightOnAuto(*store, "P2", begun["ticket"].AsString(), service::RaidFightSetup);
    ASSERT_GT(fought.run.damageDealt, 0);
    now = now + fought.Length();
    EXPECT_EQ(Error(Submit("P2", begun, fought.run.damageDealt)), "InvalidTicket");
    const Json closed = Submit("P3", Begin("P3"), 0);
    EXPECT_TRUE(closed["ok"].AsBool()) << closed.Dump();
    EXPECT_EQ(closed["acceptedDamage"].AsInt64(), 0);
    EXPECT_EQ(As("P1", "RaidGetStatus")["totalDamage"].AsInt64(), 0);
}

}  // namespace
}  // namespace qv::test
