// The update policy that the title configuration sets: a required update blocks the game, an optional one is offered
// unless snoozed. An attempt is noted on the device, so that the next session can report whether it happened.
#pragma once

#include <array>
#include <optional>
#include <string>

namespace qv {

enum class RuntimePlatform;
struct TitleConfig;

namespace VersionUpdateService {

inline constexpr int OptionalSnoozeHours = 24;
inline constexpr const char* PlatformTelemetryName = "android";

// One to four numbers, with an optional "v" before and a "-" or "+" suffix after.
std::optional<std::array<int, 4>> TryParseVersion(const std::string& text);
bool IsWellFormedVersion(const std::string& text);
// False, with a warning, when either is malformed.
bool IsOlder(const std::string& current, const std::string& target);

// Each is empty when there is no configuration, or it names no usable version.
std::string ResolveMinRequiredVersionForPlatform(const TitleConfig* config, RuntimePlatform platform);
std::string ResolveLatestVersionForPlatform(const TitleConfig* config, RuntimePlatform platform);
std::string ResolveMinRequiredVersion(const TitleConfig* config);
std::string ResolveLatestVersion(const TitleConfig* config);
std::string TargetVersion(const TitleConfig* config, bool required);
std::string ResolveStoreUrl(const TitleConfig* config);

bool IsRequired(const TitleConfig* config);
bool ShouldOfferOptional(const TitleConfig* config);
void SnoozeOptional(const std::string& targetVersion);

void TrackUpdateEvent(const std::string& phase, const std::string& targetVersion, bool required,
                      const std::string& method, const std::string& detail = "");
void TrackPolicyEvaluated(const TitleConfig* config);

void BeginUpdateAttempt(const std::string& targetVersion, bool required, const std::string& method);
void ClearPendingUpdate();
inline void CancelUpdateAttempt() { ClearPendingUpdate(); }
// At the start of a session.
void ReportCompletedIfNeeded();

}  // namespace VersionUpdateService
}  // namespace qv
