// The guild raids as the service keeps them.
//
// Table "guild_raids": a row per guild, keyed by its id, holding its `GuildRaidRow`: the raid that runs or ran last,
// fixed at its start, every member's contribution to it, and the attempts that are open. A change reads it with
// `LoadGuildRaidForUpdate`, so the members' attempts settle one at a time against the one pool.
// Table "raid_players": a row per player, keyed by player id, holding the `RaidPlayerRow`: the window that binds the
// player to one raid cycle, and the rewards that wait to be claimed outside a guild's raid: those of earlier raids,
// of a guild the player left and of a guild that is gone. They are the player's own, whatever becomes of the guild.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "base/record.h"
#include "raid/rules/raid_records.h"

namespace qv::service {

class Transaction;

struct RaidOpenAttempt {
    std::string ticket;
    std::string playerId;
    std::vector<std::string> heroIds;
    int64_t damageCap = 0;
    int64_t partyPower = 0;
    int64_t startRemainingHP = 0;
    int64_t expiresUtcTicks = 0;
    std::string fightSeed;  // the fight's seed, as the begin's answer gave it

    QV_RECORD(ticket, playerId, heroIds, damageCap, partyPower, startRemainingHP, expiresUtcTicks, fightSeed)
};

struct GuildRaidRow {
    std::optional<RaidMetaRecord> raid;
    int cycle = 0;
    int normalKills = 0;
    int64_t totalDamage = 0;
    std::vector<RaidContributionRecord> contributions;
    std::vector<RaidOpenAttempt> attempts;

    QV_RECORD(raid, cycle, normalKills, totalDamage, contributions, attempts)
};

// Rewards of a raid that the player has not claimed yet and that no guild's raid holds for them any more.
struct RaidEntitlement {
    std::string entitlementId;
    std::string guildId;
    int cycle = 0;
    RaidMetaRecord raid;
    RaidContributionRecord contribution;
    bool bossDefeated = false;

    QV_RECORD(entitlementId, guildId, cycle, raid, contribution, bossDefeated)
};

struct RaidPlayerRow {
    std::string windowGuildId;
    int64_t windowCycleId = 0;
    int64_t windowExpiresUtcTicks = 0;
    std::vector<RaidEntitlement> entitlements;

    QV_RECORD(windowGuildId, windowCycleId, windowExpiresUtcTicks, entitlements)
};

GuildRaidRow LoadGuildRaidForUpdate(Transaction& store, const std::string& guildId);
void SaveGuildRaid(Transaction& store, const std::string& guildId, const GuildRaidRow& row);
RaidPlayerRow LoadRaidPlayer(Transaction& store, const std::string& playerId);
void SaveRaidPlayer(Transaction& store, const std::string& playerId, const RaidPlayerRow& row);
// What a contribution has earned and not claimed becomes its player's entitlement, and the guild's raid marks it
// taken, so that each tier and the kill bonus is paid once, by whichever claim comes first. A contribution without a
// player (a deleted player's) gives nothing.
void KeepRaidEarnings(Transaction& store, const std::string& guildId, GuildRaidRow& row,
                      RaidContributionRecord& contribution);
// Every contributor's earnings: when the raid makes way for the next one.
void KeepRaidEarnings(Transaction& store, const std::string& guildId, GuildRaidRow& row);
// One member's earnings, as they leave the guild (by leaving, by removal or by the guild's closing).
void KeepMemberRaidEarnings(Transaction& store, const std::string& guildId, const std::string& playerId);
// The guild is gone: everyone's earnings are kept and its raid goes.
void CloseGuildRaid(Transaction& store, const std::string& guildId);
// The guild's raid keeps the player's damage, under another name and no id (a deleted player's), and drops the
// player's open attempts.
void RenameRaidContributor(Transaction& store, const std::string& guildId, const std::string& playerId,
                           std::string_view shownName);

}  // namespace qv::service
