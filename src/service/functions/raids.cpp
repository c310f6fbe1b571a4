// A guild's shared raid: its status, its start by the leader and its end. The attempts and the claims are beside it.
#include <algorithm>

#include "base/format.h"
#include "core/profile/player_profile.h"
#include "guild/rules/guild_rules.h"
#include "raid/raid_boss_database.h"
#include "raid/rules/raid_attempt_rules.h"
#include "raid/rules/raid_rewards.h"
#include "raid/rules/raid_schedule.h"
#include "raid/rules/raid_start_rules.h"
#include "service/functions/raid_answers.h"
#include "service/social/guilds.h"

namespace qv::service {
namespace {

// Limits only the list that is sent; the count of contributors who started is still taken over the
// whole row.
constexpr int kStatusContributors = 50;

// Amounts of one category are added up, so epic items of 3 and 2 give 5. Items of other categories
// do not appear in the result. The keys match those of RaidClaim's answer.
Json RewardJson(int gold, const std::vector<RaidItemReward>& items, int duzoror, const std::string& heroId,
                int heroShards) {
    int epic = 0, legendary = 0;
    for (const RaidItemReward& item : items) {
        if (item.category == ItemCategory::RelicShardEpic) epic += item.amount;
        if (item.category == ItemCategory::RelicShardLegendary) legendary += item.amount;
    }
    return Json::Object({{"gold", gold},
                         {"epic", epic},
                         {"leg", legendary},
                         {"duzoror", duzoror},
                         {"heroId", heroId},
                         {"heroShards", heroShards}});
}

// The two arrays run in parallel: a threshold and the reward at the same index belong to one tier,
// so both must be pushed in the same pass. All of it comes from the snapshot held in the raid's
// record, and myEarnedTiers counts tiers reached by damage, whether or not they were claimed.
void SetRewards(Json& answer, const RaidMetaRecord& raid, int64_t myDamage) {
    Json thresholds = Json::Array(), tiers = Json::Array();
    for (const RaidRewardTier& tier : raid.rewardTierSnapshot) {
        thresholds.Push(tier.damageThreshold);
        tiers.Push(RewardJson(tier.gold, tier.items, tier.duzororShards, tier.featuredHeroId, tier.featuredHeroShards));
    }
    answer.Set("thresholdSnapshot", std::move(thresholds));
    answer.Set("rewardTierSnapshot", std::move(tiers));
    answer.Set("rewardKillSnapshot",
               RewardJson(raid.killBonusGoldSnapshot, raid.killBonusItemsSnapshot, raid.killBonusDuzororShardsSnapshot,
                          raid.killBonusFeaturedHeroIdSnapshot, raid.killBonusFeaturedHeroShardsSnapshot));
    answer.Set("rewardRevision", raid.rewardRevision);
    answer.Set("rewardGoldBonusPercent", raid.rewardGoldBonusPercent);
    answer.Set("myEarnedTiers", RaidRewards::TiersUnlockedForDamage(raid.rewardTierSnapshot, myDamage));
}

void SetContributions(Json& answer, const GuildRaidRow& row) {
    // A sorted copy leaves the row in its own order. Equal damage is ordered by playerId, so
    // members who tie keep their places from one status to the next.
    std::vector<RaidContributionRecord> sorted = row.contributions;
    std::sort(sorted.begin(), sorted.end(), [](const auto& a, const auto& b) {
        return a.totalDamage != b.totalDamage ? a.totalDamage > b.totalDamage : a.playerId < b.playerId;
    });
    // Cut only after sorting, so the highest totals survive. A member who falls below the cut
    // still gets their own figures from SetMine.
    if (sorted.size() > kStatusContributors) sorted.resize(kStatusContributors);
    Json list = Json::Array();
    for (const RaidContributionRecord& c : sorted) {
        list.Push(Json::Object({{"playerId", c.playerId},
                                {"playerName", c.playerName},
                                {"totalDamage", c.totalDamage},
                                {"attempts", c.attempts}}));
    }
    answer.Set("contributions", std::move(list));
    answer.Set("contributorsStartedCount",
               static_cast<int>(std::count_if(row.contributions.begin(), row.contributions.end(),
                                              [](const auto& c) { return c.attempts > 0; })));
}

void SetHeadcount(Json& answer, const RaidScope& scope) {
    const RaidBossDefinition* boss = scope.boss;
    // Without a boss definition the targets fall back to 14 and 18.
    const int normal = boss ? boss->targetContributorCount : 14, hard = boss ? boss->hardTargetContributorCount : 18;
    const bool isHard = scope.row.raid && scope.row.raid->difficultyTier == RaidDifficulty::Hard;
    answer.Set("guildMemberCount", scope.guild.memberCount);
    answer.Set("normalTargetContributorCount", normal);
    answer.Set("hardTargetContributorCount", hard);
    // The running raid's tier picks the target, and with no raid the normal one applies. With the
    // fallback targets, 15 members are ready for Normal but not for Hard. These flags only inform:
    // RaidStart does not check the headcount.
    answer.Set("targetContributorCount", isHard ? hard : normal);
    answer.Set("normalContributorHeadcountReady", scope.guild.memberCount >= normal);
    answer.Set("hardContributorHeadcountReady", scope.guild.memberCount >= hard);
    answer.Set("contributorHeadcountReady", scope.guild.memberCount >= (isHard ? hard : normal));
}

void SetHardTier(Json& answer, const GuildRaidRow& row) {
    answer.Set("raidTierContractVersion", RaidDifficultyContract::Version);
    answer.Set("raidTierCombatRevision", RaidDifficultyContract::HardCombatRevision);
    answer.Set("hardTierAvailable", true);
    // One normal kill opens Hard for good: Settle adds the kills, and RaidStart carries the count
    // into each new raid and applies the same test. The reason and message are set only while the
    // tier is locked.
    answer.Set("hardTierUnlocked", row.normalKills > 0);
    answer.Set("normalDuzezoKills", row.normalKills);
    if (row.normalKills < 1) {
        answer.Set("hardTierUnlockReason", "normal_duzezo_defeat_required");
        answer.Set("hardTierUnlockMessage", "Defeat Normal Duzezo once to unlock Hard for this guild.");
    }
}

// Lists what the player is still owed outside the current raid, which RaidClaim pays and then
// clears. Earned tiers follow from damage alone, while the kill bonus shows only if the boss fell
// and the bonus is unclaimed.
void SetPendingClaims(Json& answer, const RaidPlayerRow& player) {
    Json list = Json::Array();
    for (const RaidEntitlement& e : player.entitlements) {
        const int64_t damage = e.contribution.totalDamage;
        list.Push(Json::Object({{"entitlementId", e.entitlementId},
                                {"guildId", e.guildId},
                                {"cycle", e.cycle},
                                {"personalDamage", damage},
                                {"earnedTiers", RaidRewards::TiersUnlockedForDamage(e.raid.rewardTierSnapshot, damage)},
                                {"killBonusAvailable", e.bossDefeated && !e.contribution.killBonusClaimed}}));
    }
    answer.Set("pendingRaidClaims", std::move(list));
}

void SetMine(Json& answer, FunctionCall& call, const RaidScope& scope) {
    const RaidContributionRecord* mine = FindContribution(scope.row, call.playerId);
    // A member who has not fought yet is answered from an empty record, and asking for the status
    // adds no contribution to the row. The record must outlive the reference below.
    const RaidContributionRecord none;
    const RaidContributionRecord& me = mine ? *mine : none;
    const std::vector<std::string> owned = RaidAttemptRules::OwnedHeroNames(call.profile);
    const auto unused = std::count_if(owned.begin(), owned.end(), [&](const std::string& name) {
        return std::find(me.heroIdsUsed.begin(), me.heroIdsUsed.end(), name) == me.heroIdsUsed.end();
    });
    answer.Set("myTotalDamage", me.totalDamage);
    answer.Set("myAttempts", me.attempts);
    answer.Set("myTiersClaimed", me.tiersClaimed);
    answer.Set("myKillBonusClaimed", me.killBonusClaimed);
    Json used = Json::Array();
    for (const std::string& name : me.heroIdsUsed) used.Push(name);
    answer.Set("myHeroIdsUsed", std::move(used));
    // The maximum counts all owned heroes and the remainder only unused ones, so both shift when
    // the player gains a hero during the raid.
    answer.Set("maxAttempts", RaidAttemptRules::AttemptsFor(static_cast<int>(owned.size())));
    int remaining = RaidAttemptRules::AttemptsFor(static_cast<int>(unused));
    if (scope.row.raid) {
        const int64_t cap = RaidAttemptRules::PersonalCap(*scope.row.raid);
        // Clamped at zero, so a total above the cap does not show as a negative allowance.
        const int64_t left = std::max<int64_t>(0, cap - me.totalDamage);
        answer.Set("personalDamageRemaining", left);
        // With the cap reached, BeginProblem would refuse another attempt, so none is shown even
        // if unused heroes are left.
        if (left == 0) remaining = 0;
    }
    answer.Set("myAttemptsRemaining", remaining);
}

// The raid must be present, as it is dereferenced at once; RaidGetStatus calls this only when it
// is.
void SetRaid(Json& answer, const RaidScope& scope, int64_t now) {
    const RaidMetaRecord& raid = *scope.row.raid;
    answer.Set("raidBossId", raid.raidBossId);
    answer.Set("difficultyTier", static_cast<int>(raid.difficultyTier));
    answer.Set("maxPoolHP", raid.maxPoolHP);
    answer.Set("totalDamage", scope.row.totalDamage);
    answer.Set("remainingHP", std::max<int64_t>(0, raid.maxPoolHP - scope.row.totalDamage));
    answer.Set("startedByName", raid.startedByName);
    answer.Set("startedAtUtc", TicksToUnixMs(raid.startedAtUtcTicks));
    // The record is read together with the boss to find the end of preparation, whereas the other
    // times are stored in the raid itself.
    answer.Set("prepEndsUtc", TicksToUnixMs(RaidSchedule::PrepEndsTicks(raid, scope.boss)));
    answer.Set("activeEndsUtc", TicksToUnixMs(raid.activeEndsUtcTicks));
    answer.Set("cooldownEndsUtc", TicksToUnixMs(raid.cooldownEndsUtcTicks));
    SetCapPolicy(answer, raid);
}

// Collects the answer from the guild's raid, the player's own row and their profile, and saves
// nothing. The guild's raid is loaded before the player's row, the same lock order that RaidClaim
// keeps.
FunctionAnswer RaidGetStatus(FunctionCall& call) {
    const auto scope = LoadRaidScope(call);
    const RaidPlayerRow player = LoadRaidPlayer(call.store, call.playerId);
    Json answer = Json::Object({{"ok", true}});
    // Comes before the guild check, because a player without a guild can still have rewards to
    // claim.
    SetPendingClaims(answer, player);
    if (!scope) {
        answer.Set("noGuild", true);
        return FunctionAnswer::Result(std::move(answer));
    }
    answer.Set("state", static_cast<int>(scope->state));
    answer.Set("isLeader", scope->guild.leaderPlayerId == call.playerId);
    SetHardTier(answer, scope->row);
    SetHeadcount(answer, *scope);
    SetContributions(answer, scope->row);
    SetMine(answer, call, *scope);
    const RaidMetaRecord* raid = scope->row.raid ? &*scope->row.raid : nullptr;
    SetParticipation(answer, player, raid, scope->guild.id, call.now);
    if (raid) {
        SetRaid(answer, *scope, call.now.Ticks());
        const RaidContributionRecord* mine = FindContribution(scope->row, call.playerId);
        // No contribution counts as zero damage, so the reward tiers are still shown to a member
        // who has not fought.
        SetRewards(answer, *raid, mine ? mine->totalDamage : 0);
    }
    return FunctionAnswer::Result(std::move(answer));
}

// Checks the caller, the tier and the current state, then replaces the guild's raid row with a
// fresh one. No check writes anything, so a refusal leaves the old raid as it was.
FunctionAnswer RaidStart(FunctionCall& call) {
    auto scope = LoadRaidScope(call);
    if (!scope) return FunctionAnswer::Result(RaidRefusal("NoGuild", "Join a guild to raid."));
    if (scope->guild.leaderPlayerId != call.playerId)
        return FunctionAnswer::Result(RaidRefusal("NotLeader", "Only the guild leader can start a raid."));
    // Only the value 1 asks for Hard; any other number starts a normal raid.
    const bool hard = call.parameter["difficultyTier"].AsInt64() == 1;
    if (hard && scope->row.normalKills < 1)
        return FunctionAnswer::Result(
            RaidRefusal("HardTierLocked", "Defeat Normal Duzezo once to unlock Hard for this guild."));
    // Asked after the lock test, so a leader is not made to confirm a tier that the guild cannot
    // start yet.
    if (hard && !call.parameter["confirmHardStart"].AsBool())
        return FunctionAnswer::Result(
            RaidRefusal("HardStartConfirmationRequired",
                        "Confirm Hard Duzezo before committing the guild to its 72-hour raid cadence."));
    if (scope->state == RaidState::Preparing || scope->state == RaidState::Active)
        return FunctionAnswer::Result(RaidRefusal("AlreadyActive", "A raid is already running"));
    // A boss whose definition bypasses the timers may be started again during cooldown. The boss
    // tested is that of the raid now in the row, not the one asked for.
    if (scope->state == RaidState::Cooldown && !(scope->boss && scope->boss->testBypassTimers))
        return FunctionAnswer::Result(RaidRefusal("InCooldown", "The raid is still on cooldown"));
    // An id that is not found falls back to the default boss; the start is refused only when there
    // is no default either.
    const RaidBossDefinition* boss = RaidBossDatabase::GetById(call.parameter["raidBossId"].AsString());
    if (!boss) boss = RaidBossDatabase::Default();
    if (!boss) return FunctionAnswer::Result(RaidRefusal("Unknown", "Raid boss definition not found"));

    // Has to come before the save below: the new row carries no contributions, so what members
    // earned in the old raid must be kept while that row is still at hand.
    KeepRaidEarnings(call.store, scope->guild.id, scope->row);
    const GuildMember* self = GuildRules::FindMember(scope->guild, call.playerId);
    const std::string starter = self && !self->name.empty() ? self->name : "Leader";
    // Only the cycle and the normal kills pass from the old row, so contributions, open attempts
    // and total damage start afresh. Cycle 4 is followed by cycle 5. Dropping normalKills here
    // would lock Hard again with every new raid.
    GuildRaidRow row{.raid = RaidStartRules::NewRaid({.boss = boss,
                                                      .tier = hard ? RaidDifficulty::Hard : RaidDifficulty::Normal,
                                                      .memberCount = scope->guild.memberCount,
                                                      .startedByName = starter,
                                                      .capPolicySource = "service-raid-snapshot",
                                                      .guildGoldBonusPercent = scope->guild.PerkGoldBonus(),
                                                      .now = call.now.Ticks()}),
                     .cycle = scope->row.cycle + 1,
                     .normalKills = scope->row.normalKills};
    SaveGuildRaid(call.store, scope->guild.id, row);
    if (self) {
        // Copied, since the found member is part of the guild that RecordActivity is given to
        // change. The guild is saved only here, as nothing else in this function alters it.
        const GuildMember actor = *self;
        GuildRules::RecordActivity(scope->guild, GuildActivityKind::RaidStarted, actor,
                                   fmt::format("started the raid on {}", boss->displayName), call.now);
        SaveGuild(call.store, scope->guild);
    }
    return FunctionAnswer::Result(
        Json::Object({{"ok", true}, {"message", hard ? "Hard raid started" : "Raid started"}}));
}

// Ends the raid early without treating it as a kill: the kill count and the guild's experience are
// left to Settle. Contributions stay in the row, so RaidClaim can still pay the tiers that members
// reached.
FunctionAnswer RaidEnd(FunctionCall& call) {
    auto scope = LoadRaidScope(call);
    if (!scope) return FunctionAnswer::Result(RaidRefusal("NoGuild", "Join a guild to raid."));
    if (scope->guild.leaderPlayerId != call.playerId)
        return FunctionAnswer::Result(RaidRefusal("NotLeader", "Only the guild leader can end a raid."));
    if (!scope->row.raid) return FunctionAnswer::Result(RaidRefusal("NoRaid", "No active raid"));
    RaidMetaRecord& raid = *scope->row.raid;
    raid.state = static_cast<int>(RaidState::Cooldown);
    // With the timers bypassed, or with no boss definition, the cooldown end already in the record
    // stays as it is.
    if (scope->boss && !scope->boss->testBypassTimers)
        raid.cooldownEndsUtcTicks = call.now.Ticks() + RaidSchedule::SecondsToTicks(scope->boss->CooldownSeconds());
    // Battles still being fought lose their tickets, so results sent after this are refused and
    // add no damage.
    scope->row.attempts.clear();
    SaveGuildRaid(call.store, scope->guild.id, scope->row);
    return FunctionAnswer::Result(Json::Object({{"ok", true}, {"message", "Raid ended"}}));
}

// The handlers are local to this file; these objects are what offers them to callers, under the
// quoted names.
const FunctionRegistration status{Read("RaidGetStatus", RaidGetStatus)};
const FunctionRegistration start{Read("RaidStart", RaidStart)};
const FunctionRegistration end{Read("RaidEnd", RaidEnd)};

}  // namespace
}  // namespace qv::service
