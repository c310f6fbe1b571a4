// What every guild backend answers with. Field names are the JSON keys; a time is ISO 8601 UTC text, empty for none.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "base/record.h"

namespace qv {

QV_ENUM(GuildPrivacy, Open, InviteOnly);
QV_ENUM(GuildActivityKind, System, Created, Joined, Left, Donated, Announcement, LevelUp, RaidStarted, RaidEnded,
        Milestone, LeadershipTransferred, AutoRemoved, InactivityPolicyChanged, ClosedForInactivity);
QV_ENUM(GuildErrorCode, Success, InsufficientGems, NameTaken, AlreadyInGuild, NotInGuild, GuildFull, GuildNotFound,
        NotAuthorized, PendingVerification, NetworkError, Unknown, GuildClosed);

namespace GuildCosts {
inline constexpr int64_t CREATE_GEMS = 200;
}

namespace GuildProgression {
inline constexpr int64_t WEEKLY_CONTRIBUTION_TARGET = 10'000;
}

// After how many days away a member is removed: never, or 3, 5 or 7.
namespace GuildInactivityPolicy {
inline constexpr int OFF = 0;
inline constexpr int LEADER_TRANSFER_DAYS = 7;
inline constexpr int GUILD_CLOSURE_DAYS = 7;
constexpr bool IsSupported(int days) { return days == OFF || days == 3 || days == 5 || days == 7; }
constexpr int Normalize(int days) { return IsSupported(days) ? days : OFF; }
}  // namespace GuildInactivityPolicy

struct GuildMember {
    // Values of rolePriority
    static constexpr int kLeader = 0;
    static constexpr int kOfficer = 1;
    static constexpr int kMember = 2;

    std::string name;
    std::string playerId;
    int level = 0;
    int rolePriority = 0;
    int64_t contribution = 0;
    int64_t power = 0;
    int64_t joinedMs = 0;  // Unix time; below 1 when unknown
    std::string lastSeenUtc;
    QV_RECORD(name, playerId, level, rolePriority, contribution, power, joinedMs, lastSeenUtc)

    std::string RoleLabel() const;
};

struct GuildApplicant {
    std::string name;
    std::string playerId;
    int playerLevel = 0;
    std::string appliedAtUtc;
    QV_RECORD(name, playerId, playerLevel, appliedAtUtc)
};

struct GuildActivityEntry {
    GuildActivityKind kind = GuildActivityKind::System;
    std::string actor;
    std::string actorPlayerId;
    std::string message;  // reads on from the actor's name
    std::string utc;
    QV_RECORD(kind, actor, actorPlayerId, message, utc)
};

struct GuildRecord {
    static constexpr int kActivityCap = 20;

    std::string id;
    std::string name;
    std::string motto;
    std::string description;
    int level = 1;
    int64_t xp = 0;  // within the current level
    int emblemColorIdx = 0;
    int bannerSpriteIdx = 0;
    GuildPrivacy privacy = GuildPrivacy::Open;
    std::string leaderName;
    std::string leaderPlayerId;
    int memberCount = 0;  // `members` may hold fewer
    int capacity = 30;    // before the level's extra slots
    int64_t weeklyContribution = 0;
    int64_t totalPower = 0;
    int rank = 0;  // below 1 when unranked
    int64_t guildCoins = 0;
    std::string announcement;
    int inactiveKickDays = 0;
    std::string guildLifecycleStatus = "active";
    std::string guildLastActiveUtc;
    std::string leaderTransferAtUtc;
    std::string inactivityClosureAtUtc;
    std::string successorPlayerId;
    std::string successorName;
    int inactiveKickEligibleCount = 0;
    bool isPlayerCreated = false;
    std::string playFabGroupId;
    std::string directoryPublisherId;
    std::string directoryUpdatedUtc;
    std::vector<GuildMember> members;
    std::vector<GuildApplicant> pendingApplicants;
    std::vector<GuildActivityEntry> recentActivity;  // newest first
    QV_RECORD(id, name, motto, description, level, xp, emblemColorIdx, bannerSpriteIdx, privacy, leaderName,
              leaderPlayerId, memberCount, capacity, weeklyContribution, totalPower, rank, guildCoins, announcement,
              inactiveKickDays, guildLifecycleStatus, guildLastActiveUtc, leaderTransferAtUtc, inactivityClosureAtUtc,
              successorPlayerId, successorName, inactiveKickEligibleCount, isPlayerCreated, playFabGroupId,
              directoryPublisherId, directoryUpdatedUtc, members, pendingApplicants, recentActivity)

    int XpForNextLevel() const;
    int PerkExtraSlots() const;
    int PerkGoldBonus() const;  // percent
    int PerkXpBonus() const;    // percent
    int EffectiveCapacity() const;
    bool IsFull() const;
    bool IsInviteOnly() const;
    int64_t GuildCoinsDisplay() const;
    int64_t TotalPower() const;

    // Answers the number of levels gained.
    int AddGuildXp(int64_t amount);
    void PushActivity(GuildActivityKind kind, std::string actor, std::string message, std::string actorPlayerId = {},
                      int cap = kActivityCap);
};

// The cache, results and screens share one record; null is "no guild".
using GuildPtr = std::shared_ptr<GuildRecord>;

struct GuildOpResult {
    bool success = false;
    GuildErrorCode error = GuildErrorCode::Success;
    std::string message;
    GuildPtr guild;
    bool authoritativeNoMembership = false;  // the backend is certain that the player is in no guild now

    static GuildOpResult Ok(GuildPtr guild);
    static GuildOpResult NoMembership(std::string message = {});
    // Without a message it carries the code's name.
    static GuildOpResult Fail(GuildErrorCode code, std::string message = {});
};

struct GuildCreatePayload {
    std::string name;
    std::string motto;
    std::string description;
    int emblemColorIdx = 0;
    int bannerSpriteIdx = 0;
    GuildPrivacy privacy = GuildPrivacy::Open;
};

}  // namespace qv
