/*
 * Ages the stored guilds by comparing members' last-seen times with the current UTC time. A
 * maintenance run marks the player as present if asked, drops abandoned guilds, then for each
 * guild left passes leadership on, removes idle members and refreshes the derived fields. The
 * steps change the caller's pool in place and report whether they did, so one save at the end
 * covers them all.
 */
#include "guild/service/offline/local_guild_lifecycle.h"

#include "base/clock.h"
#include "base/collections.h"
#include "base/strings.h"
#include "core/profile/player_profile.h"
#include "guild/service/offline/local_guild_pool.h"

namespace qv::LocalGuildLifecycle {
namespace {

using GuildInactivityPolicy::GUILD_CLOSURE_DAYS;
using GuildInactivityPolicy::LEADER_TRANSFER_DAYS;

// A member without a readable time is neither away nor active.
std::optional<DateTime> TryParseMemberSeen(const GuildMember& member) { return DateTime::Parse(member.lastSeenUtc); }

bool IsAwayLongerThan(const GuildMember& member, int days) {
    const std::optional<DateTime> seen = TryParseMemberSeen(member);
    return seen && Clock::UtcNow() - *seen > TimeSpan::FromDays(days);
}

// The time is checked on its own because IsAwayLongerThan is also false for an unreadable time,
// which would otherwise pass as active.
bool IsActive(const GuildMember& member) {
    return TryParseMemberSeen(member) && !IsAwayLongerThan(member, GUILD_CLOSURE_DAYS);
}

bool IsLeaderById(const GuildRecord& guild, const GuildMember& member) {
    return !guild.leaderPlayerId.empty() && member.playerId == guild.leaderPlayerId;
}

bool Leads(const GuildRecord& guild, const GuildMember& member) {
    return member.rolePriority == GuildMember::kLeader || IsLeaderById(guild, member);
}

bool IsDueForRemoval(const GuildRecord& guild, const GuildMember& member) {
    const int days = GuildInactivityPolicy::Normalize(guild.inactiveKickDays);
    return days > 0 && !Leads(guild, member) && IsAwayLongerThan(member, days);
}

// Compares role first, then join time, then id, lower values first: priority 1 joined at 500 comes
// before priority 2 joined at 100.
bool SucceedsBefore(const GuildMember& a, const GuildMember& b) {
    return std::tie(a.rolePriority, a.joinedMs, a.playerId) < std::tie(b.rolePriority, b.joinedMs, b.playerId);
}

// The result points into guild.members, so it must be used before the roster is changed. Null
// means that nobody qualifies.
template <class Predicate>
GuildMember* FirstActiveSuccessor(GuildRecord& guild, Predicate isEligible) {
    GuildMember* first = nullptr;
    for (GuildMember& member : guild.members) {
        if (IsActive(member) && isEligible(member) && (!first || SucceedsBefore(member, *first))) first = &member;
    }
    return first;
}

bool IsAbandoned(const GuildRecord& guild) {
    return AllOf(guild.members, [](const GuildMember& member) { return IsAwayLongerThan(member, GUILD_CLOSURE_DAYS); });
}

bool TouchPresence(GuildRecord& guild, const PlayerProfile& profile) {
    GuildMember* self = LocalGuildPlayer::FindLocalMember(guild, profile, Case::Ignore);
    if (self) self->lastSeenUtc = Clock::UtcNow().ToIso();
    return self != nullptr;
}

// Changes nothing while the leader is not away too long, or when no other active member can take
// over. A guild where no leader is found goes straight to choosing one.
bool TransferLeadership(GuildRecord& guild) {
    GuildMember* leader = FindIf(guild.members, [&](const GuildMember& member) { return IsLeaderById(guild, member); });
    if (!leader) leader = FindBy(guild.members, &GuildMember::rolePriority, GuildMember::kLeader);
    if (leader && !IsAwayLongerThan(*leader, LEADER_TRANSFER_DAYS)) return false;
    GuildMember* successor = FirstActiveSuccessor(guild, [&](const GuildMember& member) { return &member != leader; });
    if (!successor) return false;

    if (leader) leader->rolePriority = GuildMember::kMember;
    // The successor may itself hold the leader role, so its role is set after this loop, which
    // would otherwise lower it to officer.
    for (GuildMember& member : guild.members) {
        if (member.rolePriority == GuildMember::kLeader) member.rolePriority = GuildMember::kOfficer;
    }
    successor->rolePriority = GuildMember::kLeader;
    guild.leaderPlayerId = successor->playerId;
    guild.leaderName = OrElse(successor->name, "Guild Leader");
    guild.PushActivity(GuildActivityKind::LeadershipTransferred, "System", guild.leaderName + " became guild leader",
                       successor->playerId);
    return true;
}

// True when the number of members changed.
bool RemoveIdleMembers(GuildRecord& guild) {
    const int rosterBefore = Count(guild.members);
    // Going backwards keeps the indexes still to be visited valid after an erase.
    for (int index = rosterBefore - 1; index >= 0; --index) {
        const GuildMember& member = guild.members[index];
        if (!IsDueForRemoval(guild, member)) continue;
        // Recorded before the erase, since member refers to the element being erased.
        guild.PushActivity(GuildActivityKind::AutoRemoved, OrElse(member.name, "Player"),
                           "was removed after being inactive", member.playerId);
        guild.members.erase(guild.members.begin() + index);
    }
    // The stored count is compared too, so a stale memberCount is corrected and saved even when
    // nobody left: 4 stored for 3 entries returns true.
    const int countBefore = std::exchange(guild.memberCount, Count(guild.members));
    return guild.memberCount != rosterBefore || guild.memberCount != countBefore;
}

std::string DaysAfter(std::optional<DateTime> moment, int days) { return moment ? moment->AddDays(days).ToIso() : ""; }

}  // namespace

void MaintainLocalLifecycle(LocalGuildPool& pool, PlayerProfile* profile, Touch touch) {
    const GuildPtr ownGuild = profile ? pool.Find(profile->playerGuildId) : nullptr;
    // Touching comes before the closure check, so a player who returns after a long absence keeps
    // the guild open.
    bool changed = ownGuild && touch == Touch::Yes && TouchPresence(*ownGuild, *profile);
    changed |= std::erase_if(pool.list, [](const GuildPtr& guild) { return IsAbandoned(*guild); }) > 0;
    for (const GuildPtr& guild : pool.list) {
        // Leadership passes first: the old leader then no longer leads and can be removed for
        // idleness in the same run.
        changed |= TransferLeadership(*guild);
        changed |= RemoveIdleMembers(*guild);
        guild->guildLifecycleStatus = "active";
        RefreshLifecyclePresentation(*guild);
    }
    if (changed) pool.Save();
    // ownGuild was found before the erase, so its absence from the list now means that this run
    // closed it.
    if (ownGuild && !Contains(pool.list, ownGuild)) LocalGuildPlayer::ClearLocalMembership(*profile);
}

void RefreshLifecyclePresentation(GuildRecord& guild) {
    guild.inactiveKickDays = GuildInactivityPolicy::Normalize(guild.inactiveKickDays);
    std::optional<DateTime> lastSeen;
    std::optional<DateTime> leaderLastSeen;
    for (int index = 0; index < Count(guild.members); ++index) {
        GuildMember& member = guild.members[index];
        // Entries without a join time are numbered by their place, so the first two get 1 and 2
        // and keep their roster order in the succession.
        if (member.joinedMs < 1) member.joinedMs = index + 1;
        const std::optional<DateTime> seen = TryParseMemberSeen(member);
        // An empty optional compares less than a time, so unreadable entries drop out and the
        // result stays empty only if none was readable.
        lastSeen = std::max(lastSeen, seen);
        if (Leads(guild, member)) leaderLastSeen = std::max(leaderLastSeen, seen);
    }
    guild.guildLastActiveUtc = DaysAfter(lastSeen, 0);
    guild.inactivityClosureAtUtc = DaysAfter(lastSeen, GUILD_CLOSURE_DAYS);
    guild.leaderTransferAtUtc = DaysAfter(leaderLastSeen, LEADER_TRANSFER_DAYS);

    const GuildMember* successor =
        FirstActiveSuccessor(guild, [&](const GuildMember& member) { return !Leads(guild, member); });
    guild.successorPlayerId = successor ? successor->playerId : "";
    guild.successorName = successor ? successor->name : "";
    guild.inactiveKickEligibleCount =
        CountIf(guild.members, [&](const GuildMember& member) { return IsDueForRemoval(guild, member); });
}

}  // namespace qv::LocalGuildLifecycle
