/*
 * Checks two helpers of the request layer without a backend or a service: which script errors
 * count as an incomplete outcome and how long to back off, and the fields and order of a faction
 * event.
 */
#include <gtest/gtest.h>

#include <tuple>

#include "backend/server/play_fab_backend.h"
#include "backend/server/request_frame.h"
#include "core/records/battle_records.h"
#include "core/records/upgrade_records.h"
#include "support/tracked_events.h"

namespace qv {
namespace {

// The code is matched exactly, case included: the lower-case spelling of an accepted code is
// refused.
TEST(RequestFrame, OnlyTheServicesScriptLimitsCountAsAnIncompleteOutcome) {
    EXPECT_TRUE(PlayFabBackend::IsSettledCloudScriptRetryCode("CloudScriptExecutionTimeLimitExceeded"));
    EXPECT_TRUE(PlayFabBackend::IsSettledCloudScriptRetryCode("CloudScriptAPIRequestCountExceeded"));
    EXPECT_FALSE(PlayFabBackend::IsSettledCloudScriptRetryCode("cloudscriptexecutiontimelimitexceeded"));
    // This result reports success, and its code is neither of the two accepted above.
    EXPECT_FALSE(PlayFabBackend::IsSettledCloudScriptRetry(
        TrustedUpgradeResult{.success = true, .errorCode = "CloudScriptAPIRequestError"}));
    // Fifty draws sample the range, since a single one could miss a value outside it. Both ends,
    // 15 and 20 seconds, are allowed.
    for (int draw = 0; draw < 50; ++draw) {
        const int backoff = PlayFabBackend::SettledCloudScriptBackoffMs();
        EXPECT_TRUE(backoff >= 15000 && backoff <= 20000) << backoff;
    }
}

TEST(RequestFrame, AFactionStagesEventCarriesItsOwnFieldsThenItsOrdersThenItsError) {
    test::TrackedEvents events;
    FactionOrderResult result;
    result.factionOrdersSpent = 2;
    result.factionTokenItemTypeName = "FactionTokenDawnSeed";
    result.factionWeeklyStage10TokenAwarded = true;
    // The caller's fields go in first, the order fields come from the result, and the empty last
    // argument becomes error_code.
    request_frame::TrackFactionOrders("faction_war_order_sweep_result", {{"stage_id", "23-1"}, {"battles_run", 2}},
                                      result, "");
    const Json event = events.Last("faction_war_order_sweep_result");
    EXPECT_EQ(event["stage_id"], "23-1");
    EXPECT_EQ(event["orders_spent"], 2);
    EXPECT_EQ(event["token_item"], "FactionTokenDawnSeed");
    EXPECT_EQ(event["weekly_stage_10_bonus"], true);
    EXPECT_EQ(event["error_code"], "");
    std::vector<std::string> keys;
    for (const auto& [key, value] : event.Members()) keys.push_back(key);
    // Gives the place of a key in the event. An absent key gives keys.size(), so an absent
    // left-hand key fails its comparison below.
    const auto at = [&keys](std::string_view key) { return std::ranges::find(keys, key) - keys.begin(); };
    EXPECT_LT(at("battles_run"), at("orders_spent"));
    EXPECT_LT(at("weekly_stage_10_bonus"), at("error_code"));
}

}  // namespace
}  // namespace qv
