/*
 * Gathers what the raid functions build on: one load of the caller's guild, raid row, boss and
 * state, and helpers that fill the shared fields of an answer. A handler calls LoadRaidScope first
 * and works on the RaidScope it gets; the helpers read from that scope and write into the
 * handler's Json. Nothing is saved here, so a handler that changes the row must save it itself.
 */
#include "service/functions/raid_answers.h"

#include <algorithm>

#include "guild/rules/guild_rules.h"
#include "raid/raid_boss_database.h"
#include "raid/rules/raid_attempt_rules.h"
#include "raid/rules/raid_schedule.h"
#include "service/social/guilds.h"

namespace qv::service {

std::optional<RaidScope> LoadRaidScope(FunctionCall& call) {
    auto guild = LoadOwnGuildForUpdate(call.store, call.playerId);
    if (!guild) return std::nullopt;
    // The raid is loaded by the guild's id before the guild is moved into the scope below; the
    // other order would read a moved-from record.
    RaidScope scope{.row = LoadGuildRaidForUpdate(call.store, guild->id)};
    scope.guild = std::move(*guild);
    const RaidMetaRecord* raid = scope.row.raid ? &*scope.row.raid : nullptr;
    scope.boss = raid ? RaidBossDatabase::GetById(raid->raidBossId) : RaidBossDatabase::Default();
    scope.state = RaidSchedule::ResolveState(raid, scope.boss, call.now.Ticks());
    return scope;
}

Json RaidRefusal(std::string_view error, std::string_view message) {
    return Json::Object({{"ok", false}, {"error", error}, {"errorCode", error}, {"message", message}});
}

// The reference points into the row's vector, so adding another contribution can leave it
// dangling. The name is used only for a new record.
RaidContributionRecord& ContributionOf(GuildRaidRow& row, const std::string& playerId, const std::string& name) {
    for (RaidContributionRecord& contribution : row.contributions) {
        if (contribution.playerId == playerId) return contribution;
    }
    row.contributions.push_back({.playerId = playerId, .playerName = name});
    return row.contributions.back();
}

const RaidContributionRecord* FindContribution(const GuildRaidRow& row, const std::string& playerId) {
    for (const RaidContributionRecord& contribution : row.contributions) {
        if (contribution.playerId == playerId) return &contribution;
    }
    return nullptr;
}

bool ParticipationEligible(const RaidPlayerRow& player, const RaidMetaRecord* raid, const std::string& guildId,
                           DateTime now) {
    const bool live = now.Ticks() < player.windowExpiresUtcTicks;
    // A lapsed window binds to nothing. A live one admits only the raid it was opened for: same
    // guild and same start tick, so the guild's next raid does not match.
    return !live || (raid && player.windowGuildId == guildId && player.windowCycleId == raid->startedAtUtcTicks);
}

void SetParticipation(Json& answer, const RaidPlayerRow& player, const RaidMetaRecord* raid, const std::string& guildId,
                      DateTime now) {
    const bool live = now.Ticks() < player.windowExpiresUtcTicks;
    const bool eligible = ParticipationEligible(player, raid, guildId, now);
    answer.Set("raidParticipationPolicyVersion", 1);
    answer.Set("raidParticipationEligible", eligible);
    answer.Set("raidParticipationBoundToCurrentCycle", live && eligible);
    answer.Set("nextRaidEligibleAtUtc", live ? TicksToUnixMs(player.windowExpiresUtcTicks) : 0.0);
}

void SetCapPolicy(Json& answer, const RaidMetaRecord& raid) {
    answer.Set("capPolicyVersion", raid.capPolicyVersion);
    answer.Set("capPolicySource", raid.capPolicySource);
    answer.Set("hardAttemptCap", raid.hardAttemptCap);
    answer.Set("dynamicCapFloor", raid.dynamicCapFloor);
    answer.Set("trustedPowerMultiplier", raid.trustedPowerMultiplier);
    answer.Set("personalDamageCap", RaidAttemptRules::PersonalCap(raid));
    answer.Set("personalDamageCapSnapshot", raid.personalDamageCapSnapshot);
}

double TicksToUnixMs(int64_t ticks) {
    if (ticks <= 0) return 0;
    // Ticks are 100 ns counted from year 1 and the constant is the Unix epoch in them; 10,000
    // ticks make one millisecond.
    return static_cast<double>((ticks - 621'355'968'000'000'000) / 10'000);
}

}  // namespace qv::service
