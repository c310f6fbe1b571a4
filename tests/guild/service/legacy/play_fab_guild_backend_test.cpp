// The direct guild backend over an in-memory service: founding, joining and leaving through groups, the registry and
// directory that other devices read, the roster taken from the group, and the three places where the device once
// trusted itself too far (a gift below one, a leader told by name, a membership dropped on a service error).
#include "guild/service/legacy/play_fab_guild_backend.h"

#include "core/profile/player_profile.h"
#include "guild/service/legacy/fake_play_fab_groups.h"
#include "platform/prefs.h"
#include "support/signed_in_test.h"
#include "support/test_log.h"
#include "support/test_time.h"

namespace qv {
namespace {

using legacy::PlayFabGuildBackend;
using enum GuildErrorCode;
using test::Await;

// Every account a test plays shares the one in-memory service, while each gets a backend object of
// its own. Whatever P2 sees of P1's guild has therefore gone through the service or the stored
// preferences, not through P1's backend.
class DirectGuilds : public test::SignedInTest {
protected:
    DirectGuilds() { Become("P1", "Aldric"); }

    // Another player on another device of the same service: a backend of their own.
    void Become(const std::string& playerId, const std::string& name) {
        // The switch comes first so that the name, gems and gold below land on the new player's
        // profile. The service is told who is signed in before the new backend takes its client.
        SwitchAccount(playerId);
        profile->displayName = name;
        profile->gems = 500;
        profile->gold = 1'000;
        service.signedIn = playerId;
        service.displayNames[playerId] = name;
        backend_ = std::make_shared<PlayFabGuildBackend>(service.Client());
    }
    // EXPECT does not end the test, so a failed founding is reported here and the caller still
    // gets whatever guild the result holds.
    GuildPtr Found(std::string name, GuildPrivacy privacy = GuildPrivacy::Open) {
        const GuildOpResult made = Await(backend_->CreateGuildAsync({.name = name, .privacy = privacy}));
        EXPECT_TRUE(made.success) << made.message;
        return made.guild;
    }

