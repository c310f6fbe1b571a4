// Gear, skill, leader and hero upgrades survive a restart: the queue keeps what the server has not confirmed yet in a
// journal of each account, and the next boot queues it again under the same request id. The server's profile loaded
// then shows whether it got there: an upgrade that it already shows is done, and one whose level moved is dropped.
#include "analytics/analytics_tracker.h"
#include "app/game_services.h"
#include "backend/backend_service.h"
#include "base/log.h"
#include "base/strings.h"
#include "core/profile/player_profile.h"
#include "economy/optimistic_upgrade_coordinator.h"
#include "economy/upgrade_queue.h"
#include "economy/upgrade_transactions.h"
#include "platform/stored_record.h"

namespace qv::OptimisticUpgradeCoordinator {

struct DurableUpgradeIntentJournal {
    std::vector<DurableUpgradeIntent> entries;
    QV_RECORD(entries)
};

namespace {

constexpr std::string_view UpgradeIntentPrefsPrefix = "optimistic_upgrade_intents_v1_";

std::string UpgradeIntentPrefsKey(std::string_view ownerId) {
    return std::string(UpgradeIntentPrefsPrefix) +
           AnalyticsTracker::HashSensitiveTelemetryId("upgrade-intents:" + Trim(ownerId));
}

// The journal belongs to the signed-in player of a server backend; offline the device's own save is the truth.
std::shared_ptr<PlayerProfile> JournalOwner() {
    GameServices* services = GameServices::Instance();
    if (!services || !services->Backend() || services->Backend()->IsOffline()) return nullptr;
    std::shared_ptr<PlayerProfile> player = services->CurrentPlayer();
    return player && !Trim(player->playerId).empty() ? player : nullptr;
}

DurableUpgradeIntentJournal LoadJournal(const std::string& ownerId) {
    std::string error;
    // An unreadable journal is set aside, never overwritten by the next save.
    std::optional<DurableUpgradeIntentJournal> stored =
        LoadStoredRecord<DurableUpgradeIntentJournal>(UpgradeIntentPrefsKey(ownerId), &error);
    if (!stored && !error.empty()) Log::Warning("[OptimisticUpgrade] Upgrade intent load failed: {}", error);
    return stored.value_or(DurableUpgradeIntentJournal{});
}

// The level that the intent started from, as the profile shows it now; nothing for a subject it no longer has.
std::optional<int> LevelOf(const PlayerProfile& profile, const DurableUpgradeIntent& intent) {
    if (intent.action == "gear_upgrade") {
        const OwnedGearData* gear = profile.GetGearByInstanceId(intent.gearInstanceId);
        return gear ? std::optional(gear->level) : std::nullopt;
    }
    if (intent.action == "skill_upgrade") return profile.GetSkillLevel(intent.heroId, intent.skillIndex);
    if (intent.action == "leader_upgrade") return profile.GetLeaderAbilityLevel(intent.heroId);
    const OwnedHeroData* hero = profile.FindOwnedHero(intent.heroId);
    if (!hero) return std::nullopt;
    return intent.action == "star_up" ? hero->stars : hero->level;
}

bool IsHeroAction(std::string_view action) {
    return action == "level_up" || action == "level_max" || action == "star_up";
}

TransactionPtr TransactionFor(std::shared_ptr<PlayerProfile> profile, const DurableUpgradeIntent& intent) {
    const int levels = intent.targetLevel - intent.previousLevel;
    if (intent.action == "gear_upgrade")
        return std::make_shared<GearTransaction>(std::move(profile), intent.gearInstanceId, levels);
    if (intent.action == "skill_upgrade") {
        return std::make_shared<SkillTransaction>(std::move(profile), intent.heroId, intent.skillIndex,
                                                  static_cast<ItemCategory>(intent.fallback), levels);
    }
    if (intent.action == "leader_upgrade") {
        return std::make_shared<LeaderTransaction>(std::move(profile), intent.heroId,
                                                   static_cast<Rarity>(intent.fallback), levels);
    }
    auto hero = std::make_shared<HeroProgressionTransaction>(std::move(profile), intent.heroId, "", intent.action);
    if (intent.action != "star_up") hero->AuthorizeLevel(intent.targetLevel);
    return hero;
}

// Queued again only while the server's profile still stands where the upgrade started. One that it shows done needs
// nothing more; any other was shown to the player before the restart, who is told that it was taken back.
TransactionPtr Resume(const std::shared_ptr<PlayerProfile>& profile, const DurableUpgradeIntent& intent) {
    const bool known = intent.action == "gear_upgrade" || intent.action == "skill_upgrade" ||
                       intent.action == "leader_upgrade" || IsHeroAction(intent.action);
    if (!known || intent.requestId.empty() || intent.targetLevel <= intent.previousLevel ||
        OwnsRequestIdInQueue(intent.requestId))
        return nullptr;
    const std::optional<int> level = LevelOf(*profile, intent);
    if (level && *level >= intent.targetLevel) return nullptr;
    TransactionPtr transaction = TransactionFor(profile, intent);
    const bool startsThere = level == intent.previousLevel;
    if (startsThere && transaction->TryApplyProjection()) {
        transaction->AdoptRequestId(intent.requestId);
        return transaction;
    }
    transaction->NewLevel = intent.targetLevel;
    TellUpgradeUndone(transaction->Subject(),
                      startsThere ? transaction->ErrorMessage : "It changed elsewhere while the game was closed.");
    return nullptr;
}

}  // namespace

void SaveDurableUpgrades() {
    const std::shared_ptr<PlayerProfile> owner = JournalOwner();
    if (!owner) return;
    DurableUpgradeIntentJournal journal;
    for (const TransactionPtr& transaction : State().Pending) {
        if (transaction->Profile() != owner) continue;
        if (std::optional<DurableUpgradeIntent> intent = transaction->DurableIntent())
            journal.entries.push_back(std::move(*intent));
    }
    const std::string key = UpgradeIntentPrefsKey(owner->playerId);
    bool saved = false;
    if (journal.entries.empty()) {
        Prefs::DeleteKey(key);
        saved = Prefs::Save();
    } else {
        saved = SaveStoredRecord(key, journal);
    }
    if (!saved)
        Log::Warning("[OptimisticUpgrade] Upgrade intent save failed: the preference store could not be written");
}

void ResumeDurableUpgradesAfterAuthoritativeBoot(std::shared_ptr<PlayerProfile> profile) {
    if (!IsCurrentProfile(profile.get()) || JournalOwner() != profile) return;
    const std::string key = UpgradeIntentPrefsKey(profile->playerId);
    if (!Prefs::HasKey(key)) return;
    bool queued = false;
    for (const DurableUpgradeIntent& intent : LoadJournal(profile->playerId).entries) {
        if (TransactionPtr transaction = Resume(profile, intent)) {
            State().Pending.push_back(std::move(transaction));
            ++State()._profileMutationVersion;
            queued = true;
        }
    }
    SaveDurableUpgrades();
    if (!queued) return;
    RaiseProfileChanged();
    StartPump();
}

}  // namespace qv::OptimisticUpgradeCoordinator
