/*
 * Decides when the guided gear upgrade is owed and records when it has been given. Its markers sit
 * in the preference store under keys scoped to the account, next to one flag that is not scoped.
 * An upgrade enters through NotifyUpgradePerformed: without the early retention flow it marks the
 * lesson done at once, with it the marking waits until the upgrade queue has settled and the gear
 * levels have held. ResetForTutorialReplay sets a replay marker that outweighs the other evidence
 * until MarkDone clears it.
 */
#include "tutorial/gear_onboarding.h"

#include "app/game_services.h"
#include "base/collections.h"
#include "core/profile/player_profile.h"
#include "core/profile/starter_gear_granter.h"
#include "economy/gear_upgrade_manager.h"
#include "economy/optimistic_upgrade_coordinator.h"
#include "platform/prefs.h"
#include "tutorial/early_retention_onboarding.h"
#include "tutorial/onboarding_support.h"
#include "tutorial/tutorial_popup.h"

namespace qv::GearOnboarding {
namespace {

// Older versions of the game read this one.
constexpr const char* PREF_ROLLBACK_DONE = "tut_gear_upgrade_done";
constexpr const char* PREF_DONE_PREFIX = "tut_gear_upgrade_done_v3_";
constexpr const char* PREF_CONFIRMED_PREFIX = "tut_gear_upgrade_confirmed_v2_";
constexpr const char* PREF_REPLAY_PREFIX = "tut_gear_upgrade_replay_v1_";

bool HasScopedMarker(const char* prefix, const PlayerProfile* profile) {
    const std::string key = EarlyRetentionOnboarding::AccountKey(prefix, profile);
    return !key.empty() && Prefs::GetBool(key);
}

void SetScopedMarker(const char* prefix, const PlayerProfile* profile, bool set) {
    const std::string key = EarlyRetentionOnboarding::AccountKey(prefix, profile);
    // An empty key means there is no account to scope to: nothing is written, and HasScopedMarker
    // reads the marker as unset.
    if (key.empty()) return;
    if (set) {
        Prefs::SetBool(key, true);
    } else {
        Prefs::DeleteKey(key);
    }
}

void MarkDone(const PlayerProfile* profile) {
    SetScopedMarker(PREF_DONE_PREFIX, profile, true);
    // The replay marker has to go as well, because IsDone answers false for as long as it stands.
    SetScopedMarker(PREF_REPLAY_PREFIX, profile, false);
}

int TotalGearLevels(const PlayerProfile& profile) {
    int total = 0;
    for (const OwnedGearData& piece : profile.ownedGear) total += piece.level;
    return total;
}

// The upgrade popup waits for the server only between stages 1-2 and 1-3, but a replayed lesson must end at any point
// of the campaign. A refused upgrade is rolled back, which shows in the levels.
void MarkWhenServerConfirms(const PlayerProfile& profile) {
    // Shared by all calls, so a second upgrade made before the first has settled replaces the
    // earlier listener and its level total instead of adding another.
    static int subscription = 0;
    Event<>& settled = OptimisticUpgradeCoordinator::QueueSettled();
    // With an empty queue there is no settling to wait for, so the levels are judged at once.
    if (!OptimisticUpgradeCoordinator::HasPending()) return MarkConfirmedUpgrade(profile);
    settled.Unsubscribe(subscription);
    subscription = settled.Subscribe(GameServices::Instance(),
                                     [&settled, fence = AccountFence::Capture(), levels = TotalGearLevels(profile)] {
                                         // A total of 5 captured here that falls to 4 when the
                                         // server refuses the upgrade marks nothing. The fence
                                         // comes first, so that the levels of another account are
                                         // not compared.
                                         if (fence.IsCurrent() && TotalGearLevels(*fence.profile) >= levels) {
                                             MarkConfirmedUpgrade(*fence.profile);
                                         }
                                         // Runs after a refusal too: the lesson then stays owed,
                                         // and the next upgrade subscribes anew.
                                         settled.Unsubscribe(subscription);
                                     });
}

}  // namespace

bool IsDone() {
    const auto player = GameServices::Player();
    // Read before the evidence, since a replaying player keeps the gear levels that would
    // otherwise end the lesson immediately.
    if (!player || HasScopedMarker(PREF_REPLAY_PREFIX, player.get())) return false;
    if (HasConfirmedUpgradeEvidence(*player)) return true;
    return !EarlyRetentionOnboarding::IsEnabled() && HasScopedMarker(PREF_DONE_PREFIX, player.get());
}

bool IsPending() {
    if (IsDone() || (EarlyRetentionOnboarding::IsEnabled() && OptimisticUpgradeCoordinator::HasPending())) return false;
    // IsDone is false without a player too. IsTutorialComplete is false then as well and ends the
    // chain before the profile is dereferenced.
    return Onboarding::IsTutorialComplete() && Onboarding::HasCleared("1-2") &&
           HasAffordableGuidedUpgrade(*GameServices::Player());
}

bool HasAffordableGuidedUpgrade(const PlayerProfile& profile) {
    return AnyOf(profile.ownedHeroes,
                 [&](const OwnedHeroData& hero) { return HeroHasAffordableUpgrade(profile, hero.heroId); });
}

bool HeroHasAffordableUpgrade(const PlayerProfile& profile, const std::string& heroId) {
    const HeroEquipment* equipment = profile.FindEquipment(heroId);
    return equipment && AnyOf(StarterGearGranter::NON_WEAPON_SLOTS, [&](GearSlot slot) {
               const OwnedGearData* piece = profile.GetGearByInstanceId(equipment->GetInstanceIdForSlot(slot));
               return piece && GearUpgradeManager::CanUpgrade(*piece) && GearUpgradeManager::CanAfford(profile, *piece);
           });
}

bool HasConfirmedUpgradeEvidence(const PlayerProfile& profile) {
    // One level on any owned piece, worn or not, is enough. While the queue holds anything, that
    // level might still be rolled back, so it does not count yet.
    return !OptimisticUpgradeCoordinator::HasPending() && TotalGearLevels(profile) > 0;
}

void MarkConfirmedUpgrade(const PlayerProfile& profile) {
    if (!HasConfirmedUpgradeEvidence(profile)) return;
    SetScopedMarker(PREF_CONFIRMED_PREFIX, &profile, true);
    MarkDone(&profile);
    // Comes last because SaveFlag also saves the store, and with it the scoped markers set above.
    Onboarding::SaveFlag(PREF_ROLLBACK_DONE);
}

void NotifyUpgradePerformed() {
    const auto player = GameServices::Player();
    if (!EarlyRetentionOnboarding::IsEnabled()) {
        MarkDone(player.get());
    } else if (player) {
        MarkWhenServerConfirms(*player);
    }
    Onboarding::SaveFlag(PREF_ROLLBACK_DONE);
    TutorialPopup::NotifyAction("gear_upgraded");
}

void ResetForTutorialReplay() {
    const auto player = GameServices::Player();
    Prefs::DeleteKey(PREF_ROLLBACK_DONE);
    SetScopedMarker(PREF_DONE_PREFIX, player.get(), false);
    SetScopedMarker(PREF_CONFIRMED_PREFIX, player.get(), false);
    // Deleting the markers cannot undo gear levels, so without this one IsDone would still find
    // its evidence and the replayed lesson would not be offered.
    SetScopedMarker(PREF_REPLAY_PREFIX, player.get(), true);
    EarlyRetentionOnboarding::ResetForTutorialReplay();
    Prefs::Save();
}

}  // namespace qv::GearOnboarding
