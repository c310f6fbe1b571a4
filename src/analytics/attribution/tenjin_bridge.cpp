/*
 * Picks a handful of game events by name and passes them to TenjinManager, which applies the
 * consent, connection and once-only rules. Nothing is routed while the product switch is off, and
 * an unlisted name is ignored.
 */
#include "analytics/attribution/tenjin_bridge.h"

#include "analytics/retention_telemetry.h"
#include "analytics/telemetry_support.h"
#include "analytics/tenjin_manager.h"
#include "base/strings.h"

namespace qv {
namespace {

// Only a victory that the server confirmed counts.
void RouteBattleResult(const EventBody& body) {
    if (!body["success"].AsBool() || !body["validated"].AsBool() || !body["reported_victory"].AsBool()) return;
    // Any confirmed win counts for this one; the two below need a campaign battle.
    TenjinManager::TrackEventOnce(TenjinEvents::FirstBattleWin);
    if (body["battle_type"].AsString() != "campaign") return;
    TenjinManager::TrackQualifiedActivation(body["stage_id"].AsString());
    TenjinManager::TrackEvent(TenjinEvents::StageCleared);
}

}  // namespace

void TenjinBridge::RouteEvent(std::string_view eventName, const EventBody& body) {
    if (!TenjinPlatformConfig::IsEnabledForCurrentPlatform()) return;
    if (eventName == "session_start") {
        const auto day = RetentionTelemetry::TryBeginAuthenticatedSessionForAttribution();
        if (day) TenjinManager::TrackRetentionDay(*day);
    } else if (eventName == "player_return") {
        // An unreadable day becomes -1, and a negative day lets is_d1_return give day 1. A day of
        // 0 stays 0, which TrackRetentionDay ignores.
        const int day = ParseInt(telemetry::TextOf(body["day_index"])).value_or(-1);
        TenjinManager::TrackRetentionDay(day < 0 && body["is_d1_return"].AsBool() ? 1 : day);
    } else if (eventName == "tutorial_completed") {
        TenjinManager::TrackEventOnce(TenjinEvents::TutorialComplete);
    } else if (eventName == "summon_purchase" || eventName == "roulette_spin") {
        TenjinManager::TrackEventOnce(TenjinEvents::FirstSummon);
    } else if (eventName == "battle_result_confirmation") {
        RouteBattleResult(body);
    }
}

}  // namespace qv
