/*
 * Sends the app version and platform to a cloud function, at most once in a run, and treats
 * failure as harmless.
 */
#include "analytics/client_version_reporter.h"

#include "analytics/telemetry_support.h"
#include "base/log.h"
#include "base/strings.h"
#include "platform/device.h"
#include "platform/service_client.h"

namespace qv {
namespace {

constexpr const char* ReportEnabledKey = "autoVersionClientReportEnabled";

// Stays false while a condition is unmet, so a later call can still report.
bool reportedThisRun = false;

}  // namespace

void ClientVersionReporter::ReportOnce() {
    if (reportedThisRun || !telemetry::IsClientSignedIn() || !telemetry::IsTitleSwitchOn(ReportEnabledKey)) return;
    if (!Device::Facts().IsMobile()) return;
    // Set before the call goes out, so a failed request is not repeated in this run.
    reportedThisRun = true;
    const Json parameter =
        Json::Object({{"app_version", Device::AppVersion()},
                      {"install_mode", "Unknown"},
                      {"platform", Device::Facts().platform == RuntimePlatform::Android ? "android" : "ios"}});
    const Json request = Json::Object({{"FunctionName", "ReportClientVersion"},
                                       {"FunctionParameter", parameter},
                                       {"GeneratePlayStreamEvent", false}});
    // Failures reach this code in two ways, through the error callback or as an exception from the
    // call itself, and both end in an info line.
    try {
        ServiceClient::Get().Call(
            ServiceOperation::ExecuteCloudScript, request, [](const Json&) {},
            [](const ServiceError& error) {
                Log::Info("[ClientVersionReporter] Ignored: {}", OrElse(error.errorMessage, "unknown"));
            });
    } catch (const std::exception& fault) {
        Log::Info("[ClientVersionReporter] Ignored exception: {}", fault.what());
    }
}

}  // namespace qv
