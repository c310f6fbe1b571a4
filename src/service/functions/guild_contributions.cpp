// What members bring to their guild: gold and the experience it earns, their presence and their deeds in its
// feed, and the upkeep that runs whenever a member is seen (succession after a long absence, removal of the inactive).
#include "base/format.h"
#include "core/profile/player_profile.h"
#include "guild/rules/guild_rules.h"
#include "service/functions/function.h"
#include "service/functions/guild_answers.h"
#include "service/social/guilds.h"
#include "service/social/raids.h"
#include "service/store/store.h"

namespace qv::service {
namespace {

using enum GuildErrorCode;

FunctionAnswer NotInAGuild() { return GuildRefusal(NotInGuild, "You are not in a guild."); }

void AddXp(GuildRecord& guild, const GuildMember& actor, int64_t xp, DateTime now) {
    if (xp < 1 || guild.AddGuildXp(xp) < 1) return;
    GuildRules::RecordActivity(guild, GuildActivityKind::LevelUp, actor,
                               fmt::format("helped the guild reach Lv {}", guild.level), now);
}

// Applies the upkeep and writes its traces; members it removed lose their membership rows and keep their raid
// earnings.
void Upkeep(FunctionCall& call, GuildRecord& guild) {
    const std::vector<GuildMember> before = guild.members;
    const GuildRules::Upkeep upkeep = GuildRules::RunUpkeep(guild, call.now);
    for (const GuildMember& member : before) {
        if (!GuildRules::FindMember(guild, member.playerId)) {
            ClearGuildMembership(call.store, member.playerId);
            KeepMemberRaidEarnings(call.store, guild.id, member.playerId);
            GuildRules::RecordActivity(guild, GuildActivityKind::AutoRemoved, member, "was removed for inactivity",
                                       call.now);
        }
    }
    if (upkeep.leaderTransferred) {
        GuildRules::RecordActivity(guild, GuildActivityKind::LeadershipTransferred,
                                   *GuildRules::FindMember(guild, guild.leaderPlayerId),
                                   "now leads the guild while the leader is away", call.now);
    }
}

FunctionAnswer GuildDonate(FunctionCall& call) {
    auto guild = LoadOwnGuildForUpdate(call.store, call.playerId);
    if (!guild) return NotInAGuild();
    RollGuildWeek(call.store, *guild, call.now, WeekUse::Count);
    if (!call.parameter["amount"].IsInteger()) return InvalidGuildRequest("A donation is a whole amount of gold.");
    const int64_t amount = call.parameter["amount"].AsInt64();
    GuildMemberDay day = LoadGuildMemberDay(call.store, call.playerId, call.now);
    if (const auto refusal = GuildRules::DonationProblem(amount, call.profile.gold, day.donatedGold)) {
        return GuildRefusal(refusal->code, refusal->message);
    }
    GuildMember& self = *GuildRules::FindMember(*guild, call.playerId);
    call.profile.gold -= amount;
    self.contribution += amount;
    guild->weeklyContribution += amount;
    guild->guildCoins += amount / GuildRules::kGoldPerGuildXp;
    day.donatedGold += amount;
    SaveGuildMemberDay(call.store, call.playerId, call.now, day);
    const GuildMember actor = self;
    GuildRules::RecordActivity(*guild, GuildActivityKind::Donated, actor,
                               fmt::format("donated {} gold", Grouped(amount)), call.now);
    AddXp(*guild, actor, GuildRules::GuildXpForDonation(amount), call.now);
    SaveGuild(call.store, *guild);
    Json answer = GuildAnswer(call, guild, {}, true).result;
    answer.Set("goldBalance", call.profile.gold);
    return FunctionAnswer::Result(std::move(answer));
}

// Guild experience is the service's to count where it is earned: a gift earns it here, the raid boss's fall in the
// raid's settlement. An award that the device asks for, with an amount and a source of its own, grants nothing: the
// answer is the guild as it stands.
FunctionAnswer GuildAwardXp(FunctionCall& call) {
    const auto guildId = GuildIdOf(call.store, call.playerId);
    const auto guild = guildId ? LoadGuild(call.store, *guildId) : std::nullopt;
    if (!guild || !GuildRules::FindMember(*guild, call.playerId)) return NotInAGuild();
    Json answer = GuildAnswer(call, guild).result;
    answer.Set("xpGranted", 0);
    return FunctionAnswer::Result(std::move(answer));
}

FunctionAnswer GuildSyncPresence(FunctionCall& call) {
    auto guild = LoadOwnGuildForUpdate(call.store, call.playerId);
    if (!guild) {
        ClearGuildMembership(call.store, call.playerId);
        return GuildAnswer(call, std::nullopt);
    }
    const GuildMember seen = MemberFromCaller(call);
    GuildMember& self = *GuildRules::FindMember(*guild, call.playerId);
    self.name = seen.name;
    self.level = seen.level;
    self.power = seen.power;
    self.lastSeenUtc = seen.lastSeenUtc;
    guild->guildLastActiveUtc = call.now.ToIso();
    Upkeep(call, *guild);
    SaveGuild(call.store, *guild);
    return GuildAnswer(call, guild);
}

// The feed shows the raids that the service saw start and fall, from their own settlement. A deed that the device
// reports, a raid or a milestone of its own saying, is not posted: the answer is the guild as it stands.
FunctionAnswer GuildPushActivity(FunctionCall& call) {
    const auto kind = static_cast<GuildActivityKind>(call.parameter["kind"].AsInt(-1));
    if (!GuildRules::AnnouncedActivityText(kind)) return GuildRefusal(Unknown, "That activity cannot be posted.");
    const auto guildId = GuildIdOf(call.store, call.playerId);
    const auto guild = guildId ? LoadGuild(call.store, *guildId) : std::nullopt;
    if (!guild || !GuildRules::FindMember(*guild, call.playerId)) return NotInAGuild();
    return GuildAnswer(call, guild);
}

FunctionAnswer GuildLifecycleSweep(FunctionCall& call) {
    auto guild = LoadOwnGuildForUpdate(call.store, call.playerId);
    if (!guild) return GuildAnswer(call, std::nullopt);
    Upkeep(call, *guild);
    SaveGuild(call.store, *guild);
    return GuildAnswer(call, guild);
}

const FunctionRegistration donate{Mutation("GuildDonate", GuildDonate)};
const FunctionRegistration award{Read("GuildAwardXp", GuildAwardXp)};
const FunctionRegistration presence{Read("GuildSyncPresence", GuildSyncPresence)};
const FunctionRegistration activity{Read("GuildPushActivity", GuildPushActivity)};
const FunctionRegistration sweep{Read("GuildLifecycleSweep", GuildLifecycleSweep)};

}  // namespace
}  // namespace qv::service
