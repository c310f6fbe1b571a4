/*
 * Keeps a guild's raid and each player's raid entitlements as JSON rows, and moves unclaimed
 * rewards from the first to the second. A member's leaving and the closing of the raid both end in
 * the same step for one contribution, so what was earned outlasts the membership and the raid's
 * row. The guild's raid is locked before the player rows, and the caller's transaction commits it
 * all.
 */
#include "service/social/raids.h"

#include <algorithm>

#include "raid/rules/raid_rewards.h"
#include "service/store/store.h"

namespace qv::service {
namespace {

constexpr const char* kGuildRaids = "guild_raids";
constexpr const char* kRaidPlayers = "raid_players";

// One raid can leave a player more than one entitlement (they left, came back and earned more), each its own id.
std::string NewEntitlementId(const RaidPlayerRow& player, const std::string& guildId, int cycle) {
    const std::string base = "raid_" + guildId + "_" + std::to_string(cycle);
    const auto taken = [&](const std::string& id) {
        return std::any_of(player.entitlements.begin(), player.entitlements.end(),
                           [&](const RaidEntitlement& e) { return e.entitlementId == id; });
    };
    std::string id = base;
    // The first id for guild "G7" in cycle 3 is "raid_G7_3", the next "raid_G7_3_2", then
    // "raid_G7_3_3".
    for (int n = 2; taken(id); ++n) id = base + "_" + std::to_string(n);
    return id;
}

}  // namespace

GuildRaidRow LoadGuildRaidForUpdate(Transaction& store, const std::string& guildId) {
    const auto text = store.FindRowForUpdate(kGuildRaids, guildId);
    // A missing or unreadable row reads as an empty one. Callers that must not create a row for a
    // guild without a raid ask FindRow first.
    return text ? FromJsonText<GuildRaidRow>(*text).value_or(GuildRaidRow{}) : GuildRaidRow{};
}

void SaveGuildRaid(Transaction& store, const std::string& guildId, const GuildRaidRow& row) {
    store.SaveRow(kGuildRaids, {guildId, ToJsonText(row)});
}

RaidPlayerRow LoadRaidPlayer(Transaction& store, const std::string& playerId) {
    // Holds the player's row, since KeepRaidEarnings adds to the list it reads and saves it whole.
    const auto text = store.FindRowForUpdate(kRaidPlayers, playerId);
    return text ? FromJsonText<RaidPlayerRow>(*text).value_or(RaidPlayerRow{}) : RaidPlayerRow{};
}

void SaveRaidPlayer(Transaction& store, const std::string& playerId, const RaidPlayerRow& row) {
    store.SaveRow(kRaidPlayers, {playerId, ToJsonText(row)});
}

void KeepRaidEarnings(Transaction& store, const std::string& guildId, GuildRaidRow& row,
                      RaidContributionRecord& contribution) {
    // An empty player id marks a contribution that RenameRaidContributor has stripped of its
    // player, so there is nobody to owe.
    if (!row.raid || contribution.playerId.empty()) return;
    // Damage equal to the pool is enough: 1000 of 1000 is a defeat, 999 is not.
    const bool defeated = row.totalDamage >= row.raid->maxPoolHP;
    // Copied before Take, which gets the contribution itself to change. The entitlement must hold
    // it as it stood with the rewards still to claim.
    const RaidContributionRecord owed = contribution;
    const RaidRewards::Grant taken = RaidRewards::Take(*row.raid, contribution, defeated);
    // Nothing was left to claim, so the player's row is neither locked nor written.
    if (taken.tiersClaimed == 0 && !taken.killBonusClaimed) return;
    RaidPlayerRow player = LoadRaidPlayer(store, owed.playerId);
    player.entitlements.push_back({.entitlementId = NewEntitlementId(player, guildId, row.cycle),
                                   .guildId = guildId,
                                   .cycle = row.cycle,
                                   .raid = *row.raid,
                                   .contribution = owed,
                                   .bossDefeated = defeated});
    SaveRaidPlayer(store, owed.playerId, player);
}

void KeepRaidEarnings(Transaction& store, const std::string& guildId, GuildRaidRow& row) {
    for (RaidContributionRecord& contribution : row.contributions) KeepRaidEarnings(store, guildId, row, contribution);
}

void KeepMemberRaidEarnings(Transaction& store, const std::string& guildId, const std::string& playerId) {
    if (playerId.empty() || !store.FindRow(kGuildRaids, guildId)) return;
    GuildRaidRow row = LoadGuildRaidForUpdate(store, guildId);
    for (RaidContributionRecord& contribution : row.contributions) {
        if (contribution.playerId == playerId) KeepRaidEarnings(store, guildId, row, contribution);
    }
    // Saves what Take changed in the contribution, so the same damage is not turned into a second
    // entitlement when the raid closes later.
    SaveGuildRaid(store, guildId, row);
}

void CloseGuildRaid(Transaction& store, const std::string& guildId) {
    if (!store.FindRow(kGuildRaids, guildId)) return;
    GuildRaidRow row = LoadGuildRaidForUpdate(store, guildId);
    KeepRaidEarnings(store, guildId, row);
    // The contributions changed above need no saving, as their row goes here.
    store.DeleteRow(kGuildRaids, guildId);
}

void RenameRaidContributor(Transaction& store, const std::string& guildId, const std::string& playerId,
                           std::string_view shownName) {
    if (!store.FindRow(kGuildRaids, guildId)) return;
    GuildRaidRow row = LoadGuildRaidForUpdate(store, guildId);
    for (RaidContributionRecord& contribution : row.contributions) {
        if (contribution.playerId != playerId) continue;
        // The entry and its damage stay, so the raid's total still matches its contributions.
        // Without the id KeepRaidEarnings skips the entry, so anything owed to the player has to
        // be kept before this.
        contribution.playerId.clear();
        contribution.playerName = shownName;
        contribution.heroIdsUsed.clear();
    }
    std::erase_if(row.attempts, [&](const RaidOpenAttempt& attempt) { return attempt.playerId == playerId; });
    SaveGuildRaid(store, guildId, row);
}

}  // namespace qv::service
