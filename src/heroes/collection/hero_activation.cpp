/*
 * Unlocks a hero for shards, on the device when offline and otherwise through the backend.
 * ActivateAsync picks the way and reports progress through the feedback callback. Online,
 * MayRequest guards the single pending request, RequestAsync sends it and Settle judges the
 * answer. _inFlight admits one call at a time, while _pending outlives a call with an open
 * outcome, so that the next tap repeats the same request ID.
 */
#include "heroes/collection/hero_activation.h"

#include "analytics/analytics_tracker.h"
#include "app/audio_manager.h"
#include "app/game_services.h"
#include "backend/backend_service.h"
#include "base/collections.h"
#include "base/log.h"
#include "base/random.h"
#include "base/strings.h"
#include "core/definitions/hero_data.h"
#include "core/profile/player_profile.h"
#include "core/profile/starter_gear_granter.h"
#include "core/records/upgrade_records.h"
#include "ui/common/hero_unlock_announcement.h"
#include "ui/common/toast.h"

namespace qv {
namespace {

constexpr const char* kActivating = "ACTIVATING...";
constexpr float kOutcomeSeconds = 3.5f;
// After these codes the outcome is still open, so Settle keeps the pending request and the next
// tap sends its ID again.
constexpr std::string_view kResumableCodes[] = {
    "timeout",        "empty_response",           "progression_in_progress",    "player_resource_lock_unavailable",
    "reward_syncing", "economy_recovery_pending", "player_resource_processing",
};

bool ActivateOnDevice(PlayerProfile& profile, const HeroData& hero) {
    // A second tap can arrive before the list is redrawn.
    if (profile.FindOwnedHero(hero.name)) return true;
    const int cost = HeroData::GetUnlockShardsCost(hero.rarity);
    // Shards are counted under heroName, while ownership and gear go by name. The two are not
    // interchangeable. A failed payment ends here, before a hero or gear is added.
    if (!profile.TrySpendShards(hero.heroName, cost)) {
        Log::Warning("[HeroCollection] Activate failed: not enough shards (have {}, need {})",
                     profile.GetShardCount(hero.heroName), cost);
        return false;
    }
    profile.ownedHeroes.push_back(OwnedHeroData::CreateNew(hero.name));
    StarterGearGranter::GrantStarterGearAndRelic(profile, hero.name);
    Log::Info("[HeroCollection] ✨ Activated {} for {} shards!", hero.heroName, cost);
    HeroUnlockAnnouncement::Queue(hero.heroName);
    AudioManager::PlayLevelUp();
    // Saved last, so that one save covers the payment, the hero and the starter gear.
    GameServices::SavePlayer();
    return true;
}

void ApplyUnlock(PlayerProfile& profile, const HeroData& hero, const TrustedProfileSnapshot& snapshot) {
    // The snapshot is applied in every case. Tracking and the announcement follow only if the
    // returned list names this hero.
    if (!Contains(profile.ApplyTrustedSnapshot(snapshot), hero.name)) return;
    AnalyticsTracker::TrackHeroUnlocked(hero.heroName, ToString(hero.rarity), "shards");
    HeroUnlockAnnouncement::Queue(hero.heroName);
}

}  // namespace

// The hero must not be null and must live until the task ends, because it is read again after the
// backend has answered.
Task<bool> HeroActivation::ActivateAsync(const HeroData* hero, Feedback feedback) {
    const auto profile = GameServices::Player();
    bool activated = false;
    if (!profile) {
        Log::Warning("[HeroCollection] Activate failed: no profile");
    } else if (!GameServices::ActiveBackend()) {
        Toast::Show("Hero activation service is not ready.", 3);
    } else if (GameServices::IsOffline()) {
        feedback(true, kActivating);
        activated = ActivateOnDevice(*profile, *hero);
    } else if (_inFlight) {
        Toast::Show("Another hero activation is still being verified.");
        // Leaves without feedback(false), which would reset the display of the activation that is
        // still running.
        co_return false;
    } else if (MayRequest(*hero)) {
        // MayRequest has already dropped a request of another account, so an ID found here really
        // is one to resume.
        feedback(true, _pending.requestId.empty() ? kActivating : "RESUMING...");
        _inFlight = true;
        activated = co_await RequestAsync(hero);
        // Reached after a failed request too, since RequestAsync turns a std::exception into
        // false. Otherwise the flag would block every later activation.
        _inFlight = false;
    }
    // Success sends no closing feedback; the caller learns of it from the result.
    if (!activated) feedback(false, kActivating);
    co_return activated;
}

bool HeroActivation::MayRequest(const HeroData& hero) {
    const std::string owner = GameServices::ActiveBackend()->PlayerId();
    if (owner.empty()) {
        Toast::Show("Hero activation needs a signed-in account.", 3);
        return false;
    }
    // A request belongs to the account that made it, so its ID is not sent for another one.
    if (_pending.ownerPlayerId != owner) _pending = {};
    // With a request pending for hero A, a tap on A resumes it and a tap on B is refused until A
    // is settled.
    if (_pending.requestId.empty() || _pending.heroId == hero.name) return true;
    Toast::Show("Retry the pending hero activation first.", 3);
    return false;
}

Task<bool> HeroActivation::RequestAsync(const HeroData* hero) {
    const AccountFence account = AccountFence::Capture();
    // Stored before the call, so the ID is still known if the answer gets lost. A resumed request
    // keeps its old ID.
    if (_pending.requestId.empty()) _pending = {Guid::New(), hero->name, account.backend->PlayerId()};
    try {
        const HeroProgressionResult result = co_await account.backend->RequestHeroProgression(
            {.schemaVersion = 2, .requestId = _pending.requestId, .action = "unlock", .heroId = hero->name});
        // If the account changed during the wait, Settle does not run: the answer must not be
        // written into another player's profile.
        co_return account.IsCurrent() && Settle(*account.profile, *hero, result);
    } catch (const std::exception& fault) {
        Log::Warning("[HeroCollection] Verified activation failed: {}", fault.what());
        Toast::Show("Connection interrupted. Tap Activate to resume.", kOutcomeSeconds);
    }
    co_return false;
}

bool HeroActivation::Settle(PlayerProfile& profile, const HeroData& hero, const HeroProgressionResult& result) {
    const bool hasSnapshot = result.trustedProfile && result.trustedProfile->success;
    // A success without a usable snapshot, or for another hero, cannot be applied. _pending stays,
    // so the next tap asks again under the same ID.
    if (result.success && (result.heroId != hero.name || !hasSnapshot)) {
        Toast::Show("Hero activation completed, but the profile could not refresh. Tap again to resume.",
                    kOutcomeSeconds);
        return false;
    }
    // An already finalized request counts as done if a snapshot came with it. Without one it is a
    // failure, and as its code is not resumable, the pending request is dropped.
    if (!result.success && !(result.errorCode == "request_already_finalized" && hasSnapshot)) {
        Toast::Show(OrElse(result.errorMessage, "Hero activation could not be verified."), kOutcomeSeconds);
        if (!Contains(kResumableCodes, result.errorCode)) _pending = {};
        return false;
    }
    // Both checks above let an answer through only with a snapshot, so it can be dereferenced
    // here.
    ApplyUnlock(profile, hero, *result.trustedProfile);
    _pending = {};
    if (result.success) {
        AudioManager::PlayLevelUp();
    } else {
        Toast::Show("Hero activation was already completed. Profile refreshed.", kOutcomeSeconds);
    }
    return true;
}

}  // namespace qv
