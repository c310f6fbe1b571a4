/*
 * Runs guild raids through CloudScript functions on PlayFab, turning each answer into the game's
 * own view and result records. An operation first takes the current profile and its guild id, and
 * stops early without a guild. CallCloudAsync is the shared way to the server and folds its
 * failures into an empty optional, so callers can tell "no usable answer" from an answer whose ok
 * flag is false. Starting and ending a raid also pass a leader check made from the guild data, and
 * submitting an attempt reads the raid status first.
 */
#include "raid/legacy/play_fab_raid_backend.h"

#include <algorithm>

#include "analytics/analytics_tracker.h"
#include "app/game_services.h"
#include "backend/backend_service.h"
#include "backend/server/play_fab_backend.h"
#include "backend/server/request_frame.h"
#include "base/format.h"
#include "base/log.h"
#include "base/strings.h"
#include "core/profile/player_profile.h"
#include "guild/service/guild_manager.h"
#include "guild/service/guild_reward_bonuses.h"
#include "raid/raid_boss_database.h"
#include "raid/raid_boss_definition.h"
#include "raid/server/raid_server_contract.h"

namespace qv::legacy {
namespace {

std::string GuildIdOf(const std::shared_ptr<PlayerProfile>& profile) { return profile ? profile->playerGuildId : ""; }

std::string NameOr(const std::shared_ptr<PlayerProfile>& profile, const char* fallback) {
    return profile && !profile->displayName.empty() ? profile->displayName : fallback;
}

// Reduces the item list to two sums, epic and legendary relic shards; items of any other category
// do not reach the request.
Json Reward(int gold, const std::vector<RaidItemReward>& items, int duzoror, const std::string& heroId, int shards) {
    return Json::Object({{"gold", gold},
                         {"epic", PlayFabRaidBackend::SumShards(items, ItemCategory::RelicShardEpic)},
                         {"leg", PlayFabRaidBackend::SumShards(items, ItemCategory::RelicShardLegendary)},
                         {"duzoror", duzoror},
                         {"heroId", heroId},
                         {"heroShards", shards}});
}

// An unknown id falls back to the default boss. Callers still test the result for null before they
// use it.
const RaidBossDefinition* BossOf(const std::string& raidId) {
    const RaidBossDefinition* boss = RaidBossDatabase::GetById(raidId);
    return boss ? boss : RaidBossDatabase::Default();
}

using Status = PlayFabRaidBackend::StatusResult;

void FillContribution(RaidStatusView& view, const Status& a, const std::shared_ptr<PlayerProfile>& profile) {
    // One sign of taking part is enough, so a player who has only used a hero still gets a record.
    // With none of them, myContribution stays as the view was built.
    const bool active = a.myAttempts > 0 || a.myTotalDamage > 0 || a.myTiersClaimed > 0 || a.myKillBonusClaimed ||
                        !a.myHeroIdsUsed.empty();
    if (!active) return;
    const std::string me = PlayFabRaidBackend::MyId();
    view.myContribution = RaidContributionRecord{.playerId = me.empty() ? "unknown" : me,
                                                 .playerName = NameOr(profile, "You"),
                                                 .totalDamage = a.myTotalDamage,
                                                 .attempts = a.myAttempts,
                                                 .heroIdsUsed = a.myHeroIdsUsed,
                                                 .tiersClaimed = a.myTiersClaimed,
                                                 .killBonusClaimed = a.myKillBonusClaimed};
}

RaidStatusView StatusOf(const Status& a, const std::shared_ptr<PlayerProfile>& profile) {
    using RaidServerContract::MsToTicks;
    RaidStatusView view;
    // Clamped before the cast so that a number outside the range still lands on a state: 7 becomes
    // 3 and -1 becomes 0.
    view.state = static_cast<RaidState>(std::clamp(a.state, 0, 3));
    view.raidBossId = a.raidBossId;
    view.startedByName = a.startedByName;
    // The counterpart of StartRequest, which sends 1 for Hard and 0 for Normal; a number other
    // than 1 is read as Normal.
    view.difficultyTier = a.difficultyTier == 1 ? RaidDifficulty::Hard : RaidDifficulty::Normal;
    view.maxPoolHP = a.maxPoolHP;
    view.totalDamage = a.totalDamage;
    view.startedAtUtcTicks = MsToTicks(a.startedAtUtc);
    view.prepEndsUtcTicks = MsToTicks(a.prepEndsUtc);
    view.activeEndsUtcTicks = MsToTicks(a.activeEndsUtc);
    view.cooldownEndsUtcTicks = MsToTicks(a.cooldownEndsUtc);
    for (const auto& c : a.contributions)
        view.contributions.push_back(
            {.playerId = c.playerId, .playerName = c.playerName, .totalDamage = c.totalDamage, .attempts = c.attempts});
    // Highest damage first. std::sort is not stable, so players with equal totals may come out in
    // either order.
    std::sort(view.contributions.begin(), view.contributions.end(),
              [](const auto& x, const auto& y) { return x.totalDamage > y.totalDamage; });
    FillContribution(view, a, profile);
    return view;
}

// An "Item" is credited to the inventory under item, any other type to the shard count under key.
// That is why Duzoror shards arrive with "HeroShard:Duzoror" as the item, used for tracking, and
// "Duzoror" as the key. An amount of zero or less neither credits nor tracks anything.
void AddClaimedItem(PlayerProfile& profile, const char* item, int amount, std::string_view key, const char* type) {
    if (amount <= 0) return;
    // The string_view makes this a comparison of text; two plain char pointers would be compared
    // by address.
    if (std::string_view(type) == "Item") {
        profile.AddItem(item, amount);
    } else {
        profile.AddShards(key, amount);
    }
    AnalyticsTracker::TrackItemEarned(item, amount, "raid_claim");
    AnalyticsTracker::TrackRewardClaimed("raid_claim", type, key, amount);
}

}  // namespace

int PlayFabRaidBackend::SumShards(const std::vector<RaidItemReward>& items, ItemCategory category) {
    int total = 0;
    for (const RaidItemReward& item : items) total += item.category == category ? item.amount : 0;
    return total;
}

std::string PlayFabRaidBackend::MyId() { return GameServices::SignedInPlayerId(); }

// Text that matches none of the four names keeps the code Unknown. The server's own text goes into
// the result in either case, so the cause is not lost.
RaidOpResult PlayFabRaidBackend::MapStartError(const std::string& error) {
    RaidErrorCode code = RaidErrorCode::Unknown;
    if (error == "NotLeader") code = RaidErrorCode::NotAuthorized;
    if (error == "AlreadyActive") code = RaidErrorCode::RaidAlreadyActive;
    if (error == "NoGuild") code = RaidErrorCode::NotInGuild;
    if (error == "WriteFailed") code = RaidErrorCode::NetworkError;
    return RaidOpResult::Fail(code, error);
}

// Ends in nullopt when the call gets no answer, the script reports an error, the result is
// missing, or it cannot be read as T. All of these but the missing result log a warning.
// functionName is taken by value so that it lives in the coroutine's frame, where the warnings
// after the await can still read it.
template <class T>
Task<std::optional<T>> PlayFabRaidBackend::CallCloudAsync(std::string functionName, Json args) {
    const auto outcome = co_await request_frame::CallCloudScript(functionName, std::move(args), false);
    using Kind = request_frame::DirectCloudOutcome::Kind;
    if (outcome.kind != Kind::Answered) {
        Log::Warning("[PlayFabRaidBackend] {}", outcome.error.report.empty() ? "error" : outcome.error.report);
        co_return std::nullopt;
    }
    if (outcome.answer.HasScriptError()) {
        Log::Warning("[PlayFabRaidBackend] CloudScript '{}' error: {} — {}", functionName,
                     outcome.answer.ScriptErrorName(), outcome.answer.ScriptErrorMessage());
        co_return std::nullopt;
    }
    if (!outcome.answer.HasFunctionResult()) co_return std::nullopt;
    std::string error;
    // Reading can fail by returning an empty record or by throwing; both ways fall through to the
    // one warning below.
    try {
        if (auto record = FromJson<T>(PlayFabBackend::ReadCloudScriptObject(outcome.answer.FunctionResult()), &error))
            co_return record;
    } catch (const std::exception& fault) {
        error = fault.what();
    }
    Log::Warning("[PlayFabRaidBackend] CloudScript '{}' parse failed: {}", functionName, error);
    co_return std::nullopt;
}

// Not a coroutine itself: it hands back the task of CallCloudAsync, which holds its own copies of
// the name and arguments, so guildId may end with this call.
Task<std::optional<PlayFabRaidBackend::StatusResult>> PlayFabRaidBackend::Status(std::string guildId) {
    return CallCloudAsync<StatusResult>("RaidGetStatus", Json::Object({{"guildId", guildId}}));
}

// Looks the player up among the guild's members by display name and takes role priority 0 as the
// leader. When no member carries the name, the guild's leaderName decides instead. Without a guild
// the answer is false.
Task<bool> PlayFabRaidBackend::IsLeaderAsync(std::shared_ptr<PlayerProfile> profile) {
    // Holding a shared pointer to this keeps the backend alive across the await even if its other
    // owners let go meanwhile. The object must therefore be owned by a shared_ptr already; the
    // other coroutines here rely on the same rule.
    const auto self = shared_from_this();
    const GuildPtr guild = co_await GuildManager::GetCurrentGuildAsync();
    if (!guild) co_return false;
    const std::string name = NameOr(profile, "You");
    const auto member = std::find_if(guild->members.begin(), guild->members.end(),
                                     [&](const GuildMember& m) { return m.name == name; });
    if (member == guild->members.end()) co_return guild->leaderName == name;
    co_return member->rolePriority == 0;
}

Task<RaidStatusView> PlayFabRaidBackend::GetStatusAsync() {
    const auto self = shared_from_this();
    const auto profile = GameServices::Player();
    const std::string guildId = GuildIdOf(profile);
    if (guildId.empty()) co_return RaidStatusView{};
    const auto answer = co_await Status(guildId);
    RaidStatusView view;
    // A failed call, a refused one and state 0 all leave the default view. The leader flag is
    // filled in after that regardless, so it is known even when no raid is running.
    if (answer && answer->ok && answer->state != 0) view = StatusOf(*answer, profile);
    view.isLeader = co_await IsLeaderAsync(profile);
    co_return view;
}

Task<std::vector<std::string>> PlayFabRaidBackend::GetUsedHeroIdsAsync() {
    const auto self = shared_from_this();
    const std::string guildId = GuildIdOf(GameServices::Player());
    if (guildId.empty()) co_return {};
    const auto answer = co_await Status(guildId);
    // A failed call gives the same empty list as a raid in which the player has used no hero.
    co_return answer ? answer->myHeroIdsUsed : std::vector<std::string>{};
}

// Sends the raid's numbers along with its id: pool, phase lengths, damage cap, thresholds and
// rewards are all read from the local boss definition for the chosen difficulty.
Json PlayFabRaidBackend::StartRequest(const std::string& guildId, const std::string& startedByName,
                                      const RaidBossDefinition& boss, RaidDifficulty tier) {
    const bool bypass = boss.testBypassTimers;
    Json thresholds = Json::Array(), rewards = Json::Array();
    // Both arrays are filled in the same pass, so the reward at an index belongs to the threshold
    // at that index. Skipping a tier in only one of them would shift all later pairs.
    for (const RaidRewardTier& t : boss.RewardTiersFor(tier)) {
        thresholds.Push(t.damageThreshold);
        rewards.Push(Reward(t.gold, t.items, t.duzororShards, t.featuredHeroId, t.featuredHeroShards));
    }
    // Only Normal fills the Duzoror field of the kill reward; Hard sends 0 there. The featured
    // hero and its shards are sent for either difficulty.
    const int duzoror = tier == RaidDifficulty::Normal ? boss.KillBonusDuzororShardsFor(tier) : 0;
    // Hours become whole seconds, so 2 hours are sent as 7200. With the timer bypass, preparation
    // and cooldown are 0 and the active phase is 1. killThreshold is the same figure as maxPoolHP.
    return Json::Object(
        {{"guildId", guildId},
         {"isLeader", true},
         {"startedByName", startedByName},
         {"raidBossId", boss.raidId},
         {"difficultyTier", tier == RaidDifficulty::Hard ? 1 : 0},
         {"maxPoolHP", boss.MaxPoolHPFor(tier)},
         {"prepSeconds", bypass ? 0 : static_cast<int64_t>(boss.prepHours * 3600)},
         {"activeSeconds", bypass ? 1 : static_cast<int64_t>(boss.activeHours * 3600)},
         {"cooldownSeconds", bypass ? 0 : static_cast<int64_t>(boss.cooldownHours * 3600)},
         {"testBypass", bypass},
         {"attemptDamageCap", boss.AttemptDamageCapFor(tier)},
         {"thresholds", thresholds},
         {"killThreshold", boss.MaxPoolHPFor(tier)},
         {"rewards", rewards},
         {"killReward", Reward(boss.KillBonusGoldFor(tier), boss.KillBonusItemsFor(tier), duzoror,
                               boss.KillBonusFeaturedHeroIdFor(tier), boss.KillBonusFeaturedHeroShardsFor(tier))},
         {"guildXpReward", boss.GuildXpFor(tier)}});
}

Task<RaidOpResult> PlayFabRaidBackend::StartRaidAsync(std::string raidBossId, RaidDifficulty difficulty) {
    const auto self = shared_from_this();
    const auto profile = GameServices::Player();
    const std::string guildId = GuildIdOf(profile);
    if (guildId.empty()) co_return RaidOpResult::Fail(RaidErrorCode::NotInGuild, "Join a guild first");
    if (!co_await IsLeaderAsync(profile))
        co_return RaidOpResult::Fail(RaidErrorCode::NotAuthorized, "Only the guild leader can start a raid");
    // The definition has to be found before the call, because StartRequest builds the whole
    // request from it.
    const RaidBossDefinition* boss = BossOf(raidBossId);
    if (!boss) co_return RaidOpResult::Fail(RaidErrorCode::Unknown, "Raid boss definition not found");
    const auto answer = co_await CallCloudAsync<StartResult>(
        "RaidStart", StartRequest(guildId, NameOr(profile, "Leader"), *boss, difficulty));
    // An empty answer means that nothing usable came back. An answer that is not ok carries the
    // server's reason, which MapStartError turns into a code.
    if (!answer) co_return RaidOpResult::Fail(RaidErrorCode::NetworkError, "Could not reach the raid server");
    if (!answer->ok) co_return MapStartError(answer->error);
    co_return RaidOpResult::Ok(difficulty == RaidDifficulty::Hard ? "Hard raid started" : "Raid started");
}

Task<RaidAttemptOutcome> PlayFabRaidBackend::SubmitAttemptAsync(int64_t damage, std::vector<std::string> heroes) {
    const auto self = shared_from_this();
    const auto profile = GameServices::Player();
    const std::string guildId = GuildIdOf(profile);
    if (guildId.empty()) co_return RaidAttemptOutcome{.message = "Not in a guild"};
    // The status serves three ends: it confirms that the raid is active, names its boss, and gives
    // the player's total before this attempt.
    const auto status = co_await Status(guildId);
    if (!status || status->state != static_cast<int>(RaidState::Active))
        co_return RaidAttemptOutcome{.message = "No active raid"};
    const RaidBossDefinition* boss = BossOf(status->raidBossId);
    // Must be the total from before the submit, since new tiers are counted as a difference: if
    // the old total reaches 1 tier and the new one 3, the result reports 2.
    const int64_t before = status->myTotalDamage;
    Json used = Json::Array();
    for (const std::string& hero : heroes) used.Push(hero);
    // Negative damage is sent as 0. The heroes go along with the damage in the same call.
    const auto answer = co_await CallCloudAsync<AttemptResult>(
        "RaidSubmitAttempt", Json::Object({{"guildId", guildId},
                                           {"damageDealt", std::max<int64_t>(0, damage)},
                                           {"heroIdsUsed", used},
                                           {"playerName", NameOr(profile, "You")}}));
    if (!answer) co_return RaidAttemptOutcome{.message = "Could not save damage to server"};
    if (!answer->ok)
        co_return RaidAttemptOutcome{.message =
                                         answer->error.empty() ? "Could not save damage to server" : answer->error};
    const int64_t total = answer->newPersonalTotal;
    // The figures come from the server's answer: damageDealt is what it accepted, which need not
    // equal the damage sent in.
    co_return RaidAttemptOutcome{
        .success = true,
        .damageDealt = answer->acceptedDamage,
        .newPersonalTotal = total,
        .newRemainingHP = answer->remainingHP,
        .bossDefeated = answer->bossDefeated,
        .newTiersUnlocked = boss ? boss->TiersUnlockedForDamage(total) - boss->TiersUnlockedForDamage(before) : 0,
        .guildXpAwarded = answer->guildXpAwarded};
}

// Leaves out whatever is zero or less: 1500 gold and 2 legendary shards give "Claimed: 1,500 gold,
// 2× RelicShardLegendary".
std::string PlayFabRaidBackend::BuildSummary(int gold, int epic, int legendary, int duzoror) {
    std::vector<std::string> parts;
    if (gold > 0) parts.push_back(Grouped(gold) + " gold");
    if (epic > 0) parts.push_back(fmt::format("{}× RelicShardEpic", epic));
    if (legendary > 0) parts.push_back(fmt::format("{}× RelicShardLegendary", legendary));
    if (duzoror > 0) parts.push_back(fmt::format("{}× Duzoror shards", duzoror));
    return parts.empty() ? "Nothing new to claim" : "Claimed: " + Join(parts, ", ");
}

// The amounts come from the server's answer. boss only supplies the raid id for tracking the gold
// and may be null.
Task<RaidClaimResult> PlayFabRaidBackend::ClaimRewardsAsync(const RaidBossDefinition* boss) {
    const auto self = shared_from_this();
    const auto profile = GameServices::Player();
    const std::string guildId = GuildIdOf(profile);
    if (!profile || profile->playerId.empty() || guildId.empty())
        co_return RaidClaimResult{.summary = "Nothing to claim"};
    const auto answer = co_await CallCloudAsync<ClaimResult>("RaidClaim", Json::Object({{"guildId", guildId}}));
    // A failed call and a refused claim look alike to the caller, and in both cases the profile
    // has not been touched yet.
    if (!answer || !answer->ok) co_return RaidClaimResult{.summary = "Nothing to claim"};
    const ClaimResult& a = *answer;
    // The guild bonus is applied here to the server's amount. The balance, the tracking and the
    // summary all use the resulting figure, so they agree with one another.
    const int gold = GuildRewardBonuses::ApplyGoldBonus(a.gold);
    if (gold > 0) {
        profile->gold += gold;
        AnalyticsTracker::TrackCurrencyEarned("gold", gold, "raid_claim", profile->gold, boss ? boss->raidId : "");
        AnalyticsTracker::TrackRewardClaimed("raid_claim", "Gold", "Gold", gold);
    }
    AddClaimedItem(*profile, "RelicShardEpic", a.epic, "RelicShardEpic", "Item");
    AddClaimedItem(*profile, "RelicShardLegendary", a.leg, "RelicShardLegendary", "Item");
    AddClaimedItem(*profile, "HeroShard:Duzoror", a.duzoror, "Duzoror", "HeroShard");
    RaidClaimResult result{.success = a.tiersClaimed > 0 || a.killBonus,
                           .tiersClaimed = a.tiersClaimed,
                           .killBonusClaimed = a.killBonus,
                           .summary = BuildSummary(gold, a.epic, a.leg, a.duzoror)};
    // The credits above changed the profile in memory. The save is awaited, so it has run its
    // course before the caller sees the result.
    if (result.success) {
        if (const auto backend = GameServices::ActiveBackend()) co_await backend->SavePlayerProfile(profile);
    }
    co_return result;
}

// Passes the same gates as StartRaidAsync, in the same order: a guild, then leadership, then the
// call.
Task<RaidOpResult> PlayFabRaidBackend::EndRaidAsync() {
    const auto self = shared_from_this();
    const auto profile = GameServices::Player();
    const std::string guildId = GuildIdOf(profile);
    if (guildId.empty()) co_return RaidOpResult::Fail(RaidErrorCode::NotInGuild);
    if (!co_await IsLeaderAsync(profile))
        co_return RaidOpResult::Fail(RaidErrorCode::NotAuthorized, "Only the leader can end the raid");
    const auto answer =
        co_await CallCloudAsync<EndResult>("RaidEnd", Json::Object({{"guildId", guildId}, {"isLeader", true}}));
    if (!answer) co_return RaidOpResult::Fail(RaidErrorCode::NetworkError);
    if (!answer->ok) {
        const std::string& error = answer->error;
        // An error not named here becomes NetworkError, whereas MapStartError would give Unknown.
        // The server's text still travels with the code.
        const RaidErrorCode code = error == "NotLeader" ? RaidErrorCode::NotAuthorized
                                   : error == "NoRaid"  ? RaidErrorCode::NoActiveRaid
                                                        : RaidErrorCode::NetworkError;
        co_return RaidOpResult::Fail(code, error);
    }
    co_return RaidOpResult::Ok("Raid ended");
}

}  // namespace qv::legacy
