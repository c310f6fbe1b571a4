// The offline raid's rewards: the current raid's claim, and the earlier raids whose earnings wait to be claimed.
#include "app/game_services.h"
#include "backend/backend_service.h"
#include "core/profile/player_profile.h"
#include "guild/service/guild_reward_bonuses.h"
#include "platform/prefs.h"
#include "platform/stored_record.h"
#include "raid/local_raid_backend.h"
#include "raid/raid_boss_database.h"
#include "raid/rules/raid_rewards.h"

namespace qv {

namespace {

using PendingClaims = std::vector<LocalRaidPendingClaim>;

// Wraps the list so that it can be stored as a single record under one key.
struct PendingClaimList {
    PendingClaims claims;
    QV_RECORD(claims)
};

// A missing record and an empty list look the same to callers.
PendingClaims LoadPending() {
    auto list = LoadStoredRecord<PendingClaimList>(LocalRaidBackend::PENDING_CLAIMS_KEY);
    return list ? list->claims : PendingClaims{};
}

void SavePending(PendingClaims claims) {
    SaveStoredRecord(LocalRaidBackend::PENDING_CLAIMS_KEY, PendingClaimList{std::move(claims)});
}

// True when more tiers are earned than claimed, for example 3 against 1, or when the kill bonus is
// still open. A pool below 1 never counts as a kill, as otherwise zero damage would be enough.
bool HasUnclaimed(const RaidMetaRecord& raid, const RaidContributionRecord& contribution) {
    const int earned = RaidRewards::TiersUnlockedForDamage(raid.rewardTierSnapshot, contribution.totalDamage);
    const bool killBonus = raid.maxPoolHP >= 1 && contribution.totalDamage >= raid.maxPoolHP;
    return earned > contribution.tiersClaimed || (killBonus && !contribution.killBonusClaimed);
}

// Adds what one raid's contribution still owes to a claim in progress.
void Accumulate(RaidRewards::Grant& total, const RaidRewards::Grant& grant) {
    total.gold += grant.gold;
    total.duzororShards += grant.duzororShards;
    if (grant.featuredHeroShards > 0) total.featuredHeroId = grant.featuredHeroId;
    total.featuredHeroShards += grant.featuredHeroShards;
    // Merges items by key so that each appears once: 2 of an item from one raid and 3 from another
    // become a single entry of 5.
    for (const auto& [item, count] : grant.items) {
        auto same =
            std::find_if(total.items.begin(), total.items.end(), [&](const auto& e) { return e.first == item; });
        if (same == total.items.end()) {
            total.items.emplace_back(item, count);
        } else {
            same->second += count;
        }
    }
    total.tiersClaimed += grant.tiersClaimed;
    total.killBonusClaimed |= grant.killBonusClaimed;
}

}  // namespace

// Called by Start just before the stored raid is replaced. A raid with nothing left to claim is
// dropped, which keeps the list to entries that still owe something.
void LocalRaidBackend::KeepUnclaimedRewards(const Loaded& loaded) {
    if (!loaded.raid || !loaded.contribution || !HasUnclaimed(*loaded.raid, *loaded.contribution)) return;
    PendingClaims pending = LoadPending();
    // Counts on from the last entry, so with cycles 1 and 2 waiting the new one is 3.
    const int cycle = pending.empty() ? 1 : pending.back().cycle + 1;
    pending.push_back(
        {"local_" + std::to_string(loaded.raid->startedAtUtcTicks), cycle, *loaded.raid, *loaded.contribution});
    SavePending(std::move(pending));
}

// Only reads the list, so showing the status claims nothing. Tiers are worked out from each raid's
// own snapshot, not from the raid now running.
void LocalRaidBackend::FillPendingClaims(RaidStatusView& view) {
    for (const LocalRaidPendingClaim& claim : LoadPending()) {
        const int64_t damage = claim.contribution.totalDamage;
        view.pendingRaidClaims.push_back(
            {.entitlementId = claim.entitlementId,
             .guildId = LocalRaidPlayerLedger::LOCAL_GUILD_ID,
             .cycle = claim.cycle,
             .personalDamage = damage,
             .earnedTiers = RaidRewards::TiersUnlockedForDamage(claim.raid.rewardTierSnapshot, damage),
             .killBonusAvailable = damage >= claim.raid.maxPoolHP && !claim.contribution.killBonusClaimed});
    }
}

// Pays the current raid and the earlier ones in one go. Everything owed is first summed into one
// grant, then applied to the profile, and the records are updated in the same batch.
RaidClaimResult LocalRaidBackend::Claim(const RaidBossDefinition* boss) {
    RaidClaimResult nothing{.summary = "Nothing to claim"};
    std::optional<RaidMetaRecord> raid = LoadStoredRecord<RaidMetaRecord>(META_KEY);
    std::optional<RaidContributionRecord> contribution = LoadStoredRecord<RaidContributionRecord>(CONTRIB_KEY);
    const auto player = GameServices::Player();
    PendingClaims pending = LoadPending();
    // Without a player there is nobody to credit, so the waiting claims stay stored for a later
    // call.
    if ((!raid && pending.empty()) || !player) return nothing;

    // The contribution, the earlier raids and the profile are kept together or not at all.
    Prefs::Batch batch;
    RaidRewards::Grant total;
    for (LocalRaidPendingClaim& claim : pending) Accumulate(total, RaidRewards::Take(claim.raid, claim.contribution));
    // The caller's boss has priority; with null the boss is looked up from the stored raid.
    if (raid && !boss) boss = RaidBossDatabase::GetById(raid->raidBossId);
    // The current raid needs its record, a boss and a contribution. If one is missing, the earlier
    // raids can still be paid.
    const bool current = raid && boss && contribution;
    if (current) {
        // Has to come before Take, which pays from the snapshot in the raid record.
        if (RaidRewards::EnsureRewardSnapshot(*raid, boss, GuildRewardBonuses::GetGoldBonusPercent()))
            SaveStoredRecord(META_KEY, *raid);
        Accumulate(total, RaidRewards::Take(*raid, *contribution));
    }
    if (!current && pending.empty()) return nothing;
    RaidRewards::Apply(total, *player);
    // Saved after Take has worked on it, so claim marks set there are kept and the same tiers are
    // not paid again.
    if (current) SaveStoredRecord(CONTRIB_KEY, *contribution);
    // Empties the stored list, as each entry went into the total above. Leaving it would pay those
    // raids again on the next claim.
    if (!pending.empty()) SavePending({});
    if (const auto backend = GameServices::ActiveBackend()) backend->SavePlayerProfile(player);
    return RaidRewards::Describe(total);
}

}  // namespace qv
