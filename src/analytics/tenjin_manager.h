// The install-attribution wrapper. The service is started only with the player's consent, once the game is playable.
#pragma once

#include <string>
#include <string_view>

#include "base/event.h"
#include "base/record.h"
#include "platform/attribution.h"

namespace qv {

namespace TenjinEvents {

inline constexpr const char* TutorialComplete = "tutorial_complete";
inline constexpr const char* FirstSummon = "first_summon";
inline constexpr const char* FirstBattleWin = "first_battle_win";
inline constexpr const char* StageCleared = "campaign_stage_cleared";
inline constexpr const char* QualifiedActivation = "qualified_activation";
inline constexpr const char* RetainedD1 = "retained_d1";
inline constexpr const char* RetainedD7 = "retained_d7";

}  // namespace TenjinEvents

// The service's keys belong to the deployment: assets/data/Settings/Attribution.json sets them.
struct AttributionSettings {
    static constexpr const char* kSettingsKey = "Settings/Attribution";

    std::string AndroidSdkKey;
    std::string IosSdkKey;

    QV_RECORD(AndroidSdkKey, IosSdkKey)
};

namespace TenjinPlatformConfig {

bool IsEnabledForCurrentPlatform();
std::string CurrentSdkKey();
bool CanAccessProviderForDeletion();
bool IsIosConfigured();

}  // namespace TenjinPlatformConfig

namespace TenjinManager {

void Bootstrap();
void ResumeAfterCriticalBoot();
bool IsAvailable();
bool IsConnected();

// True when the service took it.
bool TrackEvent(const std::string& eventName);
bool TrackEvent(const std::string& eventName, int value);
// Once for each install. A milestone that cannot be sent now is sent at the next connection.
void TrackEventOnce(const std::string& eventName);
void TrackRetentionDay(int dayIndex);
void TrackQualifiedActivation(std::string_view stageId);
bool IsQualifiedCampaignStage(std::string_view stageId);

// The answer is empty when a consent was withdrawn meanwhile.
bool TryRequestAttributionInfo(AttributionProvider::OnInfo onComplete);

std::string GetAnalyticsInstallationIdForDeletion();
std::string GetCustomerUserIdForDeletion();
void ResetForAccountDeletion();

// No supported platform asks for a tracking authorisation of its own, so it always counts as given.
inline constexpr int kTrackingAuthorized = 3;
bool CanCollectPerInstallAttribution();
bool IsIosAttResolved();
bool RequestAttBeforeAttributionChoice(const std::function<void(int status)>& onResolved);
int ResolveAttPromptWatchdog(const std::function<void(int status)>& pending);
Event<>& OnPerInstallAttributionAvailabilityChanged();

}  // namespace TenjinManager
}  // namespace qv
