#include "service/social/raids.h"

#include "service/store/store.h"

namespace qv::service {
namespace {

constexpr const char* kGuildRaids = "guild_raids";
constexpr const char* kRaidPlayers = "raid_players";

}  // namespace

GuildRaidRow LoadGuildRaidForUpdate(Transaction& store, const std::string& guildId) {
    const auto text = store.FindRowForUpdate(kGuildRaids, guildId);
    return text ? FromJsonText<GuildRaidRow>(*text).value_or(GuildRaidRow{}) : GuildRaidRow{};
}

void SaveGuildRaid(Transaction& store, const std::string& guildId, const GuildRaidRow& row) {
    store.SaveRow(kGuildRaids, {guildId, ToJsonText(row)});
}

RaidPlayerRow LoadRaidPlayer(Transaction& store, const std::string& playerId) {
    const auto text = store.FindRowForUpdate(kRaidPlayers, playerId);
    return text ? FromJsonText<RaidPlayerRow>(*text).value_or(RaidPlayerRow{}) : RaidPlayerRow{};
}

void SaveRaidPlayer(Transaction& store, const std::string& playerId, const RaidPlayerRow& row) {
    store.SaveRow(kRaidPlayers, {playerId, ToJsonText(row)});
}

void RenameRaidContributor(Transaction& store, const std::string& guildId, const std::string& playerId,
                           std::string_view shownName) {
    if (!store.FindRow(kGuildRaids, guildId)) return;
    GuildRaidRow row = LoadGuildRaidForUpdate(store, guildId);
    for (RaidContributionRecord& contribution : row.contributions) {
        if (contribution.playerId != playerId) continue;
        contribution.playerId.clear();
        contribution.playerName = shownName;
        contribution.heroIdsUsed.clear();
    }
    std::erase_if(row.attempts, [&](const RaidOpenAttempt& attempt) { return attempt.playerId == playerId; });
    SaveGuildRaid(store, guildId, row);
}

}  // namespace qv::service
