/*
 * Signs in scripted accounts, runs whole sessions and plays the server's part for the analytics
 * queue. SignInOnline gives backend, profile and client the same player, and the assignment
 * helpers then write into that profile, so they need a sign-in first. Tracked events wait in the
 * client's requests until Deliver or Fail answers the oldest one.
 */
#include "analytics/telemetry_fixture.h"

#include "analytics/acquisition_attribution_telemetry.h"
#include "analytics/analytics.h"
#include "app/game_services.h"
#include "base/collections.h"
#include "base/strings.h"
#include "core/records/title_config.h"
#include "platform/prefs.h"
#include "support/test_account.h"

namespace qv::test {

// Unlike Record, this throws before noting anything, so a failed event is missing from the list.
// The overload with a value ends up here too, as "name=value".
void RecordingAttribution::SendEvent(const std::string& name) {
    if (failingCall == "SendEvent") throw std::runtime_error("scripted fault");
    events.push_back(name);
}

// The call is noted before the scripted fault, so a test can see that it was attempted.
void RecordingAttribution::Record(const std::string& call) {
    calls.push_back(call);
    if (call == failingCall) throw std::runtime_error("scripted fault");
}

void TelemetryTest::SignInOnline(const std::string& playerId) {
    // Both objects are new at each sign-in: assignments and progress written to the earlier
    // profile do not carry over.
    backend = std::make_shared<ScriptedBackend>();
    profile = std::make_shared<PlayerProfile>();
    backend->playerId = profile->playerId = client->playerId = playerId;
    SignIn(backend, profile);
}

void TelemetryTest::SignInOffline(const std::string& playerId) {
    SignInOnline(playerId);
    // The account was signed in online first and then loses its connection, so the profile remains
    // while the client has no player.
    backend->offline = true;
    client->playerId.clear();
}

void TelemetryTest::RunSession(const std::function<void()>& play, Ending ending, const std::string& playerId) {
    Launch(
        [&] {
            // The stored values are opened first, since analytics and the session start depend on
            // what earlier runs left there. If that fails, the assertion returns and play never
            // runs.
            ASSERT_TRUE(Prefs::Open(DataPath()).ok);
            StartAnalytics();
            SignInOnline(playerId);
            AnalyticsTracker::TrackSessionStart(false);
            play();
        },
        ending);
}

void TelemetryTest::Assign(const std::string& experimentId, const std::string& featureKey, const std::string& variant) {
    // Adds without replacing, so assigning the same experiment twice leaves two entries.
    profile->retentionExperiments.push_back(
        {experimentId, featureKey, variant, "assignment-" + experimentId, "2026-12-01T00:00:00Z"});
}

void TelemetryTest::InstallAttribution() {
    Attribution::Install([provider = attribution](const std::string&) {
        ++provider->starts;
        return provider;
    });
}

void TelemetryTest::EnableCampaignGrouping() {
    Assign("retention_e4_v1", "attribution_v1", "treatment_v1");
    auto config = std::make_shared<TitleConfig>();
    config->balanceValues[AcquisitionAttributionTelemetry::TitleDataKey] = " On ";
    // The same backend and profile are adopted again, which keeps the assignment just added and
    // changes the config alone.
    GameServices::Instance()->AdoptAccount(backend, profile, config);
}

Json TelemetryTest::Deliver() {
    // The request is copied and taken off the queue before it is answered, because the answer may
    // queue the next write.
    const auto request = client->requests.at(0);
    client->requests.pop_front();
    request.succeed(Json::Object());
    return request.body;
}

Json TelemetryTest::Fail(const std::string& message) {
    const auto request = client->requests.at(0);
    client->requests.pop_front();
    request.fail({.errorMessage = message});
    return request.body;
}

std::vector<Json> TelemetryTest::DeliverAll(std::string_view eventName) {
    std::vector<Json> bodies;
    // Also picks up requests that an answer adds while the loop runs.
    while (!client->requests.empty()) {
        const Json request = Deliver();
        if (eventName.empty() || request["EventName"].AsString() == eventName) bodies.push_back(request["Body"]);
    }
    return bodies;
}

Texts TelemetryTest::StoredKeys(std::string_view part) {
    return Filter(Prefs::Keys(), [&](const std::string& key) { return ContainsText(key, part); });
}

testing::AssertionResult Has(const Json& body, const EventBody& expected) {
    if (!body.IsObject()) return testing::AssertionFailure() << "there is no such event";
    for (const auto& [key, value] : expected.Members()) {
        const Json& actual = body[key];
        // Numbers are compared as doubles, so an expected 2 matches 2.0; other values must be
        // equal as they are. Fields that the test does not name are ignored.
        if (value.IsNumber() && actual.IsNumber() ? actual.AsDouble() == value.AsDouble() : actual == value) continue;
        return testing::AssertionFailure() << key << " is not " << value.Dump() << " in " << body.Dump();
    }
    return testing::AssertionSuccess();
}

}  // namespace qv::test
