// The service's title data, once per boot, as a TitleConfig; the first fetch of a run also reports how complete its
// version keys are.
#include "analytics/analytics_tracker.h"
#include "app/boot/boot_step_guard.h"
#include "app/update/version_update_service.h"
#include "backend/server/play_fab_backend.h"
#include "base/random.h"
#include "base/strings.h"
#include "platform/device.h"

namespace qv {
namespace {

// Fetches the service's title data and turns it into a TitleConfig, trying again while the fault
// looks temporary. FetchTitleConfig runs the attempts one after another, and each attempt races
// one service call against a timer that counts foreground time. The callbacks and the timer settle
// the same completion source, and the first to do so decides the attempt. An answer passes through
// ConfigFrom and the health report before its attempt completes. This flag outlives the fetch and
// limits that report to one per process run.
bool titleConfigHealthReported = false;

bool IsBlank(const std::string& text) { return Trim(text).empty(); }

TitleConfig ConfigFrom(const Json& data) {
    TitleConfig config{.gameVersion = Device::AppVersion(), .announcement = "Welcome to Quorvane!"};
    // Each key points at the field it fills. A key that is absent or not a string leaves the field
    // as it was, so the welcome announcement above stays until the service sends its own.
    const std::pair<const char*, std::string*> named[] = {
        {"minRequiredVersion", &config.minRequiredVersion},
        {"latestVersion", &config.latestVersion},
        {"androidMinRequiredVersion", &config.androidMinRequiredVersion},
        {"androidLatestVersion", &config.androidLatestVersion},
        {"iosMinRequiredVersion", &config.iosMinRequiredVersion},
        {"iosLatestVersion", &config.iosLatestVersion},
        {"androidStoreUrl", &config.androidStoreUrl},
        {"iosStoreUrl", &config.iosStoreUrl},
        {"updateMessage", &config.updateMessage},
        {"announcement", &config.announcement}};
    for (const auto& [key, field] : named) {
        if (data[key].IsString()) *field = data[key].AsString();
    }
    // Every entry lands here, including the keys named above: "latestVersion" fills its own field
    // and is also a balance value.
    for (const Json::Member& entry : data.Members()) config.balanceValues[entry.key] = entry.value.AsString();
    return config;
}

// The keys and values that the running platform reads.
struct PlatformScope {
    std::string name;
    std::string latestKey;
    std::string minimumKey;
    std::string storeKey;
    std::string latest;
    std::string minimum;
    std::string storeUrl;
};

// The raw values of one platform, before any fallback. An empty storeKey means that the platform
// has no store key to check.
PlatformScope ScopeOf(const TitleConfig& config, RuntimePlatform platform) {
    switch (platform) {
        case RuntimePlatform::IPhonePlayer:
            return {"ios",
                    "iosLatestVersion",
                    "iosMinRequiredVersion",
                    "iosStoreUrl",
                    config.iosLatestVersion,
                    config.iosMinRequiredVersion,
                    config.iosStoreUrl};
        case RuntimePlatform::Android:
            return {"android",
                    "androidLatestVersion",
                    "androidMinRequiredVersion",
                    "androidStoreUrl",
                    config.androidLatestVersion,
                    config.androidMinRequiredVersion,
                    config.androidStoreUrl};
        default:
            return {"other", "latestVersion", "minRequiredVersion", "", config.latestVersion, config.minRequiredVersion,
                    ""};
    }
}

// A blank value is not malformed; ReportHealth covers blanks through the resolved versions
// instead.
bool IsMalformed(const std::string& value) {
    return !IsBlank(value) && !VersionUpdateService::IsWellFormedVersion(value);
}

void ReportHealth(const TitleConfig& config, int keyCount) {
    const RuntimePlatform platform = Device::Facts().platform;
    // The resolved versions show what the update check can work with, while the scope below shows
    // what was entered for this platform. Both are needed to tell a missing value from a bad one.
    const std::string latest = VersionUpdateService::ResolveLatestVersionForPlatform(&config, platform);
    const std::string minimum = VersionUpdateService::ResolveMinRequiredVersionForPlatform(&config, platform);
    const PlatformScope scope = ScopeOf(config, platform);
    const bool minAboveLatest = !IsBlank(latest) && !IsBlank(minimum) && VersionUpdateService::IsOlder(latest, minimum);

    // Holds every problem found, not just absent keys, so missing_count can exceed the number of
    // keys that are really missing. A malformed androidLatestVersion and a blank androidStoreUrl
    // add two entries.
    std::vector<std::string> missing;
    if (IsBlank(latest)) missing.push_back("resolvedLatestVersion");
    if (IsBlank(minimum)) missing.push_back("resolvedMinRequiredVersion");
    if (IsMalformed(scope.latest)) missing.push_back(scope.latestKey + ":malformed");
    if (IsMalformed(scope.minimum)) missing.push_back(scope.minimumKey + ":malformed");
    if (minAboveLatest) missing.push_back("resolvedMinAboveLatest");
    if (!scope.storeKey.empty() && IsBlank(scope.storeUrl)) missing.push_back(scope.storeKey);

    const bool mobile = scope.name != "other";
    // Counts as a fallback only if the general value is itself well formed; when both are
    // unusable, this stays false.
    const bool latestFallback = mobile && !VersionUpdateService::IsWellFormedVersion(scope.latest) &&
                                VersionUpdateService::IsWellFormedVersion(config.latestVersion);
    const bool minimumFallback = mobile && !VersionUpdateService::IsWellFormedVersion(scope.minimum) &&
                                 VersionUpdateService::IsWellFormedVersion(config.minRequiredVersion);

    // On a platform without a store key, platform_store_url_set is sent as true, while
    // android_store_url_set describes the Android field whatever the platform.
    AnalyticsTracker::Track("title_config_health",
                            {{"key_count", keyCount},
                             {"missing_count", static_cast<int>(missing.size())},
                             {"missing_keys", Join(missing, ",")},
                             {"platform_scope", scope.name},
                             {"latest_version_set", !IsBlank(latest)},
                             {"platform_version_keys_supported", true},
                             {"platform_latest_malformed", IsMalformed(scope.latest)},
                             {"platform_minimum_malformed", IsMalformed(scope.minimum)},
                             {"used_legacy_version_fallback", latestFallback || minimumFallback},
                             {"used_legacy_latest_fallback", latestFallback},
                             {"used_legacy_minimum_fallback", minimumFallback},
                             {"resolved_min_above_latest", minAboveLatest},
                             {"platform_store_url_set", scope.storeKey.empty() || !IsBlank(scope.storeUrl)},
                             {"android_store_url_set", !IsBlank(config.androidStoreUrl)}});
    if (!missing.empty()) Log::Warning("[PlayFab] Title Data is missing keys: {}", Join(missing, ", "));
}

// Runs inside the service callback before the attempt is completed, so a telemetry exception must
// not get out: it would skip the completion and the fetched config would be lost.
void TrackTitleConfigHealth(const TitleConfig& config, int keyCount) {
    if (titleConfigHealthReported) return;
    // Set before the report is tried, so a report that throws is not repeated by a later fetch.
    titleConfigHealthReported = true;
    try {
        ReportHealth(config, keyCount);
    } catch (const std::exception& fault) {
        Log::Warning("[PlayFab] Title config telemetry failed (ignored): {}", fault.what());
    }
}

}  // namespace

Task<std::optional<TitleConfig>> PlayFabBackend::FetchTitleConfig() {
    for (int attempt = 1;; ++attempt) {
        TitleConfigAttempt outcome = co_await FetchTitleConfigAttempt();
        // Ends on a config, on a fault that a repeat would not cure, or on the last allowed
        // attempt. In the last two cases the caller gets nullopt.
        if (outcome.config || !outcome.retryable || attempt >= TITLE_CONFIG_MAX_ATTEMPTS) co_return outcome.config;
        // The wait grows with the attempt number: a draw of 300 gives 300 ms after the first
        // attempt and 600 ms after the second.
        co_await BootStepGuard::DelayForegroundAsync(attempt * Random::Range(250, 451));
    }
}

Task<PlayFabBackend::TitleConfigAttempt> PlayFabBackend::FetchTitleConfigAttempt() {
    const CompletionSource<TitleConfigAttempt> completion;
    try {
        ServiceClient::Get().Call(
            ServiceOperation::GetTitleData, Json::Object(),
            [completion](const Json& response) {
                const Json& data = response["Data"];
                // An answer without a Data object still counts as success: the config keeps its
                // defaults, the key count is 0 and no retry follows.
                TitleConfig config = ConfigFrom(data.IsObject() ? data : Json::Object());
                TrackTitleConfigHealth(config, data.IsObject() ? static_cast<int>(data.Size()) : 0);
                completion.TrySetResult({std::move(config), false});
            },
            [completion](const ServiceError& error) {
                Log::Error("[PlayFab] GetTitleData failed: {}", error.report);
                completion.TrySetResult({std::nullopt, IsTransientPlayFabError(&error)});
            });
    } catch (const std::exception& fault) {
        Log::Warning("[PlayFab] GetTitleData could not start: {}", ExceptionTypeName(fault));
        // A call that throws while starting is settled as retryable, which also lets the code
        // below skip the timer.
        completion.TrySetResult({std::nullopt, true});
    }
    const Task<TitleConfigAttempt> answered = completion.GetTask();
    // WhenAny gives the index of the task that finished first, so anything but 0 means that the
    // timer won.
    if (!answered.IsCompleted() &&
        co_await WhenAny(answered, BootStepGuard::DelayForegroundAsync(TITLE_CONFIG_ATTEMPT_TIMEOUT_MS)) != 0) {
        // If an answer settled the source in the meantime, this attempt to set it changes nothing
        // and that answer is returned below.
        completion.TrySetResult({std::nullopt, true});
    }
    co_return answered.Result();
}

}  // namespace qv
