/*
 * Drives the guild manager over the pool of guilds saved in the device's preferences, which all
 * accounts on the device share. Tests switch accounts to let one player found a guild and another
 * join, apply or be kicked, then check both the profile and the saved pool. Reading a guild also
 * does its upkeep: closing it, replacing an absent leader and removing idle members happen on a
 * read. Tests of that upkeep write a pool by hand and read it back.
 */
#include "base/clock.h"
#include "base/collections.h"
#include "guild/service/guild_manager.h"
#include "guild/service/guild_reward_bonuses.h"
#include "guild/service/offline/local_guild_pool.h"
#include "platform/prefs.h"
#include "support/signed_in_test.h"

namespace qv {
namespace {

using namespace GuildManager;
using enum GuildErrorCode;

class OfflineGuilds : public test::SignedInTest {
protected:
    GuildOpResult Create(GuildCreatePayload payload = {}) {
        // The price is added first, so a successful creation leaves the gems as they were: 199 +
        // 200 - 200 = 199.
        profile->gems += GuildCosts::CREATE_GEMS;
        return CreateGuildAsync(payload).Result();
    }

    // Days may be fractional to test a limit closely: 7.001 days is about 86 seconds past seven
    // days.
    static GuildMember Member(const std::string& id, int role, double daysAway) {
        return {.name = id,
                .playerId = id,
                .rolePriority = role,
                .lastSeenUtc = Clock::UtcNow().AddDays(-daysAway).ToIso()};
    }

