// The day in which the forge pack is offered, opened the first time a player loses the stage that it helps with before
// ever clearing it. The window is kept per account in the preference store and measured on the device's clock.
#pragma once

#include <string>

#include "base/date_time.h"

namespace qv {

struct PlayerProfile;

namespace ForgeOfferWindow {

inline constexpr double WindowHours = 24.0;
inline constexpr const char* TargetStageId = "1-10";
inline constexpr const char* StatePrefix = "forge110.pressure.v2.";
inline constexpr const char* TriggeredPrefix = "forge110.pressure.v2.triggered.";
inline constexpr const char* StartPrefix = "forge110.pressure.v2.start.";
inline constexpr const char* HubImpressionPrefix = "forge110.pressure.v2.hub_impression.";
inline constexpr const char* HubClickPrefix = "forge110.pressure.v2.hub_click.";

// True when this defeat opened the window.
bool NotifyCampaignDefeat(PlayerProfile& profile, int chapterNumber, int stageNumber, const std::string& stageId,
                          const std::string& battleType);
bool ShouldShow(const PlayerProfile* profile);
TimeSpan Remaining(const PlayerProfile* profile);
std::string RemainingText(const PlayerProfile* profile);
void TrackHubImpressionOnce(const PlayerProfile* profile);
void TrackHubClickOnce(const PlayerProfile* profile);
void OpenShopAtPacks();

// The player id as stored; empty means nobody, for whom nothing is kept.
std::string Owner(const PlayerProfile* profile);
bool HasCleared(const PlayerProfile& profile);

}  // namespace ForgeOfferWindow
}  // namespace qv
