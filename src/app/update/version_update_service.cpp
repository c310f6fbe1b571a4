/*
 * Decides from the title configuration whether the running app is too old, and keeps the small
 * amount of state that this needs in the device preferences. Versions are picked per platform,
 * parsed into four numbers and compared; the result drives the required check, the optional offer
 * and the analytics. Two kinds of preference are kept: a snooze time per offered version, and one
 * note of the last update attempt. BeginUpdateAttempt writes that note, and a later
 * ReportCompletedIfNeeded turns it into a "completed" event and clears it.
 */
#include "app/update/version_update_service.h"

#include "analytics/analytics_tracker.h"
#include "app/app_urls.h"
#include "base/clock.h"
#include "base/log.h"
#include "base/strings.h"
#include "core/records/title_config.h"
#include "platform/device.h"
#include "platform/prefs.h"

namespace qv::VersionUpdateService {
namespace {

constexpr const char* OptionalSnoozedUntilPrefix = "optional_update_snoozed_until_";
constexpr const char* PendingFromVersionKey = "app_update_pending_from_version_v1";
constexpr const char* PendingTargetVersionKey = "app_update_pending_target_version_v1";
constexpr const char* PendingMethodKey = "app_update_pending_method_v1";
constexpr const char* PendingRequiredKey = "app_update_pending_required_v1";

// The version is part of the key, so snoozing 1.5.0 does not silence an offer of 1.6.0. It is
// trimmed because SnoozeOptional passes on its caller's text, while ShouldOfferOptional passes an
// already trimmed one; both must arrive at the same key.
std::string SnoozeKey(const std::string& version) {
    return fmt::format("{}{}_{}", OptionalSnoozedUntilPrefix, PlatformTelemetryName, Trim(version));
}

// A platform value that is missing or malformed falls through to the generic one, so a typing
// error in the Android field does not switch the policy off as long as the generic field is good.
// Platforms other than these two use the generic value directly.
std::string ChooseVersion(RuntimePlatform platform, const std::string& android, const std::string& ios,
                          const std::string& generic) {
    if (platform == RuntimePlatform::Android && IsWellFormedVersion(android)) return Trim(android);
    if (platform == RuntimePlatform::IPhonePlayer && IsWellFormedVersion(ios)) return Trim(ios);
    return IsWellFormedVersion(generic) ? Trim(generic) : "";
}

bool IsRunningOlderThan(const std::string& version) {
    // An empty version means that no policy is set. It counts as "not older" here, before IsOlder
    // could log it as malformed.
    return !version.empty() && IsOlder(Device::AppVersion(), version);
}

}  // namespace

std::optional<std::array<int, 4>> TryParseVersion(const std::string& text) {
    std::string core = Trim(text);
    if (StartsWithIgnoreCase(core, "v")) core.erase(0, 1);
    const std::vector<std::string> pieces = Split(core.substr(0, core.find_first_of("-+")), '.');
    std::array<int, 4> parts{};
    if (pieces.size() > parts.size()) return std::nullopt;
    for (size_t i = 0; i < pieces.size(); ++i) {
        const std::optional<int> number = ParseInt(pieces[i]);
        if (!number) return std::nullopt;
        parts[i] = *number;
    }
    return parts;
}

bool IsWellFormedVersion(const std::string& text) { return TryParseVersion(text).has_value(); }

bool IsOlder(const std::string& current, const std::string& target) {
    const auto currentParts = TryParseVersion(current);
    const auto targetParts = TryParseVersion(target);
    // Arrays compare from the first element on and as numbers, so 1.9.0 is older than 1.10.0,
    // which a text comparison would get wrong. Equal versions are not older.
    if (currentParts && targetParts) return *currentParts < *targetParts;
    Log::Warning("[VersionUpdate] Ignoring malformed version comparison: {} / {}", current, target);
    return false;
}

std::string ResolveMinRequiredVersionForPlatform(const TitleConfig* config, RuntimePlatform platform) {
    if (!config) return "";
    return ChooseVersion(platform, config->androidMinRequiredVersion, config->iosMinRequiredVersion,
                         config->minRequiredVersion);
}

std::string ResolveLatestVersionForPlatform(const TitleConfig* config, RuntimePlatform platform) {
    if (!config) return "";
    return ChooseVersion(platform, config->androidLatestVersion, config->iosLatestVersion, config->latestVersion);
}

std::string ResolveMinRequiredVersion(const TitleConfig* config) {
    return ResolveMinRequiredVersionForPlatform(config, Device::Facts().platform);
}

std::string ResolveLatestVersion(const TitleConfig* config) {
    return ResolveLatestVersionForPlatform(config, Device::Facts().platform);
}

// The two policies can name different versions: a blocked player is sent to the minimum, an
// optional offer names the latest.
std::string TargetVersion(const TitleConfig* config, bool required) {
    return required ? ResolveMinRequiredVersion(config) : ResolveLatestVersion(config);
}

std::string ResolveStoreUrl(const TitleConfig* config) {
    return OrElse(config ? Trim(config->androidStoreUrl) : "", AppUrls::Get().APP_STORE_PRODUCT);
}

bool IsRequired(const TitleConfig* config) { return IsRunningOlderThan(ResolveMinRequiredVersion(config)); }

bool ShouldOfferOptional(const TitleConfig* config) {
    const std::string latest = ResolveLatestVersion(config);
    if (!IsRunningOlderThan(latest)) return false;
    // A snooze that is absent or cannot be read as a number does not hold the offer back. One set
    // at second 1,000,000 runs 24 hours to 1,086,400: at 1,086,399 the offer is still withheld, at
    // 1,086,400 it is due again.
    const std::optional<int64_t> snoozedUntil = ParseInt64(Prefs::GetString(SnoozeKey(latest)));
    return !snoozedUntil || Clock::UtcNow().UnixSeconds() >= *snoozedUntil;
}

void SnoozeOptional(const std::string& targetVersion) {
    if (IsBlank(targetVersion)) return;
    const DateTime until = Clock::UtcNow().AddHours(OptionalSnoozeHours);
    Prefs::SetString(SnoozeKey(targetVersion), std::to_string(until.UnixSeconds()));
    Prefs::Save();
}

void TrackUpdateEvent(const std::string& phase, const std::string& targetVersion, bool required,
                      const std::string& method, const std::string& detail) {
    AnalyticsTracker::Track("app_update", {{"phase", phase},
                                           {"current_version", Device::AppVersion()},
                                           {"target_version", targetVersion},
                                           {"required", required},
                                           {"method", method},
                                           {"detail", detail}});
}

// Sends the inputs and the decision together in one event, so that a surprising prompt can be
// traced to its versions. An optional offer is reported as due only when no update is required,
// since the required one takes precedence.
void TrackPolicyEvaluated(const TitleConfig* config) {
    if (!config) return;
    const std::string latest = ResolveLatestVersion(config);
    const bool required = IsRequired(config);
    AnalyticsTracker::Track("app_update", {{"phase", "policy_evaluated"},
                                           {"platform_scope", PlatformTelemetryName},
                                           {"current_version", Device::AppVersion()},
                                           {"min_required_version", ResolveMinRequiredVersion(config)},
                                           {"latest_version", latest},
                                           {"target_version", TargetVersion(config, required)},
                                           {"required", required},
                                           {"older_than_latest", IsRunningOlderThan(latest)},
                                           {"optional_offer_due", !required && ShouldOfferOptional(config)},
                                           {"method", "policy"},
                                           {"detail", ""}});
}

// There is a single note, so a second attempt overwrites the first. The running version is stored
// with it because after the update it can no longer be asked for.
void BeginUpdateAttempt(const std::string& targetVersion, bool required, const std::string& method) {
    Prefs::SetString(PendingFromVersionKey, Device::AppVersion());
    Prefs::SetString(PendingTargetVersionKey, targetVersion);
    Prefs::SetString(PendingMethodKey, method);
    Prefs::SetBool(PendingRequiredKey, required);
    Prefs::Save();
}

void ClearPendingUpdate() {
    for (const char* key : {PendingFromVersionKey, PendingTargetVersionKey, PendingMethodKey, PendingRequiredKey}) {
        Prefs::DeleteKey(key);
    }
    Prefs::Save();
}

// Reports once the version has changed and has reached the target. With a note from 1.4.0 to
// 1.5.0, a session on 1.4.0 or 1.4.5 sends nothing and keeps the note, while 1.5.0 or 1.6.0 sends
// the event. An empty target counts as reached, so any change of version then completes it.
void ReportCompletedIfNeeded() {
    const std::string from = Prefs::GetString(PendingFromVersionKey);
    const std::string target = Prefs::GetString(PendingTargetVersionKey);
    if (IsBlank(from) || EqualsIgnoreCase(from, Device::AppVersion()) || IsRunningOlderThan(target)) return;
    AnalyticsTracker::Track("app_update", {{"phase", "completed"},
                                           {"from_version", from},
                                           {"current_version", Device::AppVersion()},
                                           {"target_version", target},
                                           {"required", Prefs::GetBool(PendingRequiredKey)},
                                           {"method", Prefs::GetString(PendingMethodKey)}});
    // Must follow the event, which still reads the method and the required flag from these keys.
    // Without it the next session would report the same update again.
    ClearPendingUpdate();
}

}  // namespace qv::VersionUpdateService
