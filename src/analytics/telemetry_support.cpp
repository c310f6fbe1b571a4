/*
 * Answers small questions for the telemetry services about numbers, stored times, player ids,
 * switches and clears. The functions keep no state of their own: those about the player ask the
 * game services or the service client at each call, so an answer can change after a sign-in.
 * DeleteRecord is the one that changes stored data.
 */
#include "analytics/telemetry_support.h"

#include <cmath>

#include "analytics/retention_telemetry.h"
#include "app/game_services.h"
#include "base/clock.h"
#include "base/collections.h"
#include "base/strings.h"
#include "core/profile/player_profile.h"
#include "core/records/title_config.h"
#include "platform/service_client.h"

namespace qv::telemetry {

double RoundNonNegative(double value, int decimals) {
    // Written as a negated test so that NaN, which fails the comparison, also gives 0. At one
    // decimal 2.25 becomes 22.5, then 22, then 2.2.
    if (!(value > 0) || std::isinf(value)) return 0;
    const double scale = std::pow(10.0, decimals);
    return std::nearbyint(value * scale) / scale;
}

double AgeOf(std::string_view storedUtc, int64_t ticksPerUnit) {
    const auto moment = DateTime::Parse(storedUtc);
    if (!moment) return -1;
    // A stored time in the future gives 0, so -1 is left to unreadable text. With a day as the
    // unit, 36 hours give 1.5.
    return RoundNonNegative(static_cast<double>((Clock::UtcNow() - *moment).ticks) / ticksPerUnit, 1);
}

std::string TextOf(const Json& value) {
    if (!value.HasValue()) return "";
    return value.IsString() ? value.AsString() : value.Dump();
}

EventBody CalendarFields() {
    return {{"session_index", RetentionTelemetry::SessionIndex()}, {"day_index", RetentionTelemetry::DayIndex()}};
}

std::string CurrentPlayerId() {
    const std::string signedIn = Trim(GameServices::SignedInPlayerId());
    const auto profile = GameServices::Player();
    return signedIn.empty() && profile ? Trim(profile->playerId) : signedIn;
}

std::string ProfileOwnerId() {
    const std::string signedIn = GameServices::SignedInPlayerId();
    const auto profile = GameServices::Player();
    return profile && profile->playerId == signedIn && !IsBlank(signedIn) ? signedIn : "";
}

std::string DeliveryPlayerId() {
    return GameServices::IsOnline() ? GameServices::SignedInPlayerId() : ServiceClient::Get().SignedInPlayerId();
}

bool IsClientSignedIn() { return ServiceClient::Get().IsClientLoggedIn(); }

bool IsTitleSwitchOn(const std::string& key) {
    constexpr std::string_view kOn[] = {"1", "true", "on", "enabled"};
    const GameServices* services = GameServices::Instance();
    // Until a title config is there, every switch counts as off.
    if (!services || !services->TitleConfig()) return false;
    const std::string* value = Lookup(services->TitleConfig()->balanceValues, key);
    return value && Contains(kOn, ToLower(Trim(*value)));
}

bool HasClear(const PlayerProfile& profile, std::string_view stageId) {
    return Contains(profile.clearedStages, stageId) || profile.GetStarsForStage(stageId) > 0;
}

bool DeleteRecord(std::string_view key) {
    // An absent key is already a success, and nothing is saved for it.
    if (!Prefs::HasKey(key)) return true;
    Prefs::DeleteKey(key);
    return Prefs::Save();
}

}  // namespace qv::telemetry
