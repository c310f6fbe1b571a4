// Reading the battle functions' answers by hand: one JSON object, tolerant readers, the party snapshot reference and
// the optional projection of energy and faction orders that an approval may carry.
#include <algorithm>
#include <cctype>

#include "analytics/analytics_tracker.h"
#include "app/game_services.h"
#include "backend/server/play_fab_backend.h"
#include "base/log.h"
#include "base/strings.h"
#include "core/profile/player_profile.h"
#include "economy/energy_manager.h"

namespace qv {
namespace {

// The prefix has 7 characters and a SHA-256 digest has 64 hex digits, which gives the full length
// of 71; the two constants have to change together.
constexpr std::string_view kSha256Prefix = "sha256:";
constexpr size_t kSha256ReferenceLength = 71;

// The cast is needed because isxdigit is undefined for a negative char value.
bool IsHexDigit(char c) { return std::isxdigit(static_cast<unsigned char>(c)) != 0; }

// The phases a fault of the optional projection is reported under.
constexpr std::string_view kFaultPhases[] = {"energy_projection", "faction_projection", "faction_telemetry",
                                             "profile_projection", "mandatory_fields"};

}  // namespace

// Returns the answer as an object or throws std::logic_error, so a caller never gets back a null,
// an array or a bare value.
Json PlayFabBackend::ReadCloudScriptObject(const Json& result) {
    if (result.IsAbsent() || result.IsNull()) throw std::logic_error("CloudScript returned no payload");
    if (result.IsObject()) return result;
    if (!result.IsString()) throw std::logic_error("CloudScript payload was not an object");
    std::optional<Json> parsed = Json::Parse(result.AsString());
    // An answer that was encoded twice is a text that holds the object's text.
    if (parsed && parsed->IsString()) parsed = Json::Parse(parsed->AsString());
    // Two decoding passes are the limit: text that was encoded three times is still a string here
    // and is rejected, as is text that doesn't parse.
    if (!parsed || !parsed->IsObject()) throw std::logic_error("CloudScript payload was not an object");
    return std::move(*parsed);
}

// A missing value, a fractional number or any other spelling, such as "TRUE" or "1" as text,
// yields the fallback; integers count as true unless zero.
bool PlayFabBackend::ReadBattleBool(const Json& token, bool fallback) {
    if (!token.HasValue()) return fallback;
    if (token.IsBool()) return token.AsBool();
    if (token.IsInteger()) return token.AsInt64() != 0;
    if (token.IsString()) {
        if (token.AsString() == "true" || token.AsString() == "True") return true;
        if (token.AsString() == "false" || token.AsString() == "False") return false;
    }
    return fallback;
}

// Numeric text is accepted as well as numbers, so "12" reads as 12, while "abc" gives the
// fallback.
int PlayFabBackend::ReadBattleInt(const Json& token, int fallback) {
    if (!token.HasValue()) return fallback;
    if (token.IsNumber()) return token.AsInt(fallback);
    if (token.IsString()) return ParseInt(token.AsString()).value_or(fallback);
    if (token.IsBool()) return token.AsBool() ? 1 : 0;
    return fallback;
}

// Nothing is converted here: a number or a bool gives the fallback, not its text.
std::string PlayFabBackend::ReadBattleString(const Json& token, std::string fallback) {
    return token.IsString() ? token.AsString() : std::move(fallback);
}

// Checks the form alone, with hex digits of either case. The length test comes first, so exactly
// 64 characters are left for the digit check.
bool PlayFabBackend::IsOpaqueSha256Reference(std::string_view reference) {
    return reference.size() == kSha256ReferenceLength && reference.starts_with(kSha256Prefix) &&
           std::ranges::all_of(reference.substr(kSha256Prefix.size()), IsHexDigit);
}

// Sets both snapshot fields or neither. The submission stays untouched when it is for another
// stage than the active battle, for an arena stage, or when the stored reference is malformed or
// its schema version is not 1.
void PlayFabBackend::ApplyActiveBattlePlausibilitySnapshot(BattleSubmission& submission) const {
    if (submission.stageId != _activeBattleStageId || IsArenaStage(submission.stageId)) return;
    if (_activeBattlePlausibilitySchemaVersion != 1 || !IsOpaqueSha256Reference(_activeBattlePartySnapshotId)) return;
    submission.serverPartySnapshotId = _activeBattlePartySnapshotId;
    submission.battlePlausibilitySchemaVersion = 1;
}

// The match is case-sensitive, so "pvp_1" is not an arena stage.
bool PlayFabBackend::IsArenaStage(std::string_view stageId) { return stageId.starts_with("PvP_"); }

void PlayFabBackend::ReportBattleStartResponseFault(std::string phase, const std::exception* fault, bool refresh) {
    // Phases outside the fixed list are folded into one value, which keeps the set of reported
    // phases bounded.
    if (std::ranges::find(kFaultPhases, phase) == std::end(kFaultPhases)) phase = "unknown";
    // Dereferencing gives the dynamic type of the exception; a null fault is allowed and gets a
    // fixed name.
    const std::string typeName = fault ? typeid(*fault).name() : "UnknownException";
    Log::Warning("[PlayFab] BeginBattle response fault at {} ({})", phase, typeName);
    try {
        AnalyticsTracker::Track("battle_start_response_fault", {{"phase", phase}, {"exception_type", typeName}});
    } catch (const std::exception&) {
        // A fault report that fails is not reported again.
    }
    // Comes after the tracking try block, so a std::exception thrown there doesn't prevent the
    // refresh.
    if (GameServices* services = GameServices::Instance(); refresh && services)
        services->RequestTrustedProfileRefreshAfterProgression();
}

// Energy and faction orders are applied independently: a fault in the first is reported and the
// second still runs. Within a group, a missing number keeps the profile's current value, subject
// to the clamps.
void PlayFabBackend::ApplyBeginBattleOptionalProfileProjection(const Json& answer, PlayerProfile* profile,
                                                               const std::string& expectedStage) {
    if (!answer.IsObject() || profile == nullptr) return;
    if (answer.Has("energy")) {
        try {
            profile->energy = std::max(0, ReadBattleInt(answer["energy"], profile->energy));
            profile->maxEnergy = std::max(1, ReadBattleInt(answer["maxEnergy"], profile->maxEnergy));
            // An empty or unreadable time keeps the old one, unlike the next order time below.
            if (std::string regen = ReadBattleString(answer["lastEnergyRegenUtc"], ""); !regen.empty())
                profile->lastEnergyRegenUtc = std::move(regen);
            // Notifies after the writes above, so a reader reacting to it finds the new values in
            // the profile.
            EnergyManager::NotifyAuthoritativeChanged();
        } catch (const std::exception& fault) {
            ReportBattleStartResponseFault("energy_projection", &fault, true);
        }
    }
    if (!answer.Has("factionOrders")) return;
    try {
        // The cap is held to 1 through 4 and must be set before the orders, which are clamped
        // against it: a cap of 9 with 6 orders ends as 4 and 4.
        profile->maxFactionOrders =
            std::min(4, std::max(1, ReadBattleInt(answer["maxFactionOrders"], profile->maxFactionOrders)));
        profile->factionOrders = std::max(
            0, std::min(profile->maxFactionOrders, ReadBattleInt(answer["factionOrders"], profile->factionOrders)));
        profile->factionOrderRegenSeconds =
            std::max(1, ReadBattleInt(answer["factionOrderRegenSeconds"], profile->factionOrderRegenSeconds));
        // A present key that holds null or a non-string clears the stored time; an absent key
        // leaves it alone.
        if (answer.Has("nextFactionOrderUtc"))
            profile->nextFactionOrderUtc = ReadBattleString(answer["nextFactionOrderUtc"], "");
        if (answer.Has("factionCampaignEnabled"))
            profile->factionCampaignEnabled = ReadBattleBool(answer["factionCampaignEnabled"], false);
    } catch (const std::exception& fault) {
        ReportBattleStartResponseFault("faction_projection", &fault, true);
        // Without this return, the event below would report values from a projection that stopped
        // halfway.
        return;
    }
    // Tracking has its own try block so that its failure isn't reported as a projection fault. The
    // profile is already written by then, hence no refresh is requested, and the event carries the
    // clamped values.
    try {
        AnalyticsTracker::Track("faction_war_order_reserved",
                                {{"stage_id", expectedStage},
                                 {"reserved", ReadBattleBool(answer["factionOrderReserved"], false)},
                                 {"orders_remaining", profile->factionOrders},
                                 {"orders_cap", profile->maxFactionOrders},
                                 {"regen_seconds", profile->factionOrderRegenSeconds},
                                 {"has_next_order_utc", !profile->nextFactionOrderUtc.empty()}});
    } catch (const std::exception& fault) {
        ReportBattleStartResponseFault("faction_telemetry", &fault, false);
    }
}

}  // namespace qv
