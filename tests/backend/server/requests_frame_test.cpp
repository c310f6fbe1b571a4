#include <gtest/gtest.h>

#include <tuple>

#include "backend/server/play_fab_backend.h"
#include "core/records/upgrade_records.h"

namespace qv {
namespace {

TEST(RequestFrame, BusyAnswersWaitTheServersHintWithinItsBounds) {
    struct Case {
        const char* code;
        int retryAfterMs;
        bool retried;
        int delayMs;
    };
    const Case cases[] = {
        {"player_resource_lock_unavailable", 0, true, 3000},
        {"player_resource_processing", 0, true, 1200},
        {"economy_recovery_pending", 0, true, 1200},
        {"player_resource_processing", 100, true, 250},
        {"player_resource_lock_unavailable", 10000, true, 10000},
        {"player_resource_processing", 10001, false, 0},
        {"player_resource_processing", -1, false, 0},
        {"already_claimed", 0, false, 0},
        {"", 500, false, 0},
    };
    for (const Case& c : cases) {
        int delayMs = -7;
        const bool retried = PlayFabBackend::TryGetPlayerResourceRetryDelay(c.code, c.retryAfterMs, delayMs);
        EXPECT_EQ(std::tuple(retried, delayMs), std::tuple(c.retried, c.delayMs)) << c.code << " " << c.retryAfterMs;
    }
}

TEST(RequestFrame, OnlyTheServicesScriptLimitsCountAsAnIncompleteOutcome) {
    EXPECT_TRUE(PlayFabBackend::IsSettledCloudScriptRetryCode("CloudScriptExecutionTimeLimitExceeded"));
    EXPECT_TRUE(PlayFabBackend::IsSettledCloudScriptRetryCode("CloudScriptAPIRequestCountExceeded"));
    EXPECT_FALSE(PlayFabBackend::IsSettledCloudScriptRetryCode("cloudscriptexecutiontimelimitexceeded"));
    EXPECT_FALSE(PlayFabBackend::IsSettledCloudScriptRetry(
        TrustedUpgradeResult{.success = true, .errorCode = "CloudScriptAPIRequestError"}));
    for (int draw = 0; draw < 50; ++draw) {
        const int backoff = PlayFabBackend::SettledCloudScriptBackoffMs();
        EXPECT_TRUE(backoff >= 15000 && backoff <= 20000) << backoff;
    }
}

}  // namespace
}  // namespace qv
