/*
 * Unlocks heroes as soon as the player has enough shards for them. CheckNow starts RunCheckAsync,
 * which finds a hero, activates it and announces it, until none is left or an attempt fails.
 * Offline the profile is changed and saved here; online the server decides and its snapshot is
 * applied. The pending request and the inFlight flag are shared by all checks, so a later check
 * can resume a request that was not settled.
 */
#include "core/heroes/hero_auto_activation.h"

#include "analytics/analytics_tracker.h"
#include "app/game_services.h"
#include "backend/backend_service.h"
#include "base/collections.h"
#include "base/log.h"
#include "core/definitions/hero_database.h"
#include "core/profile/player_profile.h"
#include "core/profile/starter_gear_granter.h"
#include "core/records/upgrade_records.h"
#include "engine/runtime/random.h"
#include "ui/common/hero_unlock_announcement.h"

namespace qv {

namespace {

using Profile = std::shared_ptr<PlayerProfile>;
using Backend = std::shared_ptr<IBackendService>;

// Bounds the loop; further heroes wait for the next check.
constexpr int kMaxUnlocksPerCheck = 16;
// After these codes the pending request is kept and the next try reuses its id. Any other code
// clears it, so the next try gets a new id.
constexpr std::string_view kRetryableCodes[] = {"timeout", "progression_in_progress", "reward_syncing",
    "player_resource_processing", "player_resource_lock_unavailable", "economy_recovery_pending", "empty_response"};

// An unlock that was sent and not settled. Its retry must carry the same id, or the server could charge twice.
struct PendingUnlock {
    std::string requestId;
    std::string heroId;
    std::string ownerId;
};

PendingUnlock pending;
bool inFlight = false;

// Returns the first match in database order, not the cheapest. Ownership is looked up by name, but
// shards by heroName; mixing them up would miss owned heroes or shards.
const HeroData* FindActivatableHero(const PlayerProfile& profile) {
    for (const HeroData* hero : HeroDatabase::AllHeroes()) {
        const int cost = HeroData::GetUnlockShardsCost(hero->rarity);
        if (!profile.FindOwnedHero(hero->name) && profile.GetShardCount(hero->heroName) >= cost) return hero;
    }
    return nullptr;
}

// Backend, profile or player can change while a request is awaited. A reply meant for the old ones
// must not be applied to the new.
bool ContextIsCurrent(const Backend& backend, const Profile& profile, const std::string& ownerId) {
    return GameServices::ActiveBackend() == backend && GameServices::Player() == profile &&
           backend->PlayerId() == ownerId;
}

bool ActivateOffline(IBackendService& backend, const Profile& profile, const HeroData& hero) {
    // Paying comes first, so a failed payment adds no hero. The single save below then covers
    // shards, hero and starter gear together.
    if (!profile->TrySpendShards(hero.heroName, HeroData::GetUnlockShardsCost(hero.rarity))) return false;
    profile->ownedHeroes.push_back(OwnedHeroData::CreateNew(hero.name));
    StarterGearGranter::GrantStarterGearAndRelic(*profile, hero.name);
    backend.SavePlayerProfile(profile);
    return true;
}

Task<bool> ActivateAsync(Profile profile, const HeroData* hero) {
    const Backend backend = GameServices::ActiveBackend();
    if (!backend) co_return false;
    if (backend->IsOffline()) co_return ActivateOffline(*backend, profile, *hero);

    const std::string ownerId = backend->PlayerId();
    if (ownerId.empty()) co_return false;
    // A new id is made only for another hero or another player. Otherwise this is a retry and
    // keeps the old id.
    if (pending.ownerId != ownerId || pending.heroId != hero->name) pending = {Guid::New(), hero->name, ownerId};

    const HeroProgressionResult result = co_await backend->RequestHeroProgression(
        {.schemaVersion = 2, .requestId = pending.requestId, .action = "unlock", .heroId = hero->name});
    // Leaves pending as it is, so the same player can still retry with the same id.
    if (!ContextIsCurrent(backend, profile, ownerId)) co_return false;
    if (!result.success) {
        Log::Warning("[HeroAutoActivation] Verified unlock failed for {} ({})", hero->heroName, result.errorCode);
        if (!Contains(kRetryableCodes, result.errorCode)) pending = {};
        co_return false;
    }
    // A success for another hero, or without a good snapshot, is not applied. The request stays
    // pending.
    if (result.heroId != hero->name || !result.trustedProfile || !result.trustedProfile->success) co_return false;

    const std::vector<std::string> addedHeroIds = profile->ApplyTrustedSnapshot(*result.trustedProfile);
    pending = {};
    // False if the snapshot did not add the hero, which stops the loop from requesting it again at
    // once.
    co_return Contains(addedHeroIds, hero->name);
}

Task<> RunCheckAsync(Profile profile) {
    // Set before the first await, so that a second CheckNow starts no loop of its own. It must be
    // cleared at the end, or no later check would start.
    inFlight = true;
    try {
        for (int unlocked = 0; unlocked < kMaxUnlocksPerCheck; ++unlocked) {
            const HeroData* hero = FindActivatableHero(*profile);
            // One failure ends the check, since the search would find the same hero again.
            if (!hero || !co_await ActivateAsync(profile, hero)) break;
            Log::Info("[HeroAutoActivation] Auto-activated {}", hero->heroName);
            AnalyticsTracker::TrackHeroUnlocked(hero->heroName, ToString(hero->rarity), "shards");
            HeroUnlockAnnouncement::Queue(hero->heroName);
            HeroAutoActivation::HeroActivated().Raise(hero->name);
        }
    } catch (const std::exception& fault) {
        Log::Warning("[HeroAutoActivation] Check failed: {}", fault.what());
    }
    inFlight = false;
}

}  // namespace

Event<std::string>& HeroAutoActivation::HeroActivated() {
    static Event<std::string> event;
    return event;
}

// A call during a running check is dropped, not queued.
void HeroAutoActivation::CheckNow() {
    const Profile profile = GameServices::Player();
    if (profile && !inFlight) RunCheckAsync(profile);
}

}  // namespace qv
