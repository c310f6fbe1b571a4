/*
 * Keeps guilds on the device: each operation loads the stored pool and works on that copy, and no
 * pool is held here between calls. Membership is recorded twice, as a guild id in the player's
 * profile and as an entry in the guild's roster; where the two disagree, the profile's side is
 * cleared. Changes to the player's current guild start from a Membership, which supplies the
 * refusals and the save, while creating and joining end in Enrol. Upkeep may remove guilds, so a
 * guild is looked up after it or checked again.
 */
#include "guild/service/offline/local_guild_backend.h"

#include "app/game_services.h"
#include "base/clock.h"
#include "base/collections.h"
#include "base/format.h"
#include "base/log.h"
#include "base/math.h"
#include "base/strings.h"
#include "core/profile/player_profile.h"
#include "guild/service/offline/local_guild_lifecycle.h"
#include "guild/service/offline/local_guild_pool.h"

namespace qv {
namespace {

using namespace LocalGuildLifecycle;
using namespace LocalGuildPlayer;
using enum GuildErrorCode;

constexpr int kNewGuildCapacity = 20;
// Upper bound for both the emblem colour and the banner sprite: a payload with 9 is stored as 5,
// one with -1 as 0.
constexpr int kLastEmblemIndex = 5;
constexpr int64_t kGuildIdTickMask = (1 << 28) - 1;

GuildOpResult Fail(GuildErrorCode code, std::string message = {}) {
    return GuildOpResult::Fail(code, std::move(message));
}
GuildOpResult NoProfile() { return Fail(Unknown, "No player profile loaded"); }

LocalGuildPool LoadMaintained(Touch touch) {
    LocalGuildPool pool = LocalGuildPool::Load();
    MaintainLocalLifecycle(pool, GameServices::Player().get(), touch);
    return pool;
}

// The player and their guild in a freshly loaded pool, for one change.
struct Membership {
    std::shared_ptr<PlayerProfile> profile = GameServices::Player();
    LocalGuildPool pool;
    // Members are initialised in the order of declaration, and this one reads the two above, so it
    // has to stay last. It points to a record in the pool's list, which is why Commit stores the
    // changes made through it.
    GuildPtr guild = profile ? pool.Find(profile->playerGuildId) : nullptr;

    // The answer when there is no guild, or the player is not in it after all.
    GuildOpResult Refuse() const {
        if (!profile) return Fail(Unknown);
        // The profile names a guild that is gone or does not list the player. Clearing it lets the
        // player create or join another.
        if (!profile->playerGuildId.empty()) ClearLocalMembership(*profile);
        return Fail(NotInGuild);
    }

    GuildOpResult Commit() const {
        pool.Save();
        return GuildOpResult::Ok(guild);
    }

