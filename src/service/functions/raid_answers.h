// What the raid functions share: the caller's guild and its raid, and the answers' common parts.
#pragma once

#include <optional>
#include <string>

#include "base/json.h"
#include "guild/rules/guild_records.h"
#include "service/functions/function.h"
#include "service/social/raids.h"

namespace qv::service {

// The caller's guild and its raid, both locked. Empty when the caller is in no guild.
struct RaidScope {
    GuildRecord guild;
    GuildRaidRow row;
    const RaidBossDefinition* boss = nullptr;  // the raid's, or the default one
    RaidState state = RaidState::Idle;
};
std::optional<RaidScope> LoadRaidScope(FunctionCall& call);

Json RaidRefusal(std::string_view error, std::string_view message);
RaidContributionRecord& ContributionOf(GuildRaidRow& row, const std::string& playerId, const std::string& name);
const RaidContributionRecord* FindContribution(const GuildRaidRow& row, const std::string& playerId);
// The participation window's fields of an answer.
void SetParticipation(Json& answer, const RaidPlayerRow& player, const RaidMetaRecord* raid, const std::string& guildId,
                      DateTime now);
bool ParticipationEligible(const RaidPlayerRow& player, const RaidMetaRecord* raid, const std::string& guildId,
                           DateTime now);
void SetCapPolicy(Json& answer, const RaidMetaRecord& raid);
double TicksToUnixMs(int64_t ticks);

}  // namespace qv::service
