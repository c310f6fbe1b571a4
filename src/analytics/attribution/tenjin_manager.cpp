/*
 * Starts the attribution service once consent and the game's boot allow it, sends events through
 * it and shuts it off when consent goes. A single Wrapper holds the provider and the connection
 * flag. Bootstrap subscribes ApplyConsent, which either disables the provider or obtains, opts in
 * and connects it; the event methods then pass through Guard, which refuses events until that has
 * happened. Marks in Prefs outlive the run: they keep one-time events from repeating, hold those
 * still to be sent and tell the deletion path whether a provider was used.
 */
#include "analytics/tenjin_manager.h"

#include <utility>

#include "analytics/analytics_consent.h"
#include "app/game_services.h"
#include "base/collections.h"
#include "base/data_assets.h"
#include "base/log.h"
#include "base/strings.h"
#include "core/profile/player_profile.h"
#include "engine/async/scheduler.h"
#include "engine/scene/application.h"
#include "platform/prefs.h"

namespace qv {
namespace {

constexpr const char* kOnceEventPrefix = "tenjin_once_";
constexpr const char* PendingOnceEventPrefix = "tenjin_pending_once_";
constexpr std::string_view ProviderEverInitializedKey = "tenjin_profile_ever_initialized_v1";
constexpr std::string_view LegacyProviderMigrationKey = "tenjin_profile_legacy_migration_v1";
constexpr std::string_view CachedInstallationIdKey = "tenjin_deletion_installation_id_v1";
constexpr int kEventNameLimit = 80;

// For these a pending mark is stored before sending, so a refused one is retried after the next
// connection. Another one-time event would be lost unless it is tracked again.
constexpr const char* BackfillableOnceEvents[] = {TenjinEvents::TutorialComplete, TenjinEvents::FirstSummon,
                                                  TenjinEvents::FirstBattleWin,   TenjinEvents::QualifiedActivation,
                                                  TenjinEvents::RetainedD1,       TenjinEvents::RetainedD7};

struct Wrapper {
    std::shared_ptr<AttributionProvider> provider;  // kept for the run once obtained
    // Guard goes by this, not by the pointer, because the provider object stays after an opt-out.
    bool connected = false;
    bool available = false;
};

Wrapper& TheWrapper() {
    static Wrapper wrapper;
    return wrapper;
}

AttributionProvider* Provider() { return TheWrapper().provider.get(); }

// Older versions started the service on the gameplay consent, so such an install may have a profile to delete.
void MigrateLegacyProvider() {
    if (Prefs::GetBool(LegacyProviderMigrationKey)) return;
    // Only a player who agreed to gameplay analytics and has made no attribution decision is
    // marked.
    if (!AnalyticsConsent::HasAttributionDecision() && AnalyticsConsent::HasDecision() &&
        AnalyticsConsent::IsOptedIn()) {
        Prefs::SetBool(ProviderEverInitializedKey, true);
    }
    Prefs::SetBool(LegacyProviderMigrationKey, true);
    Prefs::Save();
}

bool CriticalBootAllowsProviderStart() {
    const GameServices* services = GameServices::Instance();
    return services && services->IsInitialized() && !services->IsAcquisitionCriticalWorkPending();
}

bool EnsureProviderInitialized() {
    if (Provider()) return true;
    TheWrapper().provider = Attribution::GetInstance(TenjinPlatformConfig::CurrentSdkKey());
    if (!Provider()) return false;
    // Stored before opting in and connecting, so the deletion path can still reach the provider in
    // a later run if either of those fails.
    Prefs::SetBool(ProviderEverInitializedKey, true);
    Prefs::Save();
    return true;
}

// Needs a provider. An empty id does not overwrite one cached earlier.
std::string CacheInstallationIdForDeletion() {
    const std::string id = Provider()->GetAnalyticsInstallationId();
    if (!id.empty()) {
        Prefs::SetString(CachedInstallationIdKey, id);
        Prefs::Save();
    }
    return id;
}

// Sends what was reached before the connection. A completed tutorial also counts as a first battle
// win; the pending marks of TrackEventOnce cover the rest, and events already sent are skipped
// there.
void BackfillConsentMilestones() {
    if (const auto player = GameServices::Player(); player && player->tutorialComplete) {
        TenjinManager::TrackEventOnce(TenjinEvents::TutorialComplete);
        TenjinManager::TrackEventOnce(TenjinEvents::FirstBattleWin);
    }
    for (const std::string name : BackfillableOnceEvents) {
        if (Prefs::GetBool(PendingOnceEventPrefix + name)) TenjinManager::TrackEventOnce(name);
    }
}

void EnableProviderAndConnect() {
    Provider()->SetCacheEventSetting(true);
    Provider()->OptIn();
    Provider()->SetGoogleDMAParameters(false, true);
    Provider()->SetAppStoreType(AppStoreType::googleplay);
    Provider()->Connect();
    // Has to precede the backfill, whose events Guard would otherwise drop. Caching the id is
    // wrapped on its own, so its failure does not stop the backfill.
    TheWrapper().connected = true;
    RunOrWarn("[Tenjin] Could not cache deletion identifier: ", &CacheInstallationIdForDeletion);
    BackfillConsentMilestones();
}

void DisableProvider() {
    // Cleared first, so events are refused even if the calls below fail. Those calls are wrapped
    // separately so that one failure does not skip the next.
    TheWrapper().connected = false;
    if (!Provider()) return;
    RunOrWarn("[Tenjin] Could not disable Google DMA data use: ",
              [] { Provider()->SetGoogleDMAParameters(false, false); });
    RunOrWarn("[Tenjin] Could not record Google DMA opt-out: ", [] { Provider()->OptOutGoogleDMA(); });
    RunOrWarn("[Tenjin] Provider opt-out failed: ", [] { Provider()->OptOut(); });
}

void ApplyConsent() {
    // A withdrawal is handled before the boot check and so does not wait for it. A deferred start
    // is taken up by ResumeAfterCriticalBoot.
    if (!AnalyticsConsent::IsAttributionConsented()) return DisableProvider();
    if (!CriticalBootAllowsProviderStart())
        return Log::Info("[Tenjin] Attribution deferred until acquisition is playable.");
    const bool applied = RunOrWarn("[Tenjin] Could not apply privacy choice: ", [] {
        if (EnsureProviderInitialized()) EnableProviderAndConnect();
    });
    if (!applied) TheWrapper().connected = false;
}

bool Guard(const std::string& eventName) {
    if (!AnalyticsConsent::IsAttributionConsented()) return false;
    if (!TheWrapper().connected) {
        Log::Warning(
            "[Tenjin] Dropped '{}': Connect() has not run yet. Tenjin ignores events sent before the init event.",
            eventName);
        return false;
    }
    // The longest accepted name has 79 UTF-16 units.
    if (eventName.empty() || Utf16Length(eventName) >= kEventNameLimit) {
        Log::Warning("[Tenjin] Invalid event name '{}'. Must be non-empty and under 80 characters.", eventName);
        return false;
    }
    return true;
}

// True means that the send raised no exception, not that the event was delivered. The log gets the
// exception's type, not its message.
bool TrySend(const std::string& eventName, std::string_view warning, const Action& send) {
    if (!Guard(eventName)) return false;
    try {
        send();
        return true;
    } catch (const std::exception& fault) {
        Log::Warning("{}{}", warning, ExceptionTypeName(fault));
        return false;
    }
}

// Never starts the service on an install that has not used it, and never connects it.
bool EnsureProviderForDeletionOnly() {
    if (Provider()) return true;
    if (!Prefs::GetBool(ProviderEverInitializedKey) || !TenjinPlatformConfig::CanAccessProviderForDeletion())
        return false;
    RunOrWarn("[Tenjin] Could not initialize deletion-only provider access: ",
              [] { TheWrapper().provider = Attribution::GetInstance(TenjinPlatformConfig::CurrentSdkKey()); });
    // Opts out at once, since the instance fetched here serves deletion and not tracking.
    DisableProvider();
    return Provider() != nullptr;
}

const AttributionSettings& Settings() {
    static const AttributionSettings unset;
    const auto* settings = DataAssets::Load<AttributionSettings>(AttributionSettings::kSettingsKey);
    return settings ? *settings : unset;
}

}  // namespace

bool TenjinPlatformConfig::IsEnabledForCurrentPlatform() { return AnalyticsConsent::MarketingAttributionEnabled(); }

std::string TenjinPlatformConfig::CurrentSdkKey() { return Settings().AndroidSdkKey; }

bool TenjinPlatformConfig::CanAccessProviderForDeletion() { return !IsBlank(Settings().AndroidSdkKey); }

bool TenjinPlatformConfig::IsIosConfigured() { return !IsBlank(Settings().IosSdkKey); }

void TenjinManager::Bootstrap() {
    // Comes before the switch, so that an older install is marked for deletion even while
    // attribution is off.
    MigrateLegacyProvider();
    if (!TenjinPlatformConfig::IsEnabledForCurrentPlatform()) {
        return Log::Info("[Tenjin] Marketing attribution product switch is disabled.");
    }
    // A second call stops here and adds no second set of listeners.
    if (std::exchange(TheWrapper().available, true)) return;
    AnalyticsConsent::OnAttributionChanged().Subscribe(kForever, &ApplyConsent);
    Application::PauseChanged().Subscribe(kForever, [](bool paused) {
        if (!paused && AnalyticsConsent::IsAttributionConsented()) ResumeAfterCriticalBoot();
    });
    // Once every other listener has started too.
    Scheduler::After(NextFrame(), kForever, &AnalyticsConsent::NotifyAttributionCurrent);
}

void TenjinManager::ResumeAfterCriticalBoot() {
    if (CriticalBootAllowsProviderStart()) ApplyConsent();
}

bool TenjinManager::IsAvailable() { return TheWrapper().available; }

bool TenjinManager::IsConnected() { return TheWrapper().connected; }

bool TenjinManager::TrackEvent(const std::string& eventName) {
    return TrySend(eventName,
                   "[Tenjin] Event was not accepted for delivery: ", [&] { Provider()->SendEvent(eventName); });
}

bool TenjinManager::TrackEvent(const std::string& eventName, int value) {
    return TrySend(eventName, "[Tenjin] Valued event was not accepted for delivery: ", [&] {
        Provider()->SendEvent(eventName, std::to_string(value));
    });
}

// The pending mark is saved before the attempt and removed after success. If the tutorial ends
// without a connection, the mark stays, BackfillConsentMilestones calls this again after
// connecting, and then the once mark replaces it.
void TenjinManager::TrackEventOnce(const std::string& eventName) {
    if (Prefs::GetBool(kOnceEventPrefix + eventName)) return;
    if (Contains(BackfillableOnceEvents, eventName)) {
        Prefs::SetBool(PendingOnceEventPrefix + eventName, true);
        Prefs::Save();
    }
    if (!TrackEvent(eventName)) return;
    Prefs::SetBool(kOnceEventPrefix + eventName, true);
    Prefs::DeleteKey(PendingOnceEventPrefix + eventName);
    Prefs::Save();
}

// Days other than 1 and 7, the -1 of an unreadable day included, send nothing.
void TenjinManager::TrackRetentionDay(int dayIndex) {
    if (dayIndex == 1) TrackEventOnce(TenjinEvents::RetainedD1);
    if (dayIndex == 7) TrackEventOnce(TenjinEvents::RetainedD7);
}

void TenjinManager::TrackQualifiedActivation(std::string_view stageId) {
    if (IsQualifiedCampaignStage(stageId)) TrackEventOnce(TenjinEvents::QualifiedActivation);
}

// "1-3" qualifies; "1-4" has the wrong stage and "1-3-1" too many parts.
bool TenjinManager::IsQualifiedCampaignStage(std::string_view stageId) {
    const std::vector<std::string> parts = Split(stageId, '-');
    return parts.size() == 2 && ParseInt(parts[0]) == 1 && ParseInt(parts[1]) == 3;
}

bool TenjinManager::TryRequestAttributionInfo(AttributionProvider::OnInfo onComplete) {
    if (!onComplete || !AnalyticsConsent::IsAcquisitionLinkConsented() || !IsConnected()) return false;
    return RunOrWarn("[Tenjin] Attribution-info request was not accepted: ", [&] {
        Provider()->GetAttributionInfo([onComplete](const AttributionProvider::Info& info) {
            // Consent is asked again because the answer may arrive after a withdrawal; the caller
            // then gets an empty Info.
            onComplete(AnalyticsConsent::IsAcquisitionLinkConsented() ? info : AttributionProvider::Info{});
        });
    });
}

// The cached id spares opening the provider. Ask for it before ResetForAccountDeletion, which
// deletes the cached one.
std::string TenjinManager::GetAnalyticsInstallationIdForDeletion() {
    std::string id = Prefs::GetString(CachedInstallationIdKey);
    if (id.empty() && EnsureProviderForDeletionOnly()) {
        RunOrWarn("[Tenjin] Could not read analytics installation id: ",
                  [&] { id = CacheInstallationIdForDeletion(); });
    }
    return id;
}

// The service is never given one.
std::string TenjinManager::GetCustomerUserIdForDeletion() { return ""; }

void TenjinManager::ResetForAccountDeletion() {
    if (!EnsureProviderForDeletionOnly()) return;
    RunOrWarn("[Tenjin] Profile reset failed: ", [] { Provider()->ResetUserProfile(); });
    DisableProvider();
    // With both keys gone, a later run neither finds an id nor opens the provider for deletion
    // until it has been initialized again.
    Prefs::DeleteKey(CachedInstallationIdKey);
    Prefs::DeleteKey(ProviderEverInitializedKey);
    Prefs::Save();
}

bool TenjinManager::CanCollectPerInstallAttribution() { return true; }

bool TenjinManager::IsIosAttResolved() { return true; }

// The handler runs before this returns, with the same fixed answer as the watchdog below.
bool TenjinManager::RequestAttBeforeAttributionChoice(const std::function<void(int)>& onResolved) {
    if (onResolved) onResolved(kTrackingAuthorized);
    return true;
}

int TenjinManager::ResolveAttPromptWatchdog(const std::function<void(int)>&) { return kTrackingAuthorized; }

Event<>& TenjinManager::OnPerInstallAttributionAvailabilityChanged() {
    static Event<> changed;
    return changed;
}

}  // namespace qv