    GuildOpResult MaintainAndCommit() {
        MaintainLocalLifecycle(pool, profile.get(), Touch::Yes);
        // Upkeep runs on the change just made and may take this very guild off the list, in which
        // case there is no guild to return.
        if (Contains(pool.list, guild)) return Commit();
        return GuildOpResult::NoMembership("The guild closed after prolonged inactivity.");
    }
};

Membership LoadMembership() { return {.pool = LocalGuildPool::Load()}; }

// Needs both the guild in the pool and the player on its roster; if either fails, the profile's
// membership is cleared as a side effect.
GuildPtr CurrentGuildIn(const LocalGuildPool& pool) {
    const auto profile = GameServices::Player();
    if (!profile || profile->playerGuildId.empty()) return nullptr;
    GuildPtr guild = pool.Find(profile->playerGuildId);
    if (guild && FindLocalMember(*guild, *profile, Case::Ignore)) return guild;
    ClearLocalMembership(*profile);
    return nullptr;
}

GuildPtr GetCurrentSync() {
    const auto profile = GameServices::Player();
    if (!profile || profile->playerGuildId.empty()) return nullptr;
    return CurrentGuildIn(LoadMaintained(Touch::Yes));
}

void RecountMembers(GuildRecord& guild) {
    guild.memberCount = Count(guild.members);
    RefreshLifecyclePresentation(guild);
}

// Stores the pool with the player in the guild, then the profile.
GuildOpResult Enrol(PlayerProfile& profile, const LocalGuildPool& pool, const GuildPtr& guild, int rolePriority) {
    const DateTime now = Clock::UtcNow();
    guild->members.push_back({.name = GetPlayerName(profile),
                              .playerId = profile.playerId,
                              .level = profile.playerLevel,
                              .rolePriority = rolePriority,
                              .joinedMs = now.UnixMilliseconds(),
                              .lastSeenUtc = now.ToIso()});
    RecountMembers(*guild);
    // The roster is stored before the profile is pointed at the guild, so the profile does not get
    // ahead of the pool.
    pool.Save();
    SetLocalMembership(profile, guild->id);
    return GuildOpResult::Ok(guild);
}

// The ticks wrap every 27 seconds, so an id that is taken moves on to the next.
std::string NewGuildId(const LocalGuildPool& pool) {
    // If the masked ticks are 1A2B, the id is local_1A2B, or local_1A2C when that one is in the
    // pool.
    for (int64_t ticks = Clock::UtcNow().Ticks();; ++ticks) {
        std::string id = fmt::format("local_{:X}", ticks & kGuildIdTickMask);
        if (!pool.Find(id)) return id;
    }
}

void Withdraw(GuildRecord& guild, const PlayerProfile& profile) {
    std::erase_if(guild.members,
                  [&](const GuildMember& member) { return IsLocalMember(member, profile, Case::Exact); });
    // When the leader goes, the first member left on the roster takes over, and the record's
    // leader name and id follow. With A, B and C and leader A leaving, B leads. An emptied roster
    // is left for the caller to deal with.
    if (!guild.members.empty() && !FindBy(guild.members, &GuildMember::rolePriority, GuildMember::kLeader)) {
        GuildMember& heir = guild.members.front();
        heir.rolePriority = GuildMember::kLeader;
        guild.leaderName = heir.name;
        guild.leaderPlayerId = heir.playerId;
    }
    RecountMembers(guild);
}

}  // namespace

Task<std::vector<GuildPtr>> LocalGuildBackend::ListPublicGuildsAsync() {
    LocalGuildPool pool = LoadMaintained(Touch::Yes);
    // The guild must come from this same pool, because the erase compares pointers; a record from
    // another load would match nothing.
    std::erase(pool.list, CurrentGuildIn(pool));
    StableSort(pool.list,
               [](const GuildPtr& a, const GuildPtr& b) { return a->weeklyContribution > b->weeklyContribution; });
    // The list is a member of a local, so without the explicit move it would be copied.
    co_return std::move(pool.list);
}

Task<GuildPtr> LocalGuildBackend::GetCurrentGuildAsync() { co_return GetCurrentSync(); }
Task<GuildPtr> LocalGuildBackend::GetGuildAsync(std::string guildId) {
    co_return LoadMaintained(Touch::Yes).Find(guildId);
}

Task<GuildOpResult> LocalGuildBackend::CreateGuildAsync(GuildCreatePayload payload) {
    const auto profile = GameServices::Player();
    if (!profile) co_return NoProfile();
    if (!profile->playerGuildId.empty()) co_return Fail(AlreadyInGuild, "You're already in a guild");
    if (profile->gems < GuildCosts::CREATE_GEMS) {
        co_return Fail(InsufficientGems, fmt::format("Need {} gems to create a guild (you have {})",
                                                     GuildCosts::CREATE_GEMS, profile->gems));
    }
    const std::string name = OrElse(Trim(payload.name), "My Guild");
    LocalGuildPool pool = LocalGuildPool::Load();
    // Compared after trimming and defaulting: a blank name becomes "My Guild" and is refused if a
    // guild called "my guild" exists.
    if (AnyOf(pool.list, [&](const GuildPtr& other) { return EqualsIgnoreCase(other->name, name); })) {
        co_return Fail(NameTaken, "A guild with that name already exists");
    }

    // Every check that can refuse comes before this line, so a refused request costs no gems.
    profile->gems -= GuildCosts::CREATE_GEMS;
    const auto guild = std::make_shared<GuildRecord>(GuildRecord{
        .id = NewGuildId(pool),
        .name = name,
        .motto = OrElse(Trim(payload.motto), "United we stand"),
        .description = Trim(payload.description),
        .emblemColorIdx = Clamp(payload.emblemColorIdx, 0, kLastEmblemIndex),
        .bannerSpriteIdx = Clamp(payload.bannerSpriteIdx, 0, kLastEmblemIndex),
        .privacy = payload.privacy,
        .leaderName = GetPlayerName(*profile),
        .leaderPlayerId = profile->playerId,
        .capacity = kNewGuildCapacity,
        .isPlayerCreated = true,
    });
    // Must be in the list before Enrol, which saves this pool and fills in the first member and
    // the count.
    pool.list.push_back(guild);
    Log::Info("[LocalGuildBackend] Created '{}' ({}), deducted {} gems", name, guild->id, GuildCosts::CREATE_GEMS);
    co_return Enrol(*profile, pool, guild, GuildMember::kLeader);
}

Task<GuildOpResult> LocalGuildBackend::JoinOrApplyAsync(std::string guildId) {
    const auto profile = GameServices::Player();
    if (!profile) co_return NoProfile();
    if (!profile->playerGuildId.empty()) co_return Fail(AlreadyInGuild, "Leave your current guild first");
    const LocalGuildPool pool = LoadMaintained(Touch::No);
    const GuildPtr guild = pool.Find(guildId);
    if (!guild) co_return Fail(GuildNotFound, "Guild no longer exists");
    // Tested before the privacy, so a full guild takes no applications either.
    if (guild->IsFull()) co_return Fail(GuildFull, "This guild is full");
    if (!guild->IsInviteOnly()) co_return Enrol(*profile, pool, guild, GuildMember::kMember);

    const std::string name = GetPlayerName(*profile);
    if (!FindBy(guild->pendingApplicants, &GuildApplicant::name, name)) {
        guild->pendingApplicants.push_back({name, profile->playerId, profile->playerLevel, Clock::UtcNow().ToIso()});
        pool.Save();
    }
    // Reported as a failure because the player is not a member yet, though the application is
    // stored.
    co_return Fail(NotAuthorized, "Application sent. The Leader must approve.");
}

Task<GuildOpResult> LocalGuildBackend::LeaveCurrentGuildAsync() {
    Membership own = LoadMembership();
    if (!own.profile) co_return Fail(Unknown);
    if (own.profile->playerGuildId.empty()) co_return Fail(NotInGuild);
    // With the guild gone from the pool there is no roster to change, yet the profile is still
    // cleared below, so the player is not stuck.
    if (own.guild) {
        Withdraw(*own.guild, *own.profile);
        if (own.guild->members.empty()) std::erase(own.pool.list, own.guild);
        own.pool.Save();
    }
    ClearLocalMembership(*own.profile);
    co_return GuildOpResult::NoMembership();
}

Task<GuildOpResult> LocalGuildBackend::KickMemberAsync(std::string targetPlayerId) {
    const Membership own = LoadMembership();
    if (!own.guild) co_return own.Refuse();
    if (!IsLocalLeader(*own.guild, *own.profile))
        co_return Fail(NotAuthorized, "Only the guild leader can remove members");
    const size_t removed = std::erase_if(own.guild->members, [&](const GuildMember& member) {
        // The leader cannot be removed this way. A member without a player id is matched by name,
        // so targetPlayerId may hold a name.
        return member.rolePriority != GuildMember::kLeader && OrElse(member.playerId, member.name) == targetPlayerId;
    });
    if (removed == 0) co_return Fail(Unknown, "That player is no longer in the guild");
    RecountMembers(*own.guild);
    co_return own.Commit();
}

Task<GuildOpResult> LocalGuildBackend::SetInactivityPolicyAsync(int days) {
    if (!GameServices::Player()) co_return Fail(Unknown);
    if (!GuildInactivityPolicy::IsSupported(days)) co_return Fail(Unknown, "Choose Off, 3, 5 or 7 days.");
    // Upkeep runs twice: here under the old setting, before the guild is looked up, and in
    // MaintainAndCommit with the new one in place.
    Membership own{.pool = LoadMaintained(Touch::Yes)};
    if (!own.guild) co_return own.Refuse();
    if (!IsLocalLeader(*own.guild, *own.profile))
        co_return Fail(NotAuthorized, "Only the guild leader can change inactivity settings.");

    own.guild->inactiveKickDays = days;
    const std::string message = days == GuildInactivityPolicy::OFF
                                    ? "turned automatic inactive-member removal off"
                                    : fmt::format("set inactive-member removal to {} days", days);
    own.guild->PushActivity(GuildActivityKind::InactivityPolicyChanged, GetPlayerName(*own.profile), message,
                            own.profile->playerId);
    co_return own.MaintainAndCommit();
}

Task<GuildOpResult> LocalGuildBackend::DonateGoldAsync(int amount) {
    const Membership own = LoadMembership();
    if (own.profile && own.profile->gold < amount) co_return Fail(Unknown, "Not enough gold");
    if (!own.guild) co_return own.Refuse();
    // A negative gift would mint gold.
    if (amount < 0) co_return Fail(Unknown);

    own.profile->gold -= amount;
    own.profile->playerGuildContribution += amount;
    own.guild->weeklyContribution += amount;
    // The roster entry is credited only if one matches; the profile and the guild's total are
    // credited regardless. With a match, 100 gold adds 100 to each of the three.
    if (GuildMember* self = FindLocalMember(*own.guild, *own.profile, Case::Exact)) self->contribution += amount;
    own.guild->PushActivity(GuildActivityKind::Donated, GetPlayerName(*own.profile),
                            fmt::format("donated {} gold", Grouped(amount)));
    const GuildOpResult result = own.Commit();
    GameServices::SavePlayer();
    co_return result;
}

Task<GuildOpResult> LocalGuildBackend::AwardGuildXpAsync(int64_t amount, std::string, std::string actor,
                                                         std::string message) {
    if (!GameServices::Player()) co_return Fail(Unknown);
    if (amount < 1) co_return GuildOpResult::Ok(GetCurrentSync());
    const Membership own = LoadMembership();
    if (!own.guild) co_return own.Refuse();

    const bool leveledUp = own.guild->AddGuildXp(amount) > 0;
    if (message.empty()) message = fmt::format("earned {} Guild XP", Grouped(amount));
    // Appended to a caller's message as well as to the default one, and the feed entry then
    // becomes a LevelUp.
    if (leveledUp) message += fmt::format(" - Guild reached Lv {}", own.guild->level);
    own.guild->PushActivity(leveledUp ? GuildActivityKind::LevelUp : GuildActivityKind::Milestone,
                            OrElse(actor, "Guild"), message);
    co_return own.Commit();
}

Task<GuildOpResult> LocalGuildBackend::SetAnnouncementAsync(std::string text) {
    const Membership own = LoadMembership();
    if (!own.guild) co_return own.Refuse();
    if (!IsLocalLeader(*own.guild, *own.profile))
        co_return Fail(NotAuthorized, "Only the guild leader can set the announcement.");
    own.guild->announcement = Trim(text);
    co_return own.Commit();
}

Task<GuildOpResult> LocalGuildBackend::SyncMyPresenceAsync(int64_t power) {
    Membership own = LoadMembership();
    GuildMember* self = own.guild ? FindLocalMember(*own.guild, *own.profile, Case::Exact) : nullptr;
    // Covers no profile, no guild and a guild that does not list the player; in the last case
    // Refuse also clears the membership in the profile.
    if (!self) co_return own.Refuse();
    if (power > 0) self->power = power;
    // Set before the upkeep in MaintainAndCommit, so that it sees the player as just active.
    self->lastSeenUtc = Clock::UtcNow().ToIso();
    co_return own.MaintainAndCommit();
}

Task<GuildOpResult> LocalGuildBackend::PushActivityAsync(GuildActivityKind kind, std::string actor,
                                                         std::string message) {
    const Membership own = LoadMembership();
    if (!own.guild) co_return own.Refuse();
    // The player needs a guild in the pool to write to its feed, but no role is checked.
    own.guild->PushActivity(kind, std::move(actor), std::move(message));
    co_return own.Commit();
}

}  // namespace qv