    test::FakePlayFabGroups service;
    std::shared_ptr<PlayFabGuildBackend> backend_;
};

TEST_F(DirectGuilds, AGuildFoundedAsAGroupIsFoundJoinedAndLeftByOtherDevices) {
    const GuildPtr guild = Found("  Lantern Keep ");
    EXPECT_EQ(guild->name, "Lantern Keep");
    // Founding costs 200 gems: the 500 given by Become leave 300. The name above was trimmed on
    // both sides before it was stored.
    EXPECT_EQ(profile->gems, 300);
    EXPECT_EQ(profile->playerGuildId, guild->id);
    EXPECT_EQ(guild->capacity, 20);
    EXPECT_TRUE(PlayFabGuildBackend::LoadSelfSnapshot(guild->id));

    Become("P2", "Bryn");
    // Names are compared without regard to case, across accounts, so P2 cannot take P1's name by
    // writing it in capitals.
    EXPECT_EQ(Await(backend_->CreateGuildAsync({.name = "LANTERN KEEP"})).error, NameTaken);
    const std::vector<GuildPtr> listed = Await(backend_->ListPublicGuildsAsync());
    ASSERT_EQ(listed.size(), 1u);
    EXPECT_EQ(listed[0]->leaderName, "Aldric");
    EXPECT_TRUE(listed[0]->members.empty());  // the newer directory row, which carries no roster
    const GuildOpResult joined = Await(backend_->JoinOrApplyAsync(guild->id));
    ASSERT_TRUE(joined.success) << joined.message;
    EXPECT_EQ(profile->playerGuildId, guild->id);
    // The group's member list holds only those who joined. The founder is absent from it, yet the
    // roster read below has two entries, leader first.
    EXPECT_EQ(service.groups[guild->id].members, std::vector<std::string>{"P2"});

    const GuildPtr current = Await(backend_->GetCurrentGuildAsync());
    ASSERT_TRUE(current);
    ASSERT_EQ(current->members.size(), 2u);
    EXPECT_EQ(current->members[0].name, "Aldric");
    EXPECT_EQ(current->members[0].rolePriority, GuildMember::kLeader);
    EXPECT_EQ(current->members[1].rolePriority, GuildMember::kMember);

    // Leaving has to clear three places: the guild id on the profile, the snapshot kept on the
    // device and the entry in the group. A leftover in one of them would bring the membership back
    // or show a member who has gone.
    EXPECT_TRUE(Await(backend_->LeaveCurrentGuildAsync()).success);
    EXPECT_TRUE(profile->playerGuildId.empty());
    EXPECT_FALSE(PlayFabGuildBackend::LoadSelfSnapshot(guild->id));
    EXPECT_TRUE(service.groups[guild->id].members.empty());
    EXPECT_EQ(Await(backend_->KickMemberAsync("P1")).message, "Not supported");
}

TEST_F(DirectGuilds, AnInviteOnlyGuildTakesApplicationsAndAFailedFoundingGivesTheGemsBack) {
    const GuildPtr guild = Found("Ember Hold", GuildPrivacy::InviteOnly);
    Become("P2", "Bryn");
    // An application that was recorded still comes back as an error, NotAuthorized, because the
    // player is not a member yet. The message and the applicant list tell it apart from a plain
    // refusal.
    const GuildOpResult applied = Await(backend_->JoinOrApplyAsync(guild->id));
    EXPECT_EQ(applied.error, NotAuthorized);
    EXPECT_EQ(applied.message, "Application sent. The Leader must approve.");
    EXPECT_TRUE(profile->playerGuildId.empty());
    EXPECT_EQ(service.groups[guild->id].applicants, std::vector<std::string>{"P2"});

    test::ExpectError("CreateGroup failed");
    // The set names service calls that answer with an error from now on. The name is free and the
    // gems suffice, so the founding gets as far as creating the group.
    service.failing.insert("createGroup");
    const GuildOpResult failed = Await(backend_->CreateGuildAsync({.name = "Second"}));
    EXPECT_EQ(failed.error, NetworkError);
    EXPECT_EQ(failed.message, "Couldn't create guild (ServiceUnavailable: createGroup is down)");
    // P2 started with 500 gems and has 500 again, so the price of 200 is not kept when the group
    // could not be made.
    EXPECT_EQ(profile->gems, 500);
}

TEST_F(DirectGuilds, AGiftBelowOneGoldIsRefusedAndMintsNothing) {
    Found("Lantern Keep");
    // With plain subtraction a gift of -500 would turn 1,000 gold into 1,500. Zero is the other
    // side of the limit, since the smallest gift is 1.
    for (const int amount : {-500, 0}) {
        const GuildOpResult refused = Await(backend_->DonateGoldAsync(amount));
        EXPECT_FALSE(refused.success) << amount;
        EXPECT_EQ(profile->gold, 1'000) << amount;
        EXPECT_EQ(profile->playerGuildContribution, 0) << amount;
    }
    // One gold more than the player has is refused, and the full 1,000 can still be given
    // afterwards, so the refusal took nothing.
    EXPECT_EQ(Await(backend_->DonateGoldAsync(1'001)).message, "Not enough gold");
    const GuildOpResult given = Await(backend_->DonateGoldAsync(1'000));
    ASSERT_TRUE(given.success);
    EXPECT_EQ(profile->gold, 0);
    EXPECT_EQ(given.guild->weeklyContribution, 1'000);
    EXPECT_EQ(given.guild->recentActivity.front().message, "donated 1,000 gold");
}

TEST_F(DirectGuilds, OnlyTheLeaderByPlayerIdSetsTheAnnouncementWhateverTheNames) {
    const GuildPtr guild = Found("Lantern Keep");
    EXPECT_EQ(Await(backend_->SetAnnouncementAsync("  Raid at dusk  ")).guild->announcement, "Raid at dusk");

    Become("P2", "Aldric");  // a member who took the leader's name
    ASSERT_TRUE(Await(backend_->JoinOrApplyAsync(guild->id)).success);
    // P2 now carries the same display name as the leader, and only the player id tells them apart.
    // A check by name would let this call through.
    const GuildOpResult forged = Await(backend_->SetAnnouncementAsync("Mine now"));
    EXPECT_EQ(forged.error, NotAuthorized);
    EXPECT_EQ(forged.message, "Only the guild leader can set the announcement.");
    // The guild is read once more because the refusal alone would not show that the old text is
    // still in place.
    EXPECT_EQ(Await(backend_->GetCurrentGuildAsync())->announcement, "Raid at dusk");
}

TEST_F(DirectGuilds, AMembershipOutlivesAServiceErrorAndEndsOnlyWhenTheServiceSaysSo) {
    const GuildPtr guild = Found("Lantern Keep");
    // A new device: no cached registry, no copy of the guild.
    Prefs::DeleteAll();
    // The copies published on the service go as well, and the new backend starts with nothing in
    // memory. The group itself is then the only source left to rebuild the guild from.
    service.sharedGroup.clear();
    service.userData.clear();
    backend_ = std::make_shared<PlayFabGuildBackend>(service.Client());

    service.failing = {"getGroup", "listMembership"};
    // No guild in the answer does not mean no membership. With both reads down the backend cannot
    // know, so the guild id on the profile must stay for a later attempt.
    EXPECT_FALSE(Await(backend_->GetCurrentGuildAsync()));
    EXPECT_TRUE(test::WasLogged("Reconstruct GetGroup failed"));
    EXPECT_EQ(profile->playerGuildId, guild->id);

    service.failing.clear();
    const GuildPtr rebuilt = Await(backend_->GetCurrentGuildAsync());
    ASSERT_TRUE(rebuilt);  // rebuilt from the group, and published again
    EXPECT_EQ(rebuilt->leaderPlayerId, "P1");
    EXPECT_TRUE(service.sharedGroup.contains(guild->id));

    // Gone from the group for good: the next device that cannot find it drops the membership.
    service.groups.erase(guild->id);
    // The rebuild above published the guild again, so every copy has to be cleared a second time.
    // Otherwise one of them could answer in place of the erased group.
    Prefs::DeleteAll();
    service.sharedGroup.clear();
    service.userData.clear();
    backend_ = std::make_shared<PlayFabGuildBackend>(service.Client());
    // The answer is empty as it was during the outage, but this time the service responds and has
    // no such group, so the id on the profile is cleared too.
    EXPECT_FALSE(Await(backend_->GetCurrentGuildAsync()));
    EXPECT_TRUE(profile->playerGuildId.empty());
}

TEST_F(DirectGuilds, TheRegistryIsFreshForTenSecondsAndTheNewestDirectoryRowWins) {
    Found("Lantern Keep");
    Become("P2", "Bryn");
    Await(backend_->ListPublicGuildsAsync());
    // The count is taken as a baseline, so that the checks below do not depend on how many reads
    // founding and the first listing needed.
    const int reads = service.calls["getSharedGroupData"];
    Await(backend_->ListPublicGuildsAsync());
    EXPECT_EQ(service.calls["getSharedGroupData"], reads);
    // Eleven seconds is just past the ten for which a read registry counts as fresh, so exactly
    // one more read is due.
    test::StepSeconds(11);
    Await(backend_->ListPublicGuildsAsync());
    EXPECT_EQ(service.calls["getSharedGroupData"], reads + 1);

    // Both rows share the id "g" and so compete for one entry. The name repeats the timestamp,
    // which shows afterwards which row was kept.
    const auto row = [](std::string utc) {
        return std::make_shared<GuildRecord>(GuildRecord{.id = "g", .name = utc, .directoryUpdatedUtc = utc});
    };
    const struct {
        const char* first;
        const char* second;
        // The later time wins in either order of arrival. A time that cannot be parsed loses to a
        // readable one, whether it came first or second.
        const char* kept;
    } merges[] = {{"2026-12-01T00:00:00Z", "2026-12-02T00:00:00Z", "2026-12-02T00:00:00Z"},
                  {"2026-12-02T00:00:00Z", "2026-12-01T00:00:00Z", "2026-12-02T00:00:00Z"},
                  {"2026-12-01T00:00:00Z", "not a time", "2026-12-01T00:00:00Z"},
                  {"not a time", "2026-12-01T00:00:00Z", "2026-12-01T00:00:00Z"}};
    for (const auto& merge : merges) {
        std::map<std::string, GuildPtr> target;
        PlayFabGuildBackend::MergeDirectoryRecord(target, row(merge.first));
        PlayFabGuildBackend::MergeDirectoryRecord(target, row(merge.second));
        PlayFabGuildBackend::MergeDirectoryRecord(target, std::make_shared<GuildRecord>());  // no id: ignored
        EXPECT_EQ(target.at("g")->name, merge.kept) << merge.first << " then " << merge.second;
    }
}

TEST_F(DirectGuilds, ADirectoryRowIsReadAgainOnlyWhenItsPublishersHeartbeatChanges) {
    Found("Lantern Keep");
    const int first = service.statistics.at("P1");
    Await(backend_->SetAnnouncementAsync("Welcome"));  // published again within the same second
    // The heartbeat must rise even when the clock has not moved on by a second. A bare time in
    // seconds would stay the same, and readers would keep the old row.
    EXPECT_EQ(service.statistics.at("P1"), first + 1);
    service.sharedGroup.clear();  // readers see the directory alone

    Become("P2", "Bryn");
    ASSERT_EQ(Await(backend_->ListPublicGuildsAsync()).size(), 1u);
    EXPECT_EQ(service.calls["getUserData"], 1);
    // The wait takes the registry past its ten seconds, so the missing user data read below is
    // owed to the unchanged heartbeat and not to a listing that was still fresh.
    test::StepSeconds(11);
    Await(backend_->ListPublicGuildsAsync());
    EXPECT_EQ(service.calls["getUserData"], 1);  // an unchanged heartbeat: served from what was read

    service.statistics["P1"] = first + 5;  // P1 published elsewhere
    // With the row emptied, an empty listing proves that it was fetched again. Had the old copy
    // been served, the guild would still be listed.
    service.userData["P1"].clear();
    test::StepSeconds(11);
    EXPECT_TRUE(Await(backend_->ListPublicGuildsAsync()).empty());
    EXPECT_EQ(service.calls["getUserData"], 2);
}

TEST_F(DirectGuilds, RolesAndNamesOfTheGroupsMembers) {
    // A lower number is a higher rank. The name can outrank the id: "members" called "Guild
    // Leader" gives 0. In "Officer admin" the admin part wins over the officer part, so it gives 0
    // and not 1.
    const struct {
        const char* id;
        const char* name;
        int priority;
    } roles[] = {{"officers", "", 1}, {"members", "Guild Leader", 0}, {"members", "", 2}, {"x", "Officer admin", 0}};
    for (const auto& role : roles) {
        EXPECT_EQ(PlayFabGuildBackend::RolePriorityFromPlayFab({role.id, role.name, {}}), role.priority) << role.id;
    }
    using legacy::GroupEntity;
    // The title player account in the lineage is the first choice. Without it another player entry
    // serves, here one of type "Some_PLAYER", and an empty lineage gives an empty id.
    EXPECT_EQ(PlayFabGuildBackend::PlayerIdFromLineage(GroupEntity{{"e", "t"}, {{"title_player_account", {"T1", ""}}}}),
              "T1");
    EXPECT_EQ(PlayFabGuildBackend::PlayerIdFromLineage(GroupEntity{{"e", "t"}, {{"other", {"O1", "Some_PLAYER"}}}}),
              "O1");
    EXPECT_EQ(PlayFabGuildBackend::PlayerIdFromLineage(GroupEntity{{"e", "t"}, {}}), "");
    // The dashes are dropped and the last six characters put in capitals: "ab-cd-ef-12-34" becomes
    // "abcdef1234" and then "EF1234". A shorter id is used whole, and an empty one falls back to
    // "Member".
    EXPECT_EQ(PlayFabGuildBackend::ShortMemberName("ab-cd-ef-12-34"), "Player EF1234");
    EXPECT_EQ(PlayFabGuildBackend::ShortMemberName("abc"), "Player ABC");
    EXPECT_EQ(PlayFabGuildBackend::ShortMemberName(""), "Member");
}

}  // namespace
}  // namespace qv
