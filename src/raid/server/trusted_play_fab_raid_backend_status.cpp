// The status of the player's guild raid as the service reports it, checked field by field.
#include <algorithm>

#include "app/game_services.h"
#include "core/profile/player_profile.h"
#include "raid/raid_boss_database.h"
#include "raid/raid_boss_definition.h"
#include "raid/server/raid_cloud_caps.h"
#include "raid/server/raid_server_contract.h"
#include "raid/server/trusted_play_fab_raid_backend.h"

namespace qv {
namespace {

using namespace RaidServerContract;

bool IsValidReward(const std::optional<RaidCloud::CloudRaidReward>& reward) {
    if (!reward) return false;
    if (reward->gold < 0 || reward->epic < 0 || reward->leg < 0 || reward->duzoror < 0) return false;
    if (reward->heroShards < 0) return false;
    // Shards and hero must agree: 5 shards need the hero "Zure", and 0 shards need an empty hero
    // id.
    return reward->heroShards > 0 ? reward->heroId == "Zure" : reward->heroId.empty();
}

std::vector<RaidItemReward> ItemsOf(const RaidCloud::CloudRaidReward& reward) {
    std::vector<RaidItemReward> items;
    if (reward.epic > 0) items.push_back({ItemCategory::RelicShardEpic, reward.epic});
    if (reward.leg > 0) items.push_back({ItemCategory::RelicShardLegendary, reward.leg});
    return items;
}

const RaidBossDefinition* ResolveBoss(const std::string& raidId) {
    const RaidBossDefinition* boss = RaidBossDatabase::GetById(raidId);
    // An unknown raid id falls back to the default boss, which TryApplyRewardSnapshot uses for
    // tier labels only.
    return boss ? boss : RaidBossDatabase::Default();
}

// The boss definition may have fewer tiers than the service sent. Index 2 without a definition
// reads "Tier 3", while a defined tier with an empty label reads plain "Tier".
std::string TierLabel(const RaidBossDefinition* boss, RaidDifficulty tier, size_t index) {
    if (boss) {
        const auto& tiers = boss->RewardTiersFor(tier);
        if (index < tiers.size()) return tiers[index].label.empty() ? "Tier" : tiers[index].label;
    }
    return fmt::format("Tier {}", index + 1);
}

// Decides whether the view gets a contribution for the player at all. A list of used heroes that
// is present but empty does not count.
bool HasOwnActivity(const RaidCloud::StatusResult& a) {
    return a.myAttempts > 0 || a.myTotalDamage > 0 || a.myTiersClaimed > 0 || a.myKillBonusClaimed ||
           (a.myHeroIdsUsed && !a.myHeroIdsUsed->empty());
}

void FillTiers(RaidStatusView& v, const RaidCloud::StatusResult& a) {
    // Clamped before the cast, so that an unexpected number still lands in the range 0 to 3: 7
    // becomes 3 and -1 becomes 0.
    v.state = static_cast<RaidState>(std::clamp(a.state, 0, 3));
    v.noGuild = a.noGuild;
    v.raidBossId = a.raidBossId;
    v.difficultyTier = a.difficultyTier == 1 ? RaidDifficulty::Hard : RaidDifficulty::Normal;
    v.raidTierContractVersion = std::max(0, a.raidTierContractVersion);
    v.raidTierCombatRevision = a.raidTierCombatRevision;
    // Hard is offered only when the service and this build name the same contract and combat
    // revision, whatever the service's own flag says.
    v.hardTierAvailable = a.hardTierAvailable && a.raidTierContractVersion == TierContractVersion &&
                          a.raidTierCombatRevision == TierCombatRevision;
    v.hardTierUnlocked = a.hardTierUnlocked;
    v.hardTierUnlockReason = a.hardTierUnlockReason;
    v.hardTierUnlockMessage = a.hardTierUnlockMessage;
    v.normalDuzezoKills = std::max(0, a.normalDuzezoKills);
}

void FillHeadcount(RaidStatusView& v, const RaidCloud::StatusResult& a) {
    v.guildMemberCount = std::max(0, a.guildMemberCount);
    v.contributorsStartedCount = std::max(0, a.contributorsStartedCount);
    v.normalTargetContributorCount = a.normalTargetContributorCount > 0 ? a.normalTargetContributorCount : 14;
    v.hardTargetContributorCount = a.hardTargetContributorCount > 0 ? a.hardTargetContributorCount : 18;
    // Reads the tier that FillTiers put into the view, so FillTiers must run first. A positive
    // overall target wins, then the tier's own target, then its default: a Hard raid with both
    // sent as 0 gets 18.
    const int byTier =
        v.difficultyTier == RaidDifficulty::Hard ? v.hardTargetContributorCount : v.normalTargetContributorCount;
    v.targetContributorCount = a.targetContributorCount > 0 ? a.targetContributorCount : byTier;
    v.contributorHeadcountReady = a.contributorHeadcountReady;
    v.normalContributorHeadcountReady = a.normalContributorHeadcountReady;
    v.hardContributorHeadcountReady = a.hardContributorHeadcountReady;
    v.isLeader = a.isLeader;
}

void FillRaid(RaidStatusView& v, const RaidCloud::StatusResult& a) {
    v.maxPoolHP = a.maxPoolHP;
    v.totalDamage = a.totalDamage;
    v.startedByName = a.startedByName;
    v.startedAtUtcTicks = MsToTicks(a.startedAtUtc);
    v.prepEndsUtcTicks = MsToTicks(a.prepEndsUtc);
    v.activeEndsUtcTicks = MsToTicks(a.activeEndsUtc);
    v.cooldownEndsUtcTicks = MsToTicks(a.cooldownEndsUtc);
    v.maxAttempts = std::max(0, a.maxAttempts);
    // The upper bound is the maximum already raised to at least 0, since std::clamp needs a low
    // bound that is not above the high one. A maximum of -1 with 3 remaining gives 0 of 0.
    v.myAttemptsRemaining = std::clamp(a.myAttemptsRemaining, 0, v.maxAttempts);
    RaidCloud::ReadCapsAndParticipation(a, v);
}

void FillLists(RaidStatusView& v, const RaidCloud::StatusResult& a) {
    for (const auto& c : a.contributions) {
        if (c)
            v.contributions.push_back({.playerId = c->playerId,
                                       .playerName = c->playerName,
                                       .totalDamage = c->totalDamage,
                                       .attempts = c->attempts});
    }
    // Highest damage first. The sort is not stable, so the order of equal contributions is not
    // fixed.
    std::sort(v.contributions.begin(), v.contributions.end(),
              [](const auto& x, const auto& y) { return x.totalDamage > y.totalDamage; });
    // The service's order is kept, because GetStatusAsync takes the first entry for the next
    // claim. Entries without an id are dropped, as a claim could not name them.
    for (const auto& p : a.pendingRaidClaims) {
        if (p && !p->entitlementId.empty()) v.pendingRaidClaims.push_back(*p);
    }
}

}  // namespace

// Tiers are collected in a local list and the view is written only after the last check, so a
// false result leaves its reward fields untouched.
bool TrustedPlayFabRaidBackend::TryApplyRewardSnapshot(RaidStatusView& view, const RaidCloud::StatusResult& a) {
    if (!a.thresholdSnapshot || !a.rewardTierSnapshot || !a.rewardKillSnapshot || a.rewardRevision.empty())
        return false;
    const auto& thresholds = *a.thresholdSnapshot;
    const auto& rewards = *a.rewardTierSnapshot;
    // Each threshold needs its own reward at the same index, and between 1 and 12 of them are
    // accepted.
    if (thresholds.empty() || thresholds.size() > 12 || thresholds.size() != rewards.size()) return false;
    // Uses the boss id that FillTiers put into the view. The boss supplies only the labels;
    // thresholds and amounts come from the snapshot.
    const RaidBossDefinition* boss = ResolveBoss(view.raidBossId);
    std::vector<RaidRewardTier> tiers;
    int64_t previous = 0;
    for (size_t i = 0; i < thresholds.size(); ++i) {
        // Thresholds must start above 0 and rise strictly: 100, 250, 250 is refused at the third,
        // and with it the whole snapshot.
        if (thresholds[i] <= previous || !IsValidReward(rewards[i])) return false;
        previous = thresholds[i];
        const RaidCloud::CloudRaidReward& reward = *rewards[i];
        tiers.push_back({.label = TierLabel(boss, view.difficultyTier, i),
                         .damageThreshold = thresholds[i],
                         .gold = reward.gold,
                         .items = ItemsOf(reward),
                         .duzororShards = reward.duzoror,
                         .featuredHeroId = reward.heroId,
                         .featuredHeroShards = reward.heroShards});
    }
    if (!IsValidReward(a.rewardKillSnapshot)) return false;
    const int64_t mine = std::max<int64_t>(0, a.myTotalDamage);
    // Counts the thresholds that the player's damage has reached, equality included. With 100, 250
    // and 600 and a damage of 300 this is 2, and an answer that reports another number of earned
    // tiers is refused as inconsistent.
    const int earned =
        static_cast<int>(std::count_if(thresholds.begin(), thresholds.end(), [mine](int64_t t) { return t <= mine; }));
    if (a.myEarnedTiers != earned) return false;
    const RaidCloud::CloudRaidReward& kill = *a.rewardKillSnapshot;
    view.rewardRevision = a.rewardRevision;
    view.rewardTierSnapshot = std::move(tiers);
    view.killBonusGoldSnapshot = kill.gold;
    view.killBonusItemsSnapshot = ItemsOf(kill);
    view.killBonusDuzororShardsSnapshot = kill.duzoror;
    view.killBonusFeaturedHeroIdSnapshot = kill.heroId;
    view.killBonusFeaturedHeroShardsSnapshot = kill.heroShards;
    view.myEarnedTiers = earned;
    // Only this value is corrected instead of refused: 45 becomes 30 and a negative bonus becomes
    // 0.
    view.rewardGoldBonusPercent = std::clamp(a.rewardGoldBonusPercent, 0, 30);
    return true;
}

std::shared_ptr<RaidStatusView> TrustedPlayFabRaidBackend::BuildStatusView(const RaidCloud::StatusResult& a,
                                                                           const std::string& myPlayerId,
                                                                           const std::string& myName) {
    auto view = std::make_shared<RaidStatusView>();
    // Must come first, since the headcount and the reward snapshot read the tier and the boss id
    // from the view.
    FillTiers(*view, a);
    FillHeadcount(*view, a);
    FillRaid(*view, a);
    // A refused snapshot clears only this flag; the rest of the status is still shown.
    view->rewardSnapshotAvailable = TryApplyRewardSnapshot(*view, a);
    FillLists(*view, a);
    // Without any activity of their own the player gets no contribution record, instead of one
    // full of zeros.
    if (HasOwnActivity(a)) {
        view->myContribution =
            RaidContributionRecord{.playerId = myPlayerId,
                                   .playerName = myName.empty() ? "You" : myName,
                                   .totalDamage = a.myTotalDamage,
                                   .attempts = a.myAttempts,
                                   .heroIdsUsed = a.myHeroIdsUsed.value_or(std::vector<std::string>{}),
                                   .tiersClaimed = a.myTiersClaimed,
                                   .killBonusClaimed = a.myKillBonusClaimed};
    }
    return view;
}

Task<std::shared_ptr<RaidStatusView>> TrustedPlayFabRaidBackend::GetStatusAsync() {
    const auto self = shared_from_this();
    const auto scope = CaptureAccountScope();
    if (!scope) co_return nullptr;
    const auto answer =
        Read<RaidCloud::StatusResult>("RaidGetStatus", co_await CallAsync("RaidGetStatus", Json::Object()));
    // A missing answer, a changed account and a refusal all give a null status, and the
    // entitlement remembered from an earlier status stays as it was.
    if (!answer || !IsAccountScopeCurrent(*scope) || !answer->ok) co_return nullptr;
    const auto profile = GameServices::Player();
    auto view = BuildStatusView(*answer, profile ? profile->playerId : "", profile ? profile->displayName : "");
    // Remembers the first pending claim for ClaimRewardsAsync. With none pending the id is empty
    // and the next claim names no entitlement. The owner hash is stored beside it so that another
    // account's claim does not use it.
    _nextPendingEntitlementId = view->pendingRaidClaims.empty() ? "" : view->pendingRaidClaims.front().entitlementId;
    _nextPendingEntitlementOwnerHash = scope->ownerHash;
    co_return view;
}

}  // namespace qv