    // What a read by an outsider makes of a guild led by its first member.
    static GuildPtr Aged(std::vector<GuildMember> members, int kickDays = 0) {
        // The first member leads by id whatever role it was given, and at(0) throws on an empty
        // list.
        const GuildRecord guild{
            .id = "g", .leaderPlayerId = members.at(0).playerId, .inactiveKickDays = kickDays, .members = members};
        LocalGuildPool{{std::make_shared<GuildRecord>(guild)}}.Save();
        return Backend()->GetGuildAsync("g").Result();
    }
};

TEST_F(OfflineGuilds, CreatingCostsGemsAndLeavingLastClosesTheGuild) {
    profile->gems = 199;
    EXPECT_EQ(CreateGuildAsync({}).Result().message, "Need 200 gems to create a guild (you have 199)");
    // A blank name becomes "My Guild", and colour index 9 is brought down to 5.
    const GuildPtr guild = Create({.name = "  ", .emblemColorIdx = 9}).guild;
    EXPECT_EQ(std::tie(guild->name, guild->emblemColorIdx, guild->capacity, guild->memberCount),
              std::tuple("My Guild", 5, 20, 1));
    EXPECT_EQ(profile->gems, 199);
    EXPECT_EQ(GetCurrentGuild()->id, profile->playerGuildId);
    EXPECT_TRUE(GetAvailableGuilds().empty());
    EXPECT_EQ(Create().error, AlreadyInGuild);

    EXPECT_TRUE(LeaveGuildAsync().Result().authoritativeNoMembership);
    EXPECT_EQ(profile->playerGuildId, "");
    EXPECT_TRUE(LocalGuildPool::Load().list.empty());
}

TEST_F(OfflineGuilds, AnotherAccountJoinsAndInheritsWhenTheLeaderLeaves) {
    // Switching accounts replaces the fixture's profile, so the founder's is kept here to sign in
    // with again.
    const auto founder = profile;
    const std::string id = Create({.name = "Owls"}).guild->id;
    SwitchAccount("player-2");
    EXPECT_EQ(Create({.name = "owls"}).error, NameTaken);
    EXPECT_TRUE(JoinGuild(id));
    EXPECT_EQ(SetAnnouncementAsync("Hello").Result().error, NotAuthorized);
    EXPECT_EQ(KickMemberAsync("player-1").Result().error, NotAuthorized);

    test::SignIn(backend, founder);
    // Leaders cannot kick themselves: their own id is answered like one that is not on the roster.
    EXPECT_EQ(KickMemberAsync("player-1").Result().message, "That player is no longer in the guild");
    LeaveGuild();
    EXPECT_EQ(GetAvailableGuilds().at(0)->leaderPlayerId, "player-2");
}

TEST_F(OfflineGuilds, AKickedPlayerLosesTheGuildOnTheNextRead) {
    const auto founder = profile;
    const std::string id = Create().guild->id;
    SwitchAccount("player-2");
    JoinGuild(id);
    test::SignIn(backend, founder);
    EXPECT_EQ(KickMemberAsync("player-2").Result().guild->memberCount, 1);
    // The fixture's profile is still player-2's, because signing the founder in did not replace
    // it. The kick changed the pool, and this player's own next read clears the guild id.
    test::SignIn(backend, profile);
    EXPECT_EQ(GetCurrentGuild(), nullptr);
    EXPECT_EQ(profile->playerGuildId, "");
}

TEST_F(OfflineGuilds, AnInviteOnlyGuildTakesOneApplication) {
    const std::string id = Create({.privacy = GuildPrivacy::InviteOnly}).guild->id;
    SwitchAccount("player-2");
    JoinGuild(id);
    // Applying twice gets the same friendly message but leaves one entry. A waiting application
    // does not stop the player from founding a guild.
    EXPECT_EQ(JoinGuildAsync(id).Result().message, "Application sent. The Leader must approve.");
    EXPECT_EQ(GetAvailableGuilds().at(0)->pendingApplicants.size(), 1u);
    EXPECT_NE(Create({.name = "Second"}).guild->id, id);
}

TEST_F(OfflineGuilds, DonationsAndXpReachTheFeedAndThePerks) {
    Create();
    profile->gold = 1500;
    EXPECT_FALSE(DonateGold(1501));
    EXPECT_FALSE(DonateGold(-5));
    EXPECT_TRUE(DonateGold(1200));
    const GuildPtr guild = AwardGuildXpAsync(2500, "raid", "", "").Result().guild;
    // The guild's xp is the progress within its level: of the 2,500 awarded, 1,500 remain once
    // level 2 is reached. The gold is 1,500 - 1,200 = 300.
    EXPECT_EQ(std::tie(profile->gold, guild->members[0].contribution, guild->xp), std::tuple(300, 1200, 1500));
    EXPECT_EQ(guild->recentActivity.at(0).message, "earned 2,500 Guild XP - Guild reached Lv 2");
    EXPECT_EQ(guild->recentActivity.at(1).message, "donated 1,200 gold");

    // The feed keeps its newest 20 entries at the front, so 25 more do not make it grow past that.
    for (int entry = 0; entry < 25; ++entry) PushActivityAsync(GuildActivityKind::System, "System", "noise");
    EXPECT_EQ(CachedCurrentGuild()->recentActivity.size(), 20u);
    SetBackend(nullptr);
    EXPECT_EQ(GuildRewardBonuses::GetGoldBonusPercent(), 6);
}

TEST_F(OfflineGuilds, AnUnreadablePoolIsSetAsideBeforeAnythingIsSaved) {
    Prefs::SetString("guild_pool_v2", "{\"list\":[{\"id\":");
    EXPECT_TRUE(Create().success);
    // Discarding unsaved values shows that both the broken text and the new pool had really been
    // written out.
    Prefs::DiscardUnsaved();
    EXPECT_EQ(Prefs::GetString("guild_pool_v2.unreadable"), "{\"list\":[{\"id\":");
    EXPECT_EQ(LocalGuildPool::Load().list.size(), 1u);
}

TEST_F(OfflineGuilds, AGuildClosesAfterSevenDaysUnlessTheReaderIsItsMember) {
    // Exactly seven days is still within the limit. A last-seen time that cannot be read does not
    // count as absence, so it closes nothing.
    EXPECT_NE(Aged({Member("a", 0, 7)}), nullptr);
    EXPECT_NE(Aged({{.playerId = "a", .lastSeenUtc = "unknown"}}), nullptr);
    EXPECT_EQ(Aged({Member("a", 0, 7.001)}), nullptr);

    Create();
    Clock::Advance(TimeSpan::FromDays(30));
    // The member's own read counts as being seen, so after 30 days away the closing date is seven
    // days from now and not in the past.
    EXPECT_EQ(GetCurrentGuild()->inactivityClosureAtUtc, Clock::UtcNow().AddDays(7).ToIso());
}

TEST_F(OfflineGuilds, AnAbsentLeaderGivesWayToTheHighestActiveMember) {
    const GuildPtr guild =
        Aged({Member("old", 0, 8), Member("late", 2, 0), Member("later", 2, 0), Member("officer", 1, 1)});
    EXPECT_EQ(guild->leaderPlayerId, "officer");
    EXPECT_EQ(guild->members[0].RoleLabel(), "Member");
    EXPECT_EQ(guild->successorName, "late");
    EXPECT_EQ(guild->recentActivity.at(0).message, "officer became guild leader");
}

TEST_F(OfflineGuilds, ThePolicyRemovesIdleMembersButNeverTheLeader) {
    // With a limit of 3 days, 3.05 is too long and 2 is not. The leader's 6 days also exceed it,
    // but the policy passes over the leader.
    EXPECT_EQ(Aged({Member("leader", 0, 6), Member("idle", 2, 3.05), Member("busy", 2, 2)}, 3)->memberCount, 2);
    EXPECT_FALSE(FindBy(LocalGuildPool::Load().list[0]->members, &GuildMember::name, "idle"));
    // A stored limit of 4 is not one of the choices and removes nobody, even after 6 days.
    EXPECT_EQ(Aged({Member("leader", 0, 0), Member("idle", 2, 6)}, 4)->memberCount, 2);

    Aged({Member("player-1", 0, 0), Member("idle", 2, 6)});
    profile->playerGuildId = "g";
    EXPECT_EQ(SetInactivityPolicyAsync(4).Result().message, "Choose Off, 3, 5 or 7 days.");
    // A new policy acts at once: 6 idle days exceed 5, so only the leader is left.
    EXPECT_EQ(SetInactivityPolicyAsync(5).Result().guild->memberCount, 1);
}

}  // namespace
}  // namespace qv
