// The direct backend's membership: a guild is founded as a service group for 200 gems, joined or applied to with the
// cloud's auto-accept, and left; removing members and the inactivity policy are not supported here.
#include <algorithm>

#include "app/game_services.h"
#include "base/collections.h"
#include "base/log.h"
#include "base/strings.h"
#include "core/profile/player_profile.h"
#include "guild/service/legacy/play_fab_guild_backend.h"

namespace qv::legacy {
namespace {

using enum GuildErrorCode;

constexpr int kNewGuildCapacity = 20;
constexpr int kLastEmblemIndex = 5;

// An entry with a player id is matched by that id alone; the name serves only entries without one.
bool IsPlayer(const GuildMember& member, const PlayerProfile& profile, const std::string& name) {
    return member.playerId.empty() ? member.name == name : member.playerId == profile.playerId;
}

// The first record of a guild, with the founder as its leader and sole member. The group's id
// doubles as the guild's id, so the group must exist before this is called.
GuildPtr NewGuild(const GuildCreatePayload& payload, const std::string& groupId, const std::string& name,
                  const PlayerProfile& profile, const std::string& leaderName) {
    auto rec = std::make_shared<GuildRecord>();
    rec->id = groupId;
    rec->name = name;
    rec->motto = OrElse(Trim(payload.motto), "United we stand");
    rec->description = Trim(payload.description);
    rec->level = 1;
    // Indexes outside 0 to 5 are pulled to the nearest end: 9 becomes 5 and -1 becomes 0.
    rec->emblemColorIdx = std::clamp(payload.emblemColorIdx, 0, kLastEmblemIndex);
    rec->bannerSpriteIdx = std::clamp(payload.bannerSpriteIdx, 0, kLastEmblemIndex);
    rec->privacy = payload.privacy;
    rec->leaderName = leaderName;
    rec->leaderPlayerId = profile.playerId;
    rec->playFabGroupId = groupId;
    rec->memberCount = 1;
    rec->capacity = kNewGuildCapacity;
    rec->isPlayerCreated = true;
    rec->members.push_back(
        {.name = leaderName, .playerId = profile.playerId, .level = profile.playerLevel, .rolePriority = 0});
    rec->PushActivity(GuildActivityKind::Created, leaderName, "created the guild", profile.playerId);
    return rec;
}

}  // namespace

// Answers from the registry cache after an unforced refresh; null when the guild is not in it.
Task<GuildPtr> PlayFabGuildBackend::GetGuildAsync(std::string guildId) {
    co_await EnsureRegistryFetchedAsync(false);
    const auto found = _registryCache.find(guildId);
    co_return found == _registryCache.end() ? nullptr : found->second;
}

// Runs all its checks before anything is changed, then charges the gems, creates the group,
// publishes the record and last ties the profile to the guild. The profile therefore never names a
// guild whose group was not created.
Task<GuildOpResult> PlayFabGuildBackend::CreateGuildAsync(GuildCreatePayload payload) {
    const auto profile = GameServices::Player();
    if (!profile) co_return GuildOpResult::Fail(Unknown, "No player profile loaded");
    if (!profile->playerGuildId.empty()) co_return GuildOpResult::Fail(AlreadyInGuild, "You're already in a guild");
    // With the price at 200, exactly 200 gems are enough, while 199 are refused with both numbers
    // in the message.
    if (profile->gems < GuildCosts::CREATE_GEMS) {
        co_return GuildOpResult::Fail(
            InsufficientGems, fmt::format("Need {} gems (you have {})", GuildCosts::CREATE_GEMS, profile->gems));
    }
    // A blank name becomes "My Guild" before the comparison below, so it can be refused as taken
    // like a typed one.
    const std::string name = OrElse(Trim(payload.name), "My Guild");
    co_await EnsureRegistryFetchedAsync(true);
    // Ignores case, so "Wolves" and "wolves" are the same name. The comparison covers the guilds
    // in the registry cache, which is why a forced refresh comes first.
    for (const auto& [id, guild] : _registryCache) {
        if (EqualsIgnoreCase(guild->name, name)) {
            co_return GuildOpResult::Fail(NameTaken, "A guild with that name already exists");
        }
    }
    // Charged and saved before the service is asked, so the gems cannot be spent elsewhere while
    // the calls are pending. A return added between here and the group's creation has to give them
    // back, as the failure branch below does.
    profile->gems -= GuildCosts::CREATE_GEMS;
    SaveProfile();
    co_await EnsureEntityTokenAsync();
    GroupInfo group;
    try {
        group = co_await CallAsync(_client->createGroup, name);
    } catch (const PlayFabException& fault) {
        profile->gems += GuildCosts::CREATE_GEMS;
        SaveProfile();
        Log::Error("[PlayFabGuildBackend] CreateGroup failed: {}", fault.Error.report);
        co_return GuildOpResult::Fail(
            NetworkError, fmt::format("Couldn't create guild ({}: {})", fault.Error.error, fault.Error.errorMessage));
    }
    const std::string leaderName = GetPlayerName(profile.get());
    const GuildPtr rec = NewGuild(payload, group.groupId, name, *profile, leaderName);
    co_await UpsertRegistryAsync(rec);
    _registryCache[rec->id] = rec;
    SaveSelfSnapshot(rec);
    profile->playerGuildId = rec->id;
    profile->playerGuildContribution = 0;
    SaveProfile();
    Log::Info("[PlayFabGuildBackend] Created group {} ({}), deducted {} gems", rec->id, name, GuildCosts::CREATE_GEMS);
    co_return GuildOpResult::Ok(rec);
}

// Applies to the group in either case; the guild's privacy decides what follows. With an
// invite-only guild the player stays outside. With an open one the profile takes the guild at
// once, even if the service does not list the player yet.
Task<GuildOpResult> PlayFabGuildBackend::JoinOrApplyAsync(std::string guildId) {
    const auto profile = GameServices::Player();
    if (!profile) co_return GuildOpResult::Fail(Unknown);
    if (!profile->playerGuildId.empty())
        co_return GuildOpResult::Fail(AlreadyInGuild, "Leave your current guild first");
    co_await EnsureRegistryFetchedAsync(true);
    const auto found = _registryCache.find(guildId);
    if (found == _registryCache.end()) co_return GuildOpResult::Fail(GuildNotFound, "Guild no longer exists");
    const GuildPtr rec = found->second;
    // Fullness is judged by the registry's record, before any application is sent.
    if (rec->IsFull()) co_return GuildOpResult::Fail(GuildFull, "This guild is full");
    try {
        co_await CallAsync(_client->applyToGroup, GroupKey(guildId));
    } catch (const PlayFabException& fault) {
        co_return GuildOpResult::Fail(NetworkError, fault.what());
    }
    // The application has gone out, yet the result is a failure carrying this message. A caller
    // must not read it as nothing having happened. The profile still has no guild.
    if (rec->IsInviteOnly()) co_return GuildOpResult::Fail(NotAuthorized, "Application sent. The Leader must approve.");
    // The function's own verdict is not used; the membership list, asked next, decides how the
    // join goes on.
    co_await TryCloudScriptAutoAcceptAsync(guildId);
    const bool member = co_await IsMemberOfGroupAsync(guildId);
    profile->playerGuildId = guildId;
    profile->playerGuildContribution = 0;
    SaveProfile();
    // Not on the service's list yet: the application stays open for the leader's device to accept,
    // and the record is updated from here meanwhile.
    if (!member) co_return co_await JoinOnDevice(rec, profile);
    // Already a member, so the registry is read again for a newer record. If the guild is missing
    // from it, the record from before the application is returned.
    co_await EnsureRegistryFetchedAsync(true);
    const auto fresh = _registryCache.find(guildId);
    co_return GuildOpResult::Ok(fresh == _registryCache.end() ? rec : fresh->second);
}

// Enters the player in the shared record on this device and publishes it.
Task<GuildOpResult> PlayFabGuildBackend::JoinOnDevice(GuildPtr rec, std::shared_ptr<PlayerProfile> profile) {
    const std::string name = GetPlayerName(profile.get());
    // Never passes the capacity: 19 of 20 becomes 20, and 20 of 20 stays 20.
    rec->memberCount = std::min(rec->EffectiveCapacity(), rec->memberCount + 1);
    // The roster may already hold the player, for example from an earlier stay, and must not list
    // them twice.
    if (!AnyOf(rec->members, [&](const GuildMember& member) { return IsPlayer(member, *profile, name); })) {
        rec->members.push_back({.name = name,
                                .playerId = profile->playerId,
                                .level = profile->playerLevel,
                                .rolePriority = GuildMember::kMember});
    }
    rec->PushActivity(GuildActivityKind::Joined, name, "joined the guild", profile->playerId);
    _registryCache[rec->id] = rec;
    co_return Publish(rec);
}

// True only when the function's answer says that the player was accepted. Nobody signed in, a
// failed call, an error inside the function and an empty answer all give false, so the join goes
// on without it.
Task<bool> PlayFabGuildBackend::TryCloudScriptAutoAcceptAsync(std::string guildId) {
    const auto context = _client->authenticationContext();
    if (!context || context->entityId.empty()) co_return false;
    const CloudScriptCall call{"autoAcceptIfOpen",
                               {{"guildId", guildId},
                                {"entityId", context->entityId},
                                {"entityType", OrElse(context->entityType, "title_player_account")}},
                               false};
    CloudScriptResult result;
    try {
        result = co_await CallAsync(_client->executeCloudScript, call);
    } catch (const PlayFabException& fault) {
        Log::Warning("[PlayFabGuildBackend] CloudScript call failed: {}", fault.what());
        co_return false;
    }
    if (result.error) {
        Log::Warning("[PlayFabGuildBackend] CloudScript error: {} \u2014 {}", result.error->error,
                     result.error->message);
        co_return false;
    }
    const Json& value = result.functionResult;
    // The function may answer with text or with a JSON value; both become text, so one search
    // serves for the two.
    std::string text = value.IsString() ? value.AsString() : value.HasValue() ? value.Dump() : "";
    if (text.empty()) co_return false;
    Log::Info("[PlayFabGuildBackend] CloudScript result: {}", text);
    // Spaces are removed first, so that "action": "accepted" matches with or without a space after
    // the colon.
    std::erase(text, ' ');
    co_return ContainsText(text, "\"action\":\"accepted\"");
}

// Unlike the check for an ended membership, a failed call here reads as not being a member. Both
// answer false when in doubt, so neither can stand in for the negation of the other.
Task<bool> PlayFabGuildBackend::IsMemberOfGroupAsync(std::string guildId) {
    if (guildId.empty()) co_return false;
    try {
        const auto groups = co_await CallAsync(_client->listMembership, GetMyEntity().value_or(EntityKey{}));
        co_return groups&& std::ranges::any_of(
            *groups, [&](const std::optional<EntityKey>& key) { return key && key->id == guildId; });
    } catch (const PlayFabException& fault) {
        Log::Warning("[PlayFabGuildBackend] ListMembership failed: {}", fault.what());
    }
    co_return false;
}

// The player leaves on this device whatever the service answers: a failed removal is logged and
// the rest goes on. The name and guild id are copied at the start because the profile's id is
// cleared before the last steps need it.
Task<GuildOpResult> PlayFabGuildBackend::LeaveCurrentGuildAsync() {
    const auto profile = GameServices::Player();
    if (!profile) co_return GuildOpResult::Fail(Unknown);
    if (profile->playerGuildId.empty()) co_return GuildOpResult::Fail(NotInGuild);
    const std::string guildId = profile->playerGuildId;
    const std::string name = GetPlayerName(profile.get());
    try {
        co_await CallAsync(_client->removeMembers,
                           MemberRemoval{GroupKey(guildId), {GetMyEntity().value_or(EntityKey{})}});
    } catch (const PlayFabException& fault) {
        Log::Warning("[PlayFabGuildBackend] RemoveMembers failed: {}", fault.what());
    }
    const auto found = _registryCache.find(guildId);
    const GuildPtr rec = found == _registryCache.end() ? nullptr : found->second;
    if (rec) {
        const int removed = static_cast<int>(
            std::erase_if(rec->members, [&](const GuildMember& m) { return IsPlayer(m, *profile, name); }));
        // Drops by at least one, even when the roster did not list the player: 5 with none removed
        // becomes 4, 5 with two removed becomes 3. It stops at 0, which marks the guild as empty
        // for the publishing step.
        rec->memberCount = std::max(0, rec->memberCount - std::max(1, removed));
        rec->PushActivity(GuildActivityKind::Left, name, "left the guild", profile->playerId);
    }
    // Cleared and saved before the publishing calls are awaited, so a slow registry does not keep
    // the player in the guild.
    profile->playerGuildId.clear();
    profile->playerGuildContribution = 0;
    SaveProfile();
    ClearSelfSnapshot(guildId);
    co_await PublishLeaveAsync(rec, guildId);
    co_return GuildOpResult::Ok(nullptr);  // not marked as an authoritative absence: the group may still list us
}

// With members left, the changed record is published and the leaver's own directory entry
// withdrawn. When the last one has gone, the guild itself is taken out of the registry. Without a
// cached record there is nothing to update, and only the directory entry is withdrawn.
Task<> PlayFabGuildBackend::PublishLeaveAsync(GuildPtr rec, std::string guildId) {
    if (rec && rec->memberCount > 0) {
        co_await UpsertRegistryAsync(rec);
        co_await RemovePublicDirectoryRecordAsync();
    } else if (rec) {
        co_await RemoveFromRegistryAsync(guildId);
    } else {
        co_await RemovePublicDirectoryRecordAsync();
    }
}

// Answers at once with a finished task; neither the service nor the record is touched.
Task<GuildOpResult> PlayFabGuildBackend::KickMemberAsync(std::string) {
    return FromResult(GuildOpResult::Fail(Unknown, "Not supported"));
}

Task<GuildOpResult> PlayFabGuildBackend::SetInactivityPolicyAsync(int) {
    return FromResult(GuildOpResult::Fail(Unknown, "Not supported"));
}

}  // namespace qv::legacy
