/*
 * Assembles the fields common to events, adds the balance revisions a battle event needs, and
 * rewrites fields that must not leave under their own name or value. The caller's fields are
 * merged over the common ones, so they decide any clash. The later steps work on a finished body:
 * one edits it in place, the other returns a changed copy.
 */
#include "analytics/event_payload.h"

#include "analytics/balance_telemetry.h"
#include "analytics/session_end_reporter.h"
#include "analytics/telemetry_support.h"
#include "app/game_services.h"
#include "base/clock.h"
#include "base/collections.h"
#include "base/strings.h"
#include "core/profile/player_profile.h"
#include "engine/scene/scenes.h"
#include "platform/device.h"

namespace qv {
namespace {

// Entries in these lists must be lower case, because they are compared with a lower-cased field
// name.
constexpr std::string_view kTransactionKeys[] = {"transaction_id", "transactionid"};
constexpr std::string_view kTokenKeys[] = {"purchase_token", "purchasetoken", "receipt", "receipt_token"};
constexpr std::string_view kReservedKeys[] = {"sourcetype", "eventname", "eventnamespace", "entityid",
                                              "entitytype", "timestamp", "eventid",        "playfabenvironment"};

EventBody PlayerFields(const PlayerProfile& player) {
    // An empty id becomes a Json without a value, which Merge skips, so the field is left out
    // instead of being sent empty.
    return {{"player_id", player.playerId.empty() ? Json() : Json(player.playerId)},
            {"player_level", player.playerLevel},
            {"player_xp", player.experience},
            {"gold", player.gold},
            {"gems", player.gems},
            {"energy", player.energy},
            {"max_energy", player.maxEnergy},
            {"tutorial_complete", player.tutorialComplete},
            {"tutorial_step", player.tutorialStep},
            {"cleared_stages_count", Count(player.clearedStages)},
            {"owned_heroes_count", Count(player.ownedHeroes)},
            {"ladder_rank", player.ladderRank}};
}

// Nothing for a field that is sent as it is.
std::optional<Json::Member> ReplacementFor(const Json::Member& field) {
    // Case is ignored only for matching. The new name keeps the field's own spelling, so "Receipt"
    // becomes "Receipt_hash".
    const std::string key = ToLower(field.key);
    if (Contains(kTransactionKeys, key)) {
        return {{field.key + "_hash", AnalyticsTracker::HashScopedId("store:", telemetry::TextOf(field.value))}};
    }
    if (Contains(kTokenKeys, key)) {
        return {{field.key + "_hash", AnalyticsTracker::HashSensitiveTelemetryId(telemetry::TextOf(field.value))}};
    }
    if (key == "source") return {{"src", field.value}};
    if (Contains(kReservedKeys, key)) return {{"c_" + field.key, field.value}};
    return std::nullopt;
}

}  // namespace

EventBody& EventBody::Merge(const EventBody& other) {
    for (const auto& [key, value] : other.Members()) {
        // A field without a value is skipped, so merging can replace a field but cannot erase one.
        if (!key.empty() && value.HasValue()) Set(key, value);
    }
    return *this;
}

EventBody AnalyticsTracker::BuildCommonBody(const EventBody& body) {
    EventBody common{{"telemetry_schema_version", 1},
                     {"client_utc", Clock::UtcNow().ToIso()},
                     {"app_version", Device::AppVersion()},
                     {"app_build_guid", Device::Facts().buildGuid},
                     {"platform", ToString(Device::Facts().platform)},
                     {"scene", Scenes::ActiveName()},
                     {"session_id", SessionEndReporter::CurrentSessionId()}};
    // Before a player is loaded, the body simply lacks the player fields.
    if (const auto player = GameServices::Player()) common.Merge(PlayerFields(*player));
    common.Merge(body);
    return common;
}

void AnalyticsTracker::ApplyRequiredEventMetadata(std::string_view eventName, EventBody& body) {
    if (eventName != "balance_battle") return;
    body.Set("balance_rev", BalanceTelemetry::BalanceRevision);
    body.Set("balance_schema", BalanceTelemetry::BalanceSchemaVersion);
    if (body["mode"].AsString() == "campaign") {
        body.Set("campaign_balance_rev", BalanceTelemetry::CampaignBalanceRevision);
    } else {
        // Drops a campaign revision that the caller may have put in a body of another mode.
        body.Remove("campaign_balance_rev");
    }
}

EventBody AnalyticsTracker::SanitizeForPlayFab(const EventBody& body) {
    // Edits go to a copy, because removing and adding fields in the body being looped over would
    // disturb the loop.
    EventBody payload = body;
    for (const Json::Member& field : body.Members()) {
        if (const auto replacement = ReplacementFor(field)) {
            payload.Remove(field.key);
            payload.Set(replacement->key, replacement->value);
        }
    }
    return payload;
}

}  // namespace qv
