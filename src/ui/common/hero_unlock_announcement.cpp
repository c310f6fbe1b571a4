/*
 * Keeps the names of newly unlocked heroes in the device's preferences, in one string per account,
 * until their popups are finished. Queue adds a name and raises PendingChanged; TryShowNext opens
 * the popup for the first name that the database knows. The popup's callback removes that name and
 * raises the event again, which lets a listener ask for the next one. No copy is held in memory:
 * every operation works out the account's key and reads the stored string.
 */
#include "ui/common/hero_unlock_announcement.h"

#include "analytics/analytics_tracker.h"
#include "app/game_services.h"
#include "base/collections.h"
#include "base/log.h"
#include "base/strings.h"
#include "core/definitions/hero_database.h"
#include "core/profile/player_profile.h"
#include "core/profile/profile_events.h"
#include "engine/ui/widget.h"
#include "heroes/hero_unlock_popup.h"
#include "platform/prefs.h"
#include "tutorial/dedadev_squad_tutorial.h"
#include "ui/common/overlay_registry.h"

namespace qv {
namespace {

// The profile's rules, in core, name the heroes to celebrate; the queue is kept here.
[[maybe_unused]] const int kAnnouncesUnlockedHeroes =
    ProfileEvents::HeroToAnnounce().Subscribe(kForever, &HeroUnlockAnnouncement::Queue);

// The old key does not say whose heroes it holds, so its content cannot be given to an account and
// is dropped. Once it is deleted, later calls return at the first test.
void DiscardOwnerlessLegacyQueue() {
    if (!Prefs::HasKey(HeroUnlockAnnouncement::LegacyOwnerlessPrefKey)) return;
    Prefs::DeleteKey(HeroUnlockAnnouncement::LegacyOwnerlessPrefKey);
    Prefs::Save();
    Log::Warning("[HeroUnlockAnnouncement] Discarded ownerless legacy unlock queue.");
}

// Where the current account's queue is stored. Empty with no account, or when backend and profile disagree about it.
std::string CurrentPrefKey() {
    DiscardOwnerlessLegacyQueue();
    const auto profile = GameServices::Player();
    const std::string backendId = Trim(GameServices::SignedInPlayerId());
    const std::string profileId = profile ? Trim(profile->playerId) : "";
    // One known id is enough, but two that differ give no key, so nothing is read or written under
    // the wrong account. The ids are trimmed first, so stray spaces do not count as a difference.
    if (!backendId.empty() && !profileId.empty() && backendId != profileId) return {};
    const std::string ownerKey = AnalyticsTracker::HashScopedId("hero-unlock-owner:", OrElse(backendId, profileId));
    return ownerKey.empty() ? "" : HeroUnlockAnnouncement::ScopedPrefKeyPrefix + ownerKey;
}

std::vector<std::string> LoadQueue(const std::string& prefKey) {
    // Empty parts are dropped, so a missing or empty string gives an empty list and not one
    // nameless hero, which HasPending would report.
    return prefKey.empty() ? std::vector<std::string>() : Split(Prefs::GetString(prefKey), '|', EmptyParts::Drop);
}

void SaveQueue(const std::string& prefKey, const std::vector<std::string>& names) {
    if (names.empty()) {
        Prefs::DeleteKey(prefKey);
    } else {
        // The bar separates the names, so a name must not contain one: it would be read back as
        // two.
        Prefs::SetString(prefKey, Join(names, "|"));
    }
    Prefs::Save();
}

bool Remove(const std::string& prefKey, const std::string& heroName) {
    std::vector<std::string> names = LoadQueue(prefKey);
    // Nothing is written when the name is not there, and the caller learns from the result whether
    // the queue has changed.
    if (std::erase(names, heroName) == 0) return false;
    SaveQueue(prefKey, names);
    return true;
}

void NotifyPendingChanged() {
    HeroUnlockAnnouncement::PendingChanged().RaiseReporting([](const std::exception& fault) {
        Log::Warning("[HeroUnlockAnnouncement] Presenter callback failed: {}", fault.what());
    });
}

}  // namespace

// Registers the question itself, not its present answer, so the registry can follow the stored
// queue.
void HeroUnlockAnnouncement::Install() { OverlayRegistry::Join(kForever, OverlayKind::HeroUnlockPending, HasPending); }

void HeroUnlockAnnouncement::Queue(std::string_view heroName) {
    if (heroName.empty()) return;
    const std::string prefKey = CurrentPrefKey();
    if (prefKey.empty()) return Log::Warning("[HeroUnlockAnnouncement] Discarded ownerless unlock announcement.");
    DedadevSquadTutorial::QueueIfDedadev(heroName);
    std::vector<std::string> names = LoadQueue(prefKey);
    // A name that is already waiting is not stored twice. The event is raised all the same, which
    // gives a presenter another chance to show it.
    if (AddUnique(names, heroName)) SaveQueue(prefKey, names);
    NotifyPendingChanged();
}

bool HeroUnlockAnnouncement::HasPending() { return !LoadQueue(CurrentPrefKey()).empty(); }

bool HeroUnlockAnnouncement::TryShowNext(const Widget& parent) {
    if (!parent || HeroUnlockPopup::IsOpen()) return false;
    const std::string prefKey = CurrentPrefKey();
    // The loop runs over its own copy of the list, so Remove can rewrite the stored queue
    // meanwhile. With an unknown name ahead of a known one, the first is dropped and the second is
    // shown.
    for (const std::string& name : LoadQueue(prefKey)) {
        if (const HeroData* hero = HeroDatabase::GetByNameOrId(name)) {
            // The key of this moment keeps the removal on the account that saw the popup.
            HeroUnlockPopup::Show(parent, hero, [prefKey, name] {
                // The event follows only a real removal, and the stored queue is already shorter
                // when listeners look at it.
                if (Remove(prefKey, name)) NotifyPendingChanged();
            });
            // The shown name is still queued here, so it comes up again if the game ends before
            // the popup is finished.
            return true;
        }
        Remove(prefKey, name);
    }
    return false;
}

Event<>& HeroUnlockAnnouncement::PendingChanged() {
    // Made on first use, so it exists however early during start-up someone subscribes or queues a
    // hero.
    static Event<> event;
    return event;
}

}  // namespace qv
