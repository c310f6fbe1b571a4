/*
 * Runs the ReportClientVersion function directly on a store, with no service process between, and
 * checks both the answer and what the store then holds. Each test adds a player, wraps a parameter
 * into a request, passes it to RunFunction with a fixed time, and reads the store back through a
 * new BeginRead.
 */
#include "base/json.h"
#include "service/functions/run_function.h"
#include "service/service_clock.h"
#include "service/store/store.h"
#include "store_fixture.h"

namespace qv::test {
namespace {

using service::RunFunction;

Json Report(Json parameter) {
    return Json::Object({{"FunctionName", "ReportClientVersion"},
                         {"FunctionParameter", std::move(parameter)},
                         {"GeneratePlayStreamEvent", false}});
}

Json GoodReport() {
    return Report(Json::Object({{"app_version", "1.0.24"}, {"install_mode", "Unknown"}, {"platform", "android"}}));
}

using ReportClientVersionTest = StoreTest;

TEST_F(ReportClientVersionTest, KeepsTheLastReportOfEachPlayer) {
    const std::string player = AddPlayer();
    const DateTime now(2026, 12, 28, 12);

    EXPECT_EQ(RunFunction(*store, player, GoodReport(), now).Dump(), R"({"FunctionResult":{"success":true}})");

    // The row is keyed by the player's id and renames the request's fields: app_version is kept as
    // appVersion.
    const Json kept = *Json::Parse(*store->BeginRead()->FindRow("client_versions", player));
    EXPECT_EQ(kept["appVersion"].AsString(), "1.0.24");
    EXPECT_EQ(kept["platform"].AsString(), "android");
    EXPECT_EQ(kept["reportedUtc"].AsString(), now.ToIso());
}

TEST_F(ReportClientVersionTest, RefusesAReportItCannotKeepAsPlainText) {
    const std::string player = AddPlayer();
    // Each case spoils app_version alone: a number, a line break inside it, 33 characters, and no
    // version at all.
    const Json cases[] = {
        Json::Object({{"app_version", 1024}, {"install_mode", "Unknown"}, {"platform", "android"}}),
        Json::Object({{"app_version", "1.0\n24"}, {"install_mode", "Unknown"}, {"platform", "android"}}),
        Json::Object({{"app_version", std::string(33, '1')}, {"install_mode", "Unknown"}, {"platform", "ios"}}),
        Json::Object({{"install_mode", "Unknown"}, {"platform", "ios"}}),
    };
    for (const Json& parameter : cases) {
        const Json answer = RunFunction(*store, player, Report(parameter), DateTime(2026, 12, 28));
        EXPECT_EQ(answer["FunctionResult"]["errorCode"].AsString(), "invalid_request") << parameter.Dump();
    }
    // One look after the loop serves all four cases, since they share the player and so the row's
    // key.
    EXPECT_FALSE(store->BeginRead()->FindRow("client_versions", player));
}

TEST_F(ReportClientVersionTest, AnUnknownFunctionIsAScriptErrorThatChangesNothing) {
    const std::string player = AddPlayer();
    Json request = GoodReport();
    request.Set("FunctionName", "GrantMeEverything");
    const Json answer = RunFunction(*store, player, request, DateTime(2026, 12, 28));
    // An unknown name is told under Error, where a refused parameter is told inside
    // FunctionResult.
    EXPECT_EQ(answer["Error"]["Error"].AsString(), "CloudScriptNotFound");
    EXPECT_FALSE(store->BeginRead()->LoadProfile(player));
}

}  // namespace
}  // namespace qv::test
