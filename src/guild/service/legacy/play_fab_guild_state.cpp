// The direct backend's listing and the changes that members make to their guild's record on the device: gifts,
// experience, presence, the feed and the announcement. Each changes the cached record, keeps the device's copy of it
// and publishes it.
#include <algorithm>

#include "app/game_services.h"
#include "backend/backend_service.h"
#include "base/clock.h"
#include "base/collections.h"
#include "base/format.h"
#include "base/log.h"
#include "base/strings.h"
#include "core/profile/player_profile.h"
#include "guild/service/legacy/play_fab_guild_backend.h"
#include "platform/prefs.h"

namespace qv::legacy {
namespace {

using enum GuildErrorCode;

// Lets the methods that have nothing to wait for return a finished task without being coroutines.
Task<GuildOpResult> Done(GuildOpResult result) { return FromResult(std::move(result)); }

// The guild's leader by player id: the record's, else the roster's. Names are chosen by players and need not be
// unique, so a name never decides.
std::string LeaderPlayerId(const GuildRecord& guild) {
    if (!guild.leaderPlayerId.empty()) return guild.leaderPlayerId;
    const GuildMember* leader = FindBy(guild.members, &GuildMember::rolePriority, GuildMember::kLeader);
    return leader ? leader->playerId : "";
}

}  // namespace

bool LeadsGuild(const GuildRecord& guild, const PlayerProfile& profile) {
    const std::string leader = LeaderPlayerId(guild);
    // A guild without a known leader is led by no one; without the test for empty, a profile with
    // an empty id would match it.
    return !leader.empty() && leader == profile.playerId;
}

// A failure to write is logged and not passed on, so the change that led here still gets
// published.
void PlayFabGuildBackend::SaveSelfSnapshot(const GuildPtr& rec) {
    if (!rec || rec->id.empty()) return;
    try {
        Prefs::SetString(SELF_SNAPSHOT_PREFIX + rec->id, ToJsonText(*rec));
        Prefs::Save();
    } catch (const std::exception& fault) {
        Log::Warning("[PlayFabGuildBackend] SaveSelfSnapshot failed: {}", fault.what());
    }
}

// Null covers an absent copy, text that does not parse and a record without an id, so callers need
// only one test.
GuildPtr PlayFabGuildBackend::LoadSelfSnapshot(const std::string& guildId) {
    if (guildId.empty()) return nullptr;
    const std::string text = Prefs::GetString(SELF_SNAPSHOT_PREFIX + guildId);
    if (text.empty()) return nullptr;
    auto record = FromJsonText<GuildRecord>(text);
    if (!record || record->id.empty()) return nullptr;
    return std::make_shared<GuildRecord>(std::move(*record));
}

void PlayFabGuildBackend::ClearSelfSnapshot(const std::string& guildId) {
    if (!guildId.empty()) Prefs::DeleteKey(SELF_SNAPSHOT_PREFIX + guildId);
}

void PlayFabGuildBackend::SaveProfile() {
    GameServices* services = GameServices::Instance();
    if (services && services->Backend() && services->CurrentPlayer()) {
        services->Backend()->SavePlayerProfile(services->CurrentPlayer());
    }
}

std::string PlayFabGuildBackend::GetPlayerName(const PlayerProfile* profile) {
    return profile && !profile->displayName.empty() ? profile->displayName : "You";
}

// Returns the cached record itself, not a copy, so what a caller changes shows in the registry at
// once. An empty guild id finds nothing, since neither MergeDirectoryRecord nor
// UpsertRegistryAsync stores a record without an id.
GuildPtr PlayFabGuildBackend::CachedOwnGuild(const PlayerProfile& profile) const {
    const auto found = _registryCache.find(profile.playerGuildId);
    return found == _registryCache.end() ? nullptr : found->second;
}

// The device's copy is written first, then the registry update is started without waiting for it.
// Ok therefore means that the change was made here, not that the service has accepted it.
GuildOpResult PlayFabGuildBackend::Publish(const GuildPtr& rec) {
    SaveSelfSnapshot(rec);
    UpsertRegistryAsync(rec);
    return GuildOpResult::Ok(rec);
}

Task<std::vector<GuildPtr>> PlayFabGuildBackend::ListPublicGuildsAsync() {
    co_await EnsureRegistryFetchedAsync(false);
    const auto profile = GameServices::Player();
    // An empty id matches no cached guild, so a player without a guild sees the whole list.
    const std::string own = profile ? profile->playerGuildId : "";
    std::vector<GuildPtr> guilds;
    for (const auto& [id, guild] : _registryCache) {
        if (guild->id != own) guilds.push_back(guild);
    }
    std::ranges::sort(
        guilds, [](const GuildPtr& a, const GuildPtr& b) { return a->weeklyContribution > b->weeklyContribution; });
    co_return guilds;
}

// Each refusal comes before the first change, so a refused gift costs nothing. A gift of 200 from
// 500 gold leaves 300 and adds 200 to both the guild's weekly total and the player's own.
Task<GuildOpResult> PlayFabGuildBackend::DonateGoldAsync(int amount) {
    const auto profile = GameServices::Player();
    if (!profile) return Done(GuildOpResult::Fail(Unknown));
    // Gold subtracted below a gift of nothing would be gold made out of nothing.
    if (amount < 1) return Done(GuildOpResult::Fail(Unknown, "Choose how much gold to donate."));
    if (profile->gold < amount) return Done(GuildOpResult::Fail(Unknown, "Not enough gold"));
    const GuildPtr rec = CachedOwnGuild(*profile);
    if (!rec) return Done(GuildOpResult::Fail(NotInGuild));
    profile->gold -= amount;
    rec->weeklyContribution += amount;
    profile->playerGuildContribution += amount;
    SaveProfile();
    rec->PushActivity(GuildActivityKind::Donated, GetPlayerName(profile.get()), "donated " + Grouped(amount) + " gold",
                      profile->playerId);
    return Done(Publish(rec));
}

// The second argument is not used. An amount of zero or less awards nothing and answers with the
// current guild.
Task<GuildOpResult> PlayFabGuildBackend::AwardGuildXpAsync(int64_t amount, std::string, std::string actor,
                                                           std::string message) {
    const auto profile = GameServices::Player();
    if (!profile) co_return GuildOpResult::Fail(Unknown);
    if (amount <= 0) co_return GuildOpResult::Ok(co_await GetCurrentGuildAsync());
    // A guild that is not in the cache gets one forced fetch, whatever the cache's age, before the
    // answer is NotInGuild.
    if (!CachedOwnGuild(*profile)) co_await EnsureRegistryFetchedAsync(true);
    // Looked up again because the fetch replaces the whole cache.
    const GuildPtr rec = CachedOwnGuild(*profile);
    if (!rec) co_return GuildOpResult::Fail(NotInGuild);
    const int levels = rec->AddGuildXp(amount);
    std::string text = message.empty() ? "earned " + Grouped(amount) + " Guild XP" : message;
    // A gain of 250 that lifts the guild to level 4 reads "earned 250 Guild XP - Guild reached Lv
    // 4"; a message from the caller gets the same ending.
    if (levels > 0) text += " - Guild reached Lv " + std::to_string(rec->level);
    rec->PushActivity(levels > 0 ? GuildActivityKind::LevelUp : GuildActivityKind::Milestone,
                      actor.empty() ? "Guild" : actor, text, profile->playerId);
    SaveSelfSnapshot(rec);
    // Awaited, unlike in Publish, so the result is returned only after the registry update has run
    // its course.
    co_await UpsertRegistryAsync(rec);
    co_return GuildOpResult::Ok(rec);
}

Task<GuildOpResult> PlayFabGuildBackend::SyncMyPresenceAsync(int64_t power) {
    const auto profile = GameServices::Player();
    if (!profile) return Done(GuildOpResult::Fail(Unknown));
    const GuildPtr rec = CachedOwnGuild(*profile);
    if (!rec) return Done(GuildOpResult::Fail(NotInGuild));
    const std::string name = GetPlayerName(profile.get());
    GuildMember* self = FindIf(rec->members, [&](const GuildMember& member) {
        // The name counts only for a member stored without a player id. A member with an id has to
        // match by id, even if the names are equal.
        return member.playerId.empty() ? member.name == name : member.playerId == profile->playerId;
    });
    if (!self) return Done(GuildOpResult::Fail(NotInGuild));
    // A power of zero or less leaves the stored figure alone, and only the last-seen time moves.
    if (power > 0) self->power = power;
    self->lastSeenUtc = Clock::UtcNow().ToIso();
    return Done(Publish(rec));
}

Task<GuildOpResult> PlayFabGuildBackend::PushActivityAsync(GuildActivityKind kind, std::string actor,
                                                           std::string message) {
    const auto profile = GameServices::Player();
    if (!profile) return Done(GuildOpResult::Fail(Unknown));
    const GuildPtr rec = CachedOwnGuild(*profile);
    if (!rec) return Done(GuildOpResult::Fail(NotInGuild));
    rec->PushActivity(kind, actor, message, profile->playerId);
    return Done(Publish(rec));
}

Task<GuildOpResult> PlayFabGuildBackend::SetAnnouncementAsync(std::string text) {
    const auto profile = GameServices::Player();
    if (!profile) return Done(GuildOpResult::Fail(Unknown));
    const GuildPtr rec = CachedOwnGuild(*profile);
    if (!rec) return Done(GuildOpResult::Fail(NotInGuild));
    if (!LeadsGuild(*rec, *profile)) {
        return Done(GuildOpResult::Fail(NotAuthorized, "Only the guild leader can set the announcement."));
    }
    const std::string actor = GetPlayerName(profile.get());
    // Text of nothing but blanks trims to empty and so clears the announcement.
    rec->announcement = Trim(text);
    rec->PushActivity(GuildActivityKind::Announcement, actor, "updated the announcement", profile->playerId);
    return Done(Publish(rec));
}

}  // namespace qv::legacy
