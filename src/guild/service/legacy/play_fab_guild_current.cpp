// The direct backend's current guild: found from the profile, the registry, the device's copy or the service group,
// with the roster rebuilt from the group's members and roles, and the open guild's applications taken in on its
// leader's device.
#include <algorithm>

#include "app/game_services.h"
#include "base/clock.h"
#include "base/log.h"
#include "base/strings.h"
#include "core/profile/player_profile.h"
#include "guild/service/legacy/play_fab_guild_backend.h"

namespace qv::legacy {
namespace {

constexpr int kLeaderRole = 0;
constexpr int kOfficerRole = 1;
constexpr int kMemberRole = 2;

// The player id decides whenever the record holds one. The name counts only for a record without a
// leader id, so a member who merely shares the leader's name is not taken for the leader.
bool IsRecordLeader(const GuildRecord& rec, const std::string& playerId, const std::string& name) {
    if (!rec.leaderPlayerId.empty()) return playerId == rec.leaderPlayerId;
    return !rec.leaderName.empty() && name == rec.leaderName;
}

// Meant for log lines: the ancestors as kind=id pairs, or the entity's own id when it has no
// lineage.
std::string LineageText(const std::optional<GroupEntity>& entity) {
    if (!entity) return "(none)";
    std::string text;
    for (const auto& [kind, key] : entity->lineage) text += (text.empty() ? "" : ", ") + kind + "=" + key.id;
    return text.empty() ? entity->key.id : text;
}

}  // namespace

// Tries the sources from richest to poorest: the registry's record, the device's snapshot, then a
// bare record rebuilt from the service group. A profile without a guild id first asks the service
// whether the player is in a group after all. Null means no profile, no guild, or a guild that
// could not be read this time; in that last case the profile keeps its id.
Task<GuildPtr> PlayFabGuildBackend::GetCurrentGuildAsync() {
    const auto profile = GameServices::Player();
    if (!profile) co_return nullptr;
    if (profile->playerGuildId.empty()) {
        if (_recoveryAttempted) co_return nullptr;
        // Set before the await, so a second call made while the lookup is running returns null
        // instead of starting another. The lookup runs once per backend instance, whatever its
        // outcome.
        _recoveryAttempted = true;
        const std::optional<std::string> found = co_await FindMyGroupIdAsync();
        if (!found) co_return nullptr;
        profile->playerGuildId = *found;
        // The membership list gives group keys and no contribution, so the count starts again at
        // 0.
        profile->playerGuildContribution = 0;
        SaveProfile();
    }
    co_await EnsureRegistryFetchedAsync(true);
    if (const GuildPtr cached = CachedOwnGuild(*profile)) {
        co_await SyncGroupRosterAsync(cached, profile);
        // The roster sync saves the snapshot itself only when it gets a roster. Saving here covers
        // the runs where it returned early.
        SaveSelfSnapshot(cached);
        AcceptApplicationsIfLeader(cached, *profile);
        co_return cached;
    }
    // The snapshot comes before the rebuild because a rebuilt record has lost the guild's level,
    // motto, privacy and activity.
    GuildPtr rec = LoadSelfSnapshot(profile->playerGuildId);
    if (!rec) rec = co_await ReconstructFromGroupAsync(profile);
    if (!rec) {
        // A group that could not be read is not a membership that ended: only the service's own word clears it.
        if (!co_await MembershipIsGoneAsync(profile->playerGuildId)) co_return nullptr;
        profile->playerGuildId.clear();
        profile->playerGuildContribution = 0;
        SaveProfile();
        co_return nullptr;
    }
    co_return co_await AdoptGuildAsync(rec, profile);
}

// Makes a record that did not come from the registry the current one: refreshed, cached, saved on
// the device and published. Caching and saving are repeated here because the roster sync skips
// both when the member list fails or comes back empty.
Task<GuildPtr> PlayFabGuildBackend::AdoptGuildAsync(GuildPtr rec, std::shared_ptr<PlayerProfile> profile) {
    co_await SyncGroupRosterAsync(rec, profile);
    _registryCache[rec->id] = rec;
    SaveSelfSnapshot(rec);
    // Not awaited, so the caller gets its guild without waiting for the registry write.
    UpsertRegistryAsync(rec);
    AcceptApplicationsIfLeader(rec, *profile);
    co_return rec;
}

// Needs a non-null record. Both callers run it after the roster sync, which may have just filled
// in the leader id that the leadership test looks at. The acceptance is not awaited, so the member
// count can still rise after the guild has been handed out.
void PlayFabGuildBackend::AcceptApplicationsIfLeader(const GuildPtr& rec, const PlayerProfile& profile) {
    if (!rec->IsInviteOnly() && LeadsGuild(*rec, profile)) AutoAcceptOpenApplicationsAsync(rec);
}

// True only when the service delivered a membership list and the guild is not on it; an empty list
// counts as gone. A missing sign-in, a missing list or a failed call gives false, because the
// caller erases the guild from the profile on true.
Task<bool> PlayFabGuildBackend::MembershipIsGoneAsync(std::string guildId) {
    const auto me = GetMyEntity();
    if (!me) co_return false;
    try {
        const auto groups = co_await CallAsync(_client->listMembership, *me);
        if (!groups) co_return false;
        co_return std::ranges::none_of(*groups,
                                       [&](const std::optional<EntityKey>& key) { return key && key->id == guildId; });
    } catch (const PlayFabException& fault) {
        Log::Warning("[PlayFabGuildBackend] ListMembership failed: {}", fault.what());
    }
    co_return false;
}

// Takes the first group with an id, in the service's order. A failed call and an empty list both
// come back as nothing.
Task<std::optional<std::string>> PlayFabGuildBackend::FindMyGroupIdAsync() {
    try {
        const auto me = GetMyEntity();
        const auto groups = co_await CallAsync(_client->listMembership, me.value_or(EntityKey{}));
        for (const auto& key : groups.value_or(std::vector<std::optional<EntityKey>>{})) {
            if (key && !key->id.empty()) co_return key->id;
        }
    } catch (const PlayFabException& fault) {
        Log::Warning("[PlayFabGuildBackend] ListMembership (find) failed: {}", fault.what());
    }
    co_return std::nullopt;
}

// Takes the name from the service and the id and contribution from the profile; the remaining
// values are defaults, such as level 1 and 20 places. Null when the group cannot be read, after
// which the caller checks the membership list before it gives up the guild.
Task<GuildPtr> PlayFabGuildBackend::ReconstructFromGroupAsync(std::shared_ptr<PlayerProfile> profile) {
    GroupInfo group;
    try {
        group = co_await CallAsync(_client->getGroup, GroupKey(profile->playerGuildId));
    } catch (const PlayFabException& fault) {
        Log::Warning("[PlayFabGuildBackend] Reconstruct GetGroup failed: {}", fault.what());
        co_return nullptr;
    }
    const std::string name = GetPlayerName(profile.get());
    auto rec = std::make_shared<GuildRecord>();
    rec->id = profile->playerGuildId;
    rec->name = group.groupName.value_or("My Guild");
    rec->motto = "United we stand";
    rec->privacy = GuildPrivacy::Open;
    rec->level = 1;
    rec->leaderName = name;
    rec->leaderPlayerId = profile->playerId;
    rec->memberCount = 1;
    rec->capacity = 20;
    rec->playFabGroupId = profile->playerGuildId;
    rec->weeklyContribution = profile->playerGuildContribution;
    rec->isPlayerCreated = true;
    rec->members.push_back({.name = name,
                            .playerId = profile->playerId,
                            .level = profile->playerLevel,
                            .rolePriority = kLeaderRole,
                            .contribution = profile->playerGuildContribution});
    Log::Info("[PlayFabGuildBackend] Reconstructed guild '{}' from PlayFab group {}", rec->name, rec->id);
    co_return rec;
}

// Looks for the words inside the lower-cased role id and name, leader words first. Id "admins"
// gives 0, a role named "Senior Officer" gives 1, and "members" gives 2, as does anything unknown.
int PlayFabGuildBackend::RolePriorityFromPlayFab(const GroupRole& role) {
    const std::string id = ToLower(role.roleId);
    const std::string name = ToLower(role.roleName);
    const auto either = [&](std::string_view word) { return ContainsText(id, word) || ContainsText(name, word); };
    if (either("admin") || either("leader")) return kLeaderRole;
    return either("officer") ? kOfficerRole : kMemberRole;
}

// Prefers the master account, then the title account, then an ancestor whose type mentions
// "player". Empty when none fits; the roster then keys the member by the entity's own id and skips
// the account name lookup.
std::string PlayFabGuildBackend::PlayerIdFromLineage(const std::optional<GroupEntity>& entity) {
    if (!entity) return {};
    for (const char* kind : {"master_player_account", "title_player_account"}) {
        const auto found = entity->lineage.find(kind);
        if (found != entity->lineage.end() && !found->second.id.empty()) return found->second.id;
    }
    for (const auto& [kind, key] : entity->lineage) {
        if (!key.id.empty() && ContainsText(ToLower(key.type), "player")) return key.id;
    }
    return {};
}

// Drops the hyphens and keeps the last six characters: "a1b2-c3d4e5f6" becomes "Player D4E5F6".
std::string PlayFabGuildBackend::ShortMemberName(const std::string& id) {
    if (id.empty()) return "Member";
    std::string kept;
    for (const char c : id) {
        if (c != '-') kept += c;
    }
    if (kept.size() > 6) kept = kept.substr(kept.size() - 6);
    return "Player " + ToUpper(kept);
}

// An empty string means no name, whether the id was empty, the account has none or the call
// failed, so one failed lookup does not stop the roster.
Task<std::string> PlayFabGuildBackend::DisplayNameForPlayerIdAsync(std::string playerId) {
    if (playerId.empty()) co_return std::string();
    try {
        const auto name = co_await CallAsync(_client->getAccountDisplayName, playerId);
        co_return name.value_or("");
    } catch (const PlayFabException& fault) {
        Log::Warning("[PlayFabGuildBackend] GetAccountInfo failed: {}", fault.what());
    }
    co_return std::string();
}

// Builds the new roster aside and swaps it in only when it has entries, so a failed or empty
// answer leaves the record as it was. The record is changed in place, and whoever holds the same
// pointer sees the new members.
Task<> PlayFabGuildBackend::SyncGroupRosterAsync(GuildPtr rec, std::shared_ptr<PlayerProfile> profile) {
    if (!rec || rec->id.empty()) co_return;
    std::optional<std::vector<std::optional<GroupRole>>> roles;
    try {
        roles = co_await CallAsync(_client->listGroupMembers, GroupKey(rec->id));
    } catch (const PlayFabException& fault) {
        Log::Warning("[PlayFabGuildBackend] ListGroupMembers failed: {}", fault.what());
        co_return;
    }
    const std::string localName = GetPlayerName(profile.get());
    const auto context = _client->authenticationContext();
    std::vector<GuildMember> roster;
    std::vector<std::string> seen;
    for (const auto& role : roles.value_or(std::vector<std::optional<GroupRole>>{})) {
        if (!role || !role->members) continue;
        const int priority = RolePriorityFromPlayFab(*role);
        for (const auto& entity : *role->members) {
            const std::string playerId = PlayerIdFromLineage(entity);
            const std::string key = !playerId.empty() ? playerId : entity ? entity->key.id : "";
            // A member listed under two roles appears once, with the role that came first.
            if (key.empty() || std::ranges::find(seen, key) != seen.end()) continue;
            seen.push_back(key);
            // One service call per member, awaited in turn, so the time grows with the roster.
            // Without an account name, the signed-in player's entry takes the profile's name and
            // the others a short form of their key.
            std::string name = co_await DisplayNameForPlayerIdAsync(playerId);
            if (name.empty() && context && entity && entity->key.id == context->entityId) name = localName;
            if (name.empty()) name = ShortMemberName(key);
            const bool local = name == localName;
            // Group entries carry no level, contribution or last visit. These come from the
            // profile for the local entry and stay 0 or empty for the rest.
            roster.push_back({.name = name,
                              .playerId = playerId,
                              .level = local ? profile->playerLevel : 0,
                              .rolePriority = IsRecordLeader(*rec, playerId, name) ? kLeaderRole : priority,
                              .contribution = local ? profile->playerGuildContribution : 0,
                              .lastSeenUtc = local ? Clock::UtcNow().ToIso() : ""});
        }
    }
    if (roster.empty()) co_return;
    // The count can only rise here: 5 on record with 3 listed stays 5, with 7 listed it becomes 7.
    rec->memberCount = std::max(rec->memberCount, static_cast<int>(roster.size()));
    rec->members = std::move(roster);
    const auto leader = std::ranges::find(rec->members, kLeaderRole, &GuildMember::rolePriority);
    if (leader != rec->members.end()) {
        // Fills in only what is blank; a leader already on record is kept.
        if (rec->leaderName.empty()) rec->leaderName = leader->name;
        if (rec->leaderPlayerId.empty()) rec->leaderPlayerId = leader->playerId;
    }
    SaveSelfSnapshot(rec);
    _registryCache[rec->id] = rec;
    UpsertRegistryAsync(rec);
}

// Accepts the applications one after another and publishes once at the end. One that fails is
// logged and the loop goes on. Only the count rises here; the new members enter the roster at a
// later sync.
Task<> PlayFabGuildBackend::AutoAcceptOpenApplicationsAsync(GuildPtr rec) {
    if (!rec || rec->IsInviteOnly()) co_return;
    std::optional<std::vector<GroupApplication>> applications;
    try {
        applications = co_await CallAsync(_client->listGroupApplications, GroupKey(rec->id));
    } catch (const PlayFabException&) {
        co_return;
    }
    if (!applications || applications->empty()) co_return;
    for (const GroupApplication& application : *applications) {
        try {
            co_await CallAsync(
                _client->acceptGroupApplication,
                ApplicationAcceptance{GroupKey(rec->id),
                                      application.entity ? std::optional(application.entity->key) : std::nullopt});
            ++rec->memberCount;
            Log::Info("[PlayFabGuildBackend] Auto-accepted application from {}", LineageText(application.entity));
        } catch (const PlayFabException& fault) {
            Log::Warning("[PlayFabGuildBackend] AcceptGroupApplication failed: {}", fault.what());
        }
    }
    co_await UpsertRegistryAsync(rec);
}

}  // namespace qv::legacy
