/*
 * Fixes a raid's rewards at its start and pays them out later from that snapshot, so that changes
 * to the boss's definition do not alter a raid with a valid one. BuildSnapshot or
 * EnsureRewardSnapshot fills the record, Take works out what a contribution is still owed and
 * marks it as claimed, Apply credits the resulting grant to a profile, and Describe puts it into
 * words. Take and Apply are separate steps: after Take the contribution counts as paid, so its
 * grant has to reach Apply.
 */
#include "raid/rules/raid_rewards.h"

#include <algorithm>

#include "base/format.h"
#include "base/math.h"
#include "core/profile/player_profile.h"

namespace qv {

namespace {

constexpr int kMaxTiers = 12;
// Applied when the percentage is stored and again when it is used, so a record with a higher value
// still pays 30 at most.
constexpr int kMaxGoldBonusPercent = 30;

std::string RevisionFor(RaidDifficulty tier) {
    return std::string("combat-2026-09-02-v19") + (tier == RaidDifficulty::Hard ? "-raid-hard-v2" : "-raid-normal-v1");
}

// An amount of 0 is valid and simply pays nothing, because GrantItems skips it.
bool ValidItems(const std::vector<RaidItemReward>& items) {
    return std::all_of(items.begin(), items.end(), [](const RaidItemReward& item) { return item.amount >= 0; });
}

// Adds to an existing entry or appends a new one, so 2 and then 3 of the same item become one
// entry of 5. Entries keep the order in which they first came, which the summary follows.
void Tally(RaidRewards::Grant& grant, const std::string& key, int amount) {
    for (auto& [name, count] : grant.items) {
        if (name == key) {
            count += amount;
            return;
        }
    }
    grant.items.emplace_back(key, amount);
}

void GrantItems(RaidRewards::Grant& grant, const std::vector<RaidItemReward>& items) {
    for (const RaidItemReward& item : items) {
        // The category's name becomes the item key. Prettify looks up the same names, so the two
        // must stay in step.
        if (item.amount > 0) Tally(grant, ToString(item.category), item.amount);
    }
}

void GrantHeroShards(RaidRewards::Grant& grant, int duzororShards, const std::string& heroId, int heroShards) {
    if (duzororShards > 0) grant.duzororShards += duzororShards;
    // A pair that fails the check is left out without an error. The grant has room for one hero id
    // only, which suffices as long as ValidFeaturedHeroReward accepts a single hero.
    if (heroShards > 0 && RaidRewards::ValidFeaturedHeroReward(heroId, heroShards)) {
        grant.featuredHeroShards += heroShards;
        grant.featuredHeroId = heroId;
    }
}

}  // namespace

// Replaces every reward field of the record and reads difficultyTier from it, so the difficulty
// must be set first. The tiers and the featured hero are copied as they are;
// HasValidRewardSnapshot judges them.
void RaidRewards::BuildSnapshot(RaidMetaRecord& record, const RaidBossDefinition& boss, int guildGoldBonusPercent) {
    const RaidDifficulty tier = record.difficultyTier;
    record.rewardRevision = RevisionFor(tier);
    record.rewardTierSnapshot = boss.RewardTiersFor(tier);
    record.killBonusGoldSnapshot = std::max(0, boss.KillBonusGoldFor(tier));
    record.killBonusItemsSnapshot = boss.KillBonusItemsFor(tier);
    record.killBonusDuzororShardsSnapshot = std::max(0, boss.KillBonusDuzororShardsFor(tier));
    record.killBonusFeaturedHeroIdSnapshot = boss.KillBonusFeaturedHeroIdFor(tier);
    record.killBonusFeaturedHeroShardsSnapshot = boss.KillBonusFeaturedHeroShardsFor(tier);
    record.rewardGoldBonusPercent = std::clamp(guildGoldBonusPercent, 0, kMaxGoldBonusPercent);
}

// No shards must mean no hero: an empty id with 0 and "Zure" with 3 pass, while "Zure" with 0, an
// empty id with 3 and any negative count fail.
bool RaidRewards::ValidFeaturedHeroReward(const std::string& heroId, int shards) {
    if (shards == 0) return heroId.empty();
    return shards > 0 && heroId == "Zure";
}

bool RaidRewards::HasValidRewardSnapshot(const RaidMetaRecord& record) {
    const auto& tiers = record.rewardTierSnapshot;
    if (record.rewardRevision.empty() || tiers.empty() || tiers.size() > kMaxTiers) return false;
    // Starting at 0 makes the first threshold at least 1. Each one must then exceed the last, so
    // 100 followed by 100 is rejected. Take relies on this order when it uses a count of tiers as
    // an index.
    int64_t previous = 0;
    for (const RaidRewardTier& tier : tiers) {
        if (tier.damageThreshold <= previous || tier.gold < 0 || tier.duzororShards < 0) return false;
        if (!ValidFeaturedHeroReward(tier.featuredHeroId, tier.featuredHeroShards) || !ValidItems(tier.items))
            return false;
        previous = tier.damageThreshold;
    }
    return record.killBonusGoldSnapshot >= 0 && record.killBonusDuzororShardsSnapshot >= 0 &&
           ValidFeaturedHeroReward(record.killBonusFeaturedHeroIdSnapshot, record.killBonusFeaturedHeroShardsSnapshot);
}

// True only when a missing or invalid snapshot was replaced by a valid one, so the caller can tell
// that the record changed for the better. False covers a snapshot that was already valid, no boss,
// and a rebuild that is still invalid; in the last case the record has been overwritten all the
// same.
bool RaidRewards::EnsureRewardSnapshot(RaidMetaRecord& record, const RaidBossDefinition* boss,
                                       int guildGoldBonusPercent) {
    if (!boss || HasValidRewardSnapshot(record)) return false;
    BuildSnapshot(record, *boss, guildGoldBonusPercent);
    return HasValidRewardSnapshot(record);
}

// A threshold that is met exactly counts: with 100, 500 and 1000, damage 500 gives 2. In an
// ascending list that is also the index of the next tier to reach.
int RaidRewards::TiersUnlockedForDamage(const std::vector<RaidRewardTier>& tiers, int64_t damage) {
    return static_cast<int>(std::count_if(
        tiers.begin(), tiers.end(), [damage](const RaidRewardTier& tier) { return tier.damageThreshold <= damage; }));
}

int RaidRewards::ApplyRewardGoldBonus(int baseAmount, int percent) {
    // Zero and negative amounts come back unchanged. Otherwise 1000 at 15 percent gives 1150.
    if (baseAmount < 1) return baseAmount;
    const float factor = 1.0f + static_cast<float>(std::clamp(percent, 0, kMaxGoldBonusPercent)) / 100.0f;
    return std::max(0, RoundToInt(factor * static_cast<float>(baseAmount)));
}

// Changes the contribution but no profile. A second call with the same damage and verdict finds
// the tiers and the bonus marked and returns an empty grant.
RaidRewards::Grant RaidRewards::Take(const RaidMetaRecord& record, RaidContributionRecord& contribution,
                                     std::optional<bool> bossDefeated) {
    Grant grant;
    const auto& tiers = record.rewardTierSnapshot;
    const int earned = TiersUnlockedForDamage(tiers, contribution.totalDamage);
    int64_t gold = 0;
    // Starts at the first unpaid tier: with 1 claimed and 3 earned, it pays tiers[1] and tiers[2].
    for (int i = std::max(0, contribution.tiersClaimed); i < earned && i < static_cast<int>(tiers.size()); ++i) {
        const RaidRewardTier& tier = tiers[i];
        GrantItems(grant, tier.items);
        GrantHeroShards(grant, tier.duzororShards, tier.featuredHeroId, tier.featuredHeroShards);
        gold += tier.gold;
        ++grant.tiersClaimed;
    }
    // The maximum keeps the count from falling if fewer tiers are earned now than were paid
    // before; a lower count would let them be paid again.
    contribution.tiersClaimed = std::max(contribution.tiersClaimed, earned);
    // Without the caller's verdict only this player's damage is at hand, so the boss counts as
    // defeated only if that alone covers the pool. Callers that know the raid's total should pass
    // the verdict.
    const bool defeated = bossDefeated.value_or(contribution.totalDamage >= record.maxPoolHP);
    if (defeated && !contribution.killBonusClaimed) {
        GrantItems(grant, record.killBonusItemsSnapshot);
        GrantHeroShards(grant, record.killBonusDuzororShardsSnapshot, record.killBonusFeaturedHeroIdSnapshot,
                        record.killBonusFeaturedHeroShardsSnapshot);
        if (record.killBonusGoldSnapshot >= 0) gold += record.killBonusGoldSnapshot;
        contribution.killBonusClaimed = true;
        grant.killBonusClaimed = true;
    }
    // The sum is kept in 64 bits and capped before it is narrowed to int. The bonus is added once
    // to the whole: 33 + 33 at 10 percent gives 73, while rounding each part would give 72.
    const int base = static_cast<int>(std::min<int64_t>(gold, INT32_MAX));
    grant.gold = ApplyRewardGoldBonus(base, record.rewardGoldBonusPercent);
    return grant;
}

// Keeps no trace of having run, so applying the same grant twice credits it twice. Only Take
// guards against paying again.
void RaidRewards::Apply(const Grant& grant, PlayerProfile& profile) {
    for (const auto& [item, count] : grant.items) profile.AddItem(item, count);
    if (grant.duzororShards > 0) profile.AddShards("Duzoror", grant.duzororShards);
    if (grant.featuredHeroShards > 0 && !grant.featuredHeroId.empty())
        profile.AddShards(grant.featuredHeroId, grant.featuredHeroShards);
    if (grant.gold > 0) profile.gold += grant.gold;
}

RaidClaimResult RaidRewards::Describe(const Grant& grant) {
    // Success depends on what was marked as claimed, not on the amounts paid.
    return {.success = grant.tiersClaimed > 0 || grant.killBonusClaimed,
            .tiersClaimed = grant.tiersClaimed,
            .killBonusClaimed = grant.killBonusClaimed,
            .summary = BuildSummary(grant)};
}

// Parts that are 0 are left out, so a grant might read "Claimed: 2× Epic Relic Shard, 3× Duzoror
// shards".
std::string RaidRewards::BuildSummary(const Grant& grant) {
    std::vector<std::string> parts;
    if (grant.gold > 0) parts.push_back(Grouped(grant.gold) + " gold");
    for (const auto& [item, count] : grant.items) parts.push_back(std::to_string(count) + "× " + Prettify(item));
    if (grant.duzororShards > 0) parts.push_back(std::to_string(grant.duzororShards) + "× Duzoror shards");
    if (grant.featuredHeroShards > 0 && !grant.featuredHeroId.empty())
        parts.push_back(std::to_string(grant.featuredHeroShards) + "× " + grant.featuredHeroId + " shards");
    if (parts.empty()) return "Nothing new to claim";
    std::string summary = "Claimed: ";
    for (size_t i = 0; i < parts.size(); ++i) summary += (i ? ", " : "") + parts[i];
    return summary;
}

// A key missing from the table is returned as it is, so a new item category shows its raw name
// until it is added here.
std::string RaidRewards::Prettify(const std::string& itemKey) {
    static const std::pair<const char*, const char*> kNames[] = {{"RelicShardLegendary", "Legendary Relic Shard"},
                                                                 {"RelicShardEpic", "Epic Relic Shard"},
                                                                 {"RelicShardRare", "Rare Relic Shard"},
                                                                 {"RelicShardUncommon", "Uncommon Relic Shard"},
                                                                 {"UpgradeStardust", "Stardust"},
                                                                 {"UpgradeMythrilShard", "Mythril Shard"}};
    for (const auto& [key, name] : kNames) {
        if (itemKey == key) return name;
    }
    return itemKey;
}

}  // namespace qv
