#include <gtest/gtest.h>

#include <tuple>

#include "backend/server/play_fab_backend.h"
#include "core/records/upgrade_records.h"

namespace qv {
namespace {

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
