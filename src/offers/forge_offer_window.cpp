/*
 * Opens a window of 24 hours for the forge pack after a campaign defeat on stage 1-10, and answers
 * how much of it is left. NotifyCampaignDefeat writes a trigger flag and a start time to Prefs
 * under the player id; Remaining reads them back, and showing, countdown text and tracking all
 * rest on it. Nothing here clears the flag, so a later defeat opens no second window. Buying the
 * pack or clearing the stage ends the window early without a write.
 */
#include "offers/forge_offer_window.h"

#include <cmath>

#include "analytics/analytics_tracker.h"
#include "app/scene_loader.h"
#include "base/clock.h"
#include "base/format.h"
#include "base/strings.h"
#include "base/time.h"
#include "core/profile/player_profile.h"
#include "offers/rules/store_pack_catalog.h"
#include "platform/prefs.h"
#include "shop/shop_controller.h"

namespace qv::ForgeOfferWindow {
namespace {

bool IsTargetStage(int chapterNumber, int stageNumber, const std::string& stageId) {
    // The numbers count only when no id is given: chapter 1, stage 10 then matches. With an id,
    // only "1-10" does.
    return stageId.empty() ? chapterNumber == 1 && stageNumber == 10 : stageId == TargetStageId;
}

void TrackOnce(const PlayerProfile* profile, const char* prefix, const char* eventName) {
    const std::string owner = Owner(profile);
    if (owner.empty() || !ShouldShow(profile)) return;
    const std::string key = prefix + owner;
    if (Prefs::GetInt(key) != 0) return;
    // The mark is saved before the event is sent, so a crash in between loses the event instead of
    // sending it twice.
    Prefs::SetInt(key, 1);
    Prefs::Save();
    // Minutes are rounded up: 30 seconds left are reported as 1.
    AnalyticsTracker::Track(eventName,
                            {{"product_id", StorePackCatalog::ForgeProductId},
                             {"placement", "event_hub_offers"},
                             {"trigger", "campaign_defeat"},
                             {"stage_id", TargetStageId},
                             {"remaining_minutes", static_cast<int>(std::ceil(Remaining(profile).TotalMinutes()))}});
}

}  // namespace

std::string Owner(const PlayerProfile* profile) { return profile ? profile->playerId : ""; }

bool HasCleared(const PlayerProfile& profile) {
    return profile.IsStageCleared(TargetStageId) || profile.GetStarsForStage(TargetStageId) > 0;
}

bool NotifyCampaignDefeat(PlayerProfile& profile, int chapterNumber, int stageNumber, const std::string& stageId,
                          const std::string& battleType) {
    const std::string owner = Owner(&profile);
    if (owner.empty() || profile.forgePackPurchased || HasCleared(profile) ||
        !EqualsIgnoreCase(battleType, "campaign") || !IsTargetStage(chapterNumber, stageNumber, stageId))
        return false;
    // A repeated defeat neither restarts nor extends the window.
    if (Prefs::GetInt(TriggeredPrefix + owner) != 0) return false;
    Prefs::SetInt(TriggeredPrefix + owner, 1);
    // Stored as UTC text, which Remaining parses back.
    Prefs::SetString(StartPrefix + owner, Clock::UtcNow().ToIso());
    Prefs::Save();
    AnalyticsTracker::Track("forge_offer_triggered", {{"product_id", StorePackCatalog::ForgeProductId},
                                                      {"trigger", "campaign_defeat"},
                                                      {"stage_id", TargetStageId},
                                                      {"window_hours", WindowHours}});
    return true;
}

TimeSpan Remaining(const PlayerProfile* profile) {
    const std::string owner = Owner(profile);
    // The owner test must come first: a null profile gives an empty owner, which stops the line
    // before the profile is dereferenced.
    if (owner.empty() || profile->forgePackPurchased || HasCleared(*profile) ||
        Prefs::GetInt(TriggeredPrefix + owner) == 0)
        return {};
    const std::optional<DateTime> start = DateTime::Parse(Prefs::GetString(StartPrefix + owner));
    // An unreadable start counts as a closed window, though the trigger flag stays set.
    if (!start) return {};
    // Started at 10:00 and read at 15:30, it leaves 18 hours 30 minutes. Past the end the result
    // is clamped to zero, so positive ticks mean an open window.
    const TimeSpan left = *start + TimeSpan::FromHours(WindowHours) - Clock::UtcNow();
    return left.ticks > 0 ? left : TimeSpan{};
}

bool ShouldShow(const PlayerProfile* profile) { return Remaining(profile).ticks > 0; }

std::string RemainingText(const PlayerProfile* profile) {
    const TimeSpan left = Remaining(profile);
    // 18.5 hours give "18h 30m"; under an hour the text turns to minutes and seconds, and a closed
    // window gives "0m 0s".
    if (left.TotalHours() >= 1) return fmt::format("{}h {}m", static_cast<int>(left.TotalHours()), left.Minutes());
    return fmt::format("{}m {}s", left.Minutes(), left.Seconds());
}

void TrackHubImpressionOnce(const PlayerProfile* profile) {
    TrackOnce(profile, HubImpressionPrefix, "forge_offer_hub_impression");
}

void TrackHubClickOnce(const PlayerProfile* profile) { TrackOnce(profile, HubClickPrefix, "forge_offer_hub_clicked"); }

void OpenShopAtPacks() {
    // The request is for the next load, so it has to precede the scene change.
    ShopController::RequestResourcePacksTabOnNextLoad();
    SceneLoader::GoToShop();
}

}  // namespace qv::ForgeOfferWindow
