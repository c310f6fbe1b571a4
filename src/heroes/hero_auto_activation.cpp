/*
 * Finds heroes the player can afford and unlocks them one after another. CheckNow captures the
 * current account and starts RunCheckAsync, which asks FindActivatableHero for a candidate and has
 * ActivateAsync unlock it, on the device when offline and through the backend otherwise. The
 * file-level pending request outlives a check so that a retry reuses its id, and inFlight keeps
 * two checks from overlapping.
 */
#include "heroes/hero_auto_activation.h"

#include "analytics/analytics_tracker.h"
#include "app/game_services.h"
#include "backend/backend_service.h"
#include "base/collections.h"
#include "base/log.h"
#include "base/random.h"
#include "core/definitions/hero_database.h"
#include "core/profile/player_profile.h"
#include "core/profile/starter_gear_granter.h"
#include "core/records/upgrade_records.h"
#include "ui/common/hero_unlock_announcement.h"

namespace qv {

namespace {

// Bounds one check even if candidates keep coming; any left over wait for the next CheckNow.
constexpr int kMaxUnlocksPerCheck = 16;
// After one of these codes the pending request is kept for a retry with the same id; any other
// code drops it, so the next try gets a new id.
constexpr std::string_view kRetryableCodes[] = {"timeout",
                                                "progression_in_progress",
                                                "reward_syncing",
                                                "player_resource_processing",
                                                "player_resource_lock_unavailable",
                                                "economy_recovery_pending",
                                                "empty_response"};

// An unlock that was sent and not settled. Its retry must carry the same id, or the server could charge twice.
struct PendingUnlock {
    std::string requestId;
    std::string heroId;
    std::string ownerId;
};

PendingUnlock pending;
bool inFlight = false;

// Ownership is looked up by name and shards by heroName, and the two keys must not be swapped. The
// first match in database order wins; null means there is nothing to unlock.
const HeroData* FindActivatableHero(const PlayerProfile& profile) {
    for (const HeroData* hero : HeroDatabase::AllHeroes()) {
        const int cost = HeroData::GetUnlockShardsCost(hero->rarity);
        if (!profile.FindOwnedHero(hero->name) && profile.GetShardCount(hero->heroName) >= cost) return hero;
    }
    return nullptr;
}

bool ActivateOffline(PlayerProfile& profile, const HeroData& hero) {
    if (!profile.TrySpendShards(hero.heroName, HeroData::GetUnlockShardsCost(hero.rarity))) return false;
    profile.ownedHeroes.push_back(OwnedHeroData::CreateNew(hero.name));
    StarterGearGranter::GrantStarterGearAndRelic(profile, hero.name);
    GameServices::SavePlayer();
    return true;
}

Task<bool> ActivateAsync(AccountFence account, const HeroData* hero) {
    if (!account.IsCurrent()) co_return false;
    if (account.backend->IsOffline()) co_return ActivateOffline(*account.profile, *hero);

    if (account.playerId.empty()) co_return false;
    // A new id is made only when the account or the hero differs from the stored request.
    if (pending.ownerId != account.playerId || pending.heroId != hero->name) {
        pending = {Guid::New(), hero->name, account.playerId};
    }
    const HeroProgressionResult result = co_await account.backend->RequestHeroProgression(
        {.schemaVersion = 2, .requestId = pending.requestId, .action = "unlock", .heroId = hero->name});
    // The account can change during the wait. The reply then belongs to someone else's profile and
    // must not be applied to the current one.
    if (!account.IsCurrent()) co_return false;
    if (!result.success) {
        Log::Warning("[HeroAutoActivation] Verified unlock failed for {} ({})", hero->heroName, result.errorCode);
        if (!Contains(kRetryableCodes, result.errorCode)) pending = {};
        co_return false;
    }
    // A success without a usable snapshot for this hero keeps the pending request, so the next
    // check asks again with the same id.
    if (result.heroId != hero->name || !result.trustedProfile || !result.trustedProfile->success) co_return false;

    const std::vector<std::string> addedHeroIds = account.profile->ApplyTrustedSnapshot(*result.trustedProfile);
    pending = {};
    // Only a hero that the snapshot actually added counts as unlocked, which keeps the caller from
    // announcing one that was already there.
    co_return Contains(addedHeroIds, hero->name);
}

Task<> RunCheckAsync(AccountFence account) {
    inFlight = true;
    try {
        for (int unlocked = 0; unlocked < kMaxUnlocksPerCheck; ++unlocked) {
            const HeroData* hero = FindActivatableHero(*account.profile);
            // A failure ends the whole check, because the next search would most likely return the
            // same hero again.
            if (!hero || !co_await ActivateAsync(account, hero)) break;
            Log::Info("[HeroAutoActivation] Auto-activated {}", hero->heroName);
            AnalyticsTracker::TrackHeroUnlocked(hero->heroName, ToString(hero->rarity), "shards");
            HeroUnlockAnnouncement::Queue(hero->heroName);
            HeroAutoActivation::HeroActivated().Raise(hero->name);
        }
    } catch (const std::exception& fault) {
        Log::Warning("[HeroAutoActivation] Check failed: {}", fault.what());
    }
    // The catch above swallows the exception so that this line is still reached; left true, the
    // flag would block every later check.
    inFlight = false;
}

}  // namespace

Event<std::string>& HeroAutoActivation::HeroActivated() {
    static Event<std::string> event;
    return event;
}

void HeroAutoActivation::CheckNow() {
    if (GameServices::Player() && !inFlight) RunCheckAsync(AccountFence::Capture());
}

}  // namespace qv
