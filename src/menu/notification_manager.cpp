/*
 * Answers the menu's badge questions from the current player's profile, afresh on each call, so a
 * badge follows the profile as soon as the profile changes. With no player signed in the answer is
 * false. The state kept here is the running shop sync and the earliest time for the next one.
 * RefreshTrustedShopState starts that sync, which writes the server's snapshot into the profile,
 * and HasShopOffer then reads the result from there.
 */
#include "menu/notification_manager.h"

#include "app/game_services.h"
#include "backend/backend_service.h"
#include "base/clock.h"
#include "base/collections.h"
#include "base/log.h"
#include "campaign/chapter_star_reward_manager.h"
#include "core/definitions/hero_database.h"
#include "core/profile/player_profile.h"
#include "core/profile/trusted_profile_snapshot.h"
#include "core/records/shop_records.h"
#include "progression/battle_pass_database.h"
#include "progression/battle_pass_xp_tracker.h"
#include "progression/daily_reward_manager.h"
#include "progression/mission_database.h"
#include "referral/referral_manager.h"
#include "shop/shop_controller.h"

namespace qv::NotificationManager {
namespace {

constexpr int kSummonGems = 500;
// Inclusive: a hero with 5 stars can still raise the badge, one with 6 cannot.
constexpr int kLastUpgradableStars = 5;
constexpr const char* kLastStage = "9-10";

Task<> trustedShopSyncTask;
DateTime nextTrustedShopSyncUtc;

// The fence is captured before the request. If the account changes while the reply is under way,
// IsCurrent fails and the snapshot is dropped instead of landing in another player's profile. An
// unsuccessful reply is dropped without a log line and keeps the normal one-minute wait.
Task<> SyncDailyMarket(AccountFence fence) {
    try {
        const DailyMarketResult result = co_await fence.backend->GetDailyMarket();
        if (result.success && result.trustedProfile && result.trustedProfile->success && fence.IsCurrent()) {
            fence.profile->ApplyTrustedSnapshot(*result.trustedProfile, true, false);
        }
    } catch (const std::exception& fault) {
        // Replaces the minute set by RefreshTrustedShopState. A request sent at 0 s that throws at
        // 5 s may be repeated from 20 s, not from 60 s.
        nextTrustedShopSyncUtc = Clock::UtcNow().AddSeconds(15);
        Log::Warning("[Notifications] Trusted market sync failed: {}", fault.what());
    }
}

}  // namespace

bool HasShopOffer() {
    const auto player = GameServices::Player();
    // A market that is due for a refresh counts only offline; online, the badge needs a claimable
    // gift.
    return player && (ShopController::HasClaimableDailyMarketGift(*player) ||
                      (!GameServices::IsOnline() && ShopController::IsDailyMarketRefreshReady(*player)));
}

bool HasHeroCollectionPending() {
    const auto player = GameServices::Player();
    // A hero id that the database does not know is skipped. A stored star count of 0 is priced as
    // 1.
    return player && AnyOf(player->ownedHeroes, [&](const OwnedHeroData& owned) {
               const HeroData* hero = HeroDatabase::Resolve(owned.heroId);
               return hero && owned.stars <= kLastUpgradableStars &&
                      player->GetShardCount(hero->heroName) >= HeroData::GetStarUpgradeCost(std::max(1, owned.stars));
           });
}

bool HasDailyReward() {
    const auto player = GameServices::Player();
    return player && (DailyRewardManager::HasUnclaimedToday(*player, true) ||
                      DailyRewardManager::HasUnclaimedToday(*player, false));
}

bool HasSummonAvailable() {
    const auto player = GameServices::Player();
    return player && player->gems >= kSummonGems;
}

bool HasCampaignProgress() {
    const auto player = GameServices::Player();
    // The test for a positive maximum keeps a profile with 0 of 0 energy from counting as full.
    return player && player->maxEnergy > 0 && player->energy >= player->maxEnergy &&
           !Contains(player->clearedStages, kLastStage);
}

bool HasCampaignStarRewardClaimable() {
    const auto player = GameServices::Player();
    return player && ChapterStarRewardManager::HasAnyClaimableCampaignReward(*player);
}

bool HasMissionClaimable() {
    const auto player = GameServices::Player();
    // The lambda uses the player without a check, so the null test in the return statement has to
    // come before both searches.
    const auto isClaimable = [&](const MissionData* mission) {
        return !player->IsMissionClaimed(mission->missionId) &&
               player->GetMissionProgress(mission->missionId) >= mission->goalAmount;
    };
    return player && (AnyOf(MissionDatabase::GetVisibleByType(MissionType::Daily, *player), isClaimable) ||
                      AnyOf(MissionDatabase::GetVisibleByType(MissionType::Achievement, *player), isClaimable));
}

bool HasDailyBundleClaimable() {
    const auto player = GameServices::Player();
    const std::vector<const MissionData*> dailies = MissionDatabase::GetByType(MissionType::Daily);
    const auto isClaimed = [&](const MissionData* mission) { return player->IsMissionClaimed(mission->missionId); };
    // AllOf is true for an empty list, so a day without missions must be ruled out separately. The
    // null test also has to precede isClaimed, which uses the player.
    if (!player || dailies.empty() || !AllOf(dailies, isClaimed)) return false;
    // A missing or unreadable claim time counts as never claimed. Calendar days in UTC are
    // compared, not 24 hours: a claim at 23:50 allows the next one at 00:00.
    const std::optional<DateTime> lastClaim = DateTime::Parse(player->dailyBundleLastClaimUtc);
    return !lastClaim || lastClaim->Date() != Clock::UtcNow().Date();
}

bool HasBattlePassClaimable() {
    const auto player = GameServices::Player();
    // Unless the game is offline, the season is the one named by the XP tracker, not the locally
    // active one.
    const BattlePassData* season =
        GameServices::IsOffline() ? BattlePassDatabase::GetActive()
                                  : BattlePassDatabase::GetBySeasonId(BattlePassXpTracker::AuthoritativeSeasonId());
    if (!player || !season || !BattlePassXpTracker::CanInteract(*season)) return false;
    return AnyOf(season->tiers, [&](const BattlePassTier& tier) {
        const bool free = tier.freeReward && tier.freeReward->IsValid() && !player->IsFreeTierClaimed(tier.tierNumber);
        const bool premium = player->battlePassPremium && tier.premiumReward && tier.premiumReward->IsValid() &&
                             !player->IsPremiumTierClaimed(tier.tierNumber);
        // With 250 XP, a tier that needs 200 counts if either of its rewards is open, while one
        // that needs 300 does not, whatever it holds.
        return tier.xpRequired <= player->battlePassXp && (free || premium);
    });
}

bool HasRankingReward() {
    const auto player = GameServices::Player();
    // Needs at least one battle, won or lost. An empty claim time does not start with today's key,
    // so a first claim is open.
    return player && (player->pvpWins > 0 || player->pvpLosses > 0) &&
           !player->pvpLastDailyClaimUtc.starts_with(Clock::UtcNow().DayKey());
}

bool HasFriendsRequest() { return GameServices::Player() && ReferralManager::HasClaimableReward(); }

// These entries have nothing to announce.
bool HasInventoryNew() { return false; }
bool HasGuildPending() { return false; }
bool HasUpgradePending() { return false; }
bool HasBossAvailable() { return false; }
bool HasCommunityMessage() { return false; }

Task<> RefreshTrustedShopState() {
    if (!GameServices::IsOnline()) return CompletedTask();
    // Tested before the time limit, so that callers during a sync get the running task to await
    // and not a completed one.
    if (trustedShopSyncTask.IsRunning()) return trustedShopSyncTask;
    if (Clock::UtcNow() < nextTrustedShopSyncUtc) return CompletedTask();
    // Set before the sync starts, so that the shorter wait written by a failure is not overwritten
    // afterwards.
    nextTrustedShopSyncUtc = Clock::UtcNow().AddMinutes(1);
    return trustedShopSyncTask = SyncDailyMarket(AccountFence::Capture());
}

}  // namespace qv::NotificationManager
