// Errors, low memory, screens, and what is said about the device.
#include "analytics/analytics.h"
#include "analytics/client_version_reporter.h"
#include "analytics/runtime_environment_telemetry.h"
#include "analytics/runtime_error_telemetry.h"
#include "analytics/telemetry_fixture.h"
#include "app/game_services.h"
#include "base/clock.h"
#include "base/log.h"
#include "base/strings.h"
#include "core/records/title_config.h"
#include "engine/scene/application.h"
#include "engine/scene/scenes.h"
#include "platform/device.h"

namespace qv::test {
namespace {

using DiagnosticsTest = TelemetryTest;

// The kind is part of the hashed text, so 42 as a query value is hashed as runtime-error:query:42
// and gets a different fingerprint from 42 under another kind. Because the expectation uses the
// same hash function, the cases check what is cut out and how it is labelled, not the hash itself.
std::string Print(const std::string& kind, const std::string& value) {
    return "<" + kind + ":" + AnalyticsTracker::HashSensitiveTelemetryId("runtime-error:" + kind + ":" + value) + ">";
}

TEST_F(DiagnosticsTest, WhateverCouldIdentifySomeoneBecomesAFingerprint) {
    // The rows pin down where a match ends: the closing bracket, comma and full stop stay outside
    // the fingerprint. A run of 32 hex digits is taken for a player and one of 64 is left alone,
    // while 12 digits count after an underscore or a space but not straight after a letter.
    const std::pair<std::string, std::string> cases[] = {
        {"(HTTPS://a.example/x?id=1) føø", "(" + Print("url", "HTTPS://a.example/x?id=1") + ") føø"},
        {"mailto:a@b.example", Print("mailto", "mailto:a@b.example")},
        {"?id=42&x=1", "?id=" + Print("query", "42") + "&x=" + Print("query", "1")},
        {"playerId: 0A1B2C3D4E5F, next", "playerId=" + Print("identity", "0A1B2C3D4E5F") + ", next"},
        {"to ann@b.example.", "to " + Print("email", "ann@b.example") + "."},
        {Repeat("ab", 16), Print("player", Repeat("ab", 16))},
        {Repeat("ab", 32), Repeat("ab", 32)},
        {"guest_7c6da85c68e4 left", "guest_" + Print("player", "7c6da85c68e4") + " left"},
        {"id 7c6da85c68e4_old", "id " + Print("player", "7c6da85c68e4") + "_old"},
        {"x7c6da85c68e4", "x7c6da85c68e4"},
        {Repeat("x ", 345) + "ann@b.example", Repeat("x ", 345) + "<email:sha"},
    };
    // The limit of 700 matters to the last row: 690 characters of filler leave room for ten, which
    // is the start of the fingerprint. Cutting before replacing would have left a piece of the
    // address in the text.
    for (const auto& [text, safe] : cases) EXPECT_EQ(RuntimeErrorTelemetry::SanitizeForTelemetry(text, 700), safe);
}

TEST_F(DiagnosticsTest, OnlyTheFirstDistinctErrorsAreReportedAndNoiseIsSummarised) {
    ExpectError("fault");
    RuntimeErrorTelemetry::Install();
    Log::Warning("only a warning");
    Log::Error("[Analytics] own fault");
    // Thirty errors make ten distinct texts, fault 0 to fault 9, three times each. Eight are
    // reported, so the last one is fault 7, and the warning and the error tagged [Analytics] take
    // up none of the eight places.
    for (int i = 0; i < 30; ++i) Log::Error("fault {} of user_id=ann", i / 3);
    ASSERT_EQ(events.Count("runtime_error"), 8);
    EXPECT_TRUE(Has(events.Last("runtime_error"),
                    {{"log_type", "Error"}, {"message", "fault 7 of user_id=" + Print("identity", "ann")}}));

    for (int i = 0; i < 2; ++i) Log::Error("fault: EndRenderPass: Not inside a Renderpass");
    // The summary still goes out after the eight places are used up, as the ninth event, and
    // carries both noise lines as a count of 2.
    StepSeconds(16);
    Application::SetPaused(true);
    EXPECT_EQ(events.Count("runtime_error"), 9);
    EXPECT_TRUE(Has(events.Last("runtime_error"), {{"end_renderpass_outside_count", 2}, {"known_noise_total", 2}}));
}

TEST_F(DiagnosticsTest, AnUndeliveredLowMemoryWarningWaitsForItsOwner) {
    RunSession([&] { Application::LowMemory().Raise(); });
    // Another account's run must not send the warning, nor lose it: the owner's run below still
    // finds it.
    RunSession([&] { EXPECT_EQ(events.Count("low_memory_warning"), 0); }, Ending::Kill, "someone-else");
    RunSession([&] {
        DeliverAll();
        EXPECT_TRUE(Has(events.Last("low_memory_warning"), {{"recovered", true}, {"age_seconds", 10}}));
        EXPECT_EQ(StoredKeys("low_memory"), Texts{});
        Application::LowMemory().Raise();
        // A warning this old is dropped, not sent late: the next run reports nothing and also
        // finds the stored record gone.
        Clock::Advance(TimeSpan::FromDays(31));
    });
    RunSession([&] {
        EXPECT_EQ(events.Count("low_memory_warning"), 0);
        EXPECT_EQ(StoredKeys("low_memory"), Texts{});
    });
}

TEST_F(DiagnosticsTest, EachChangeOfScreenIsOneView) {
    Scenes::Register("A", [] {});
    Scenes::Register("B", [] {});
    StartAnalytics();
    // Loading A twice in a row is one view, so the four loads of this test make three. The index
    // counts views from 1, and the first has no previous screen and zero seconds on it.
    for (const char* scene : {"A", "A", "B"}) game.Load(scene);
    StepSeconds(3);
    game.Load("A");

    const std::vector<Json> views = events.Named("screen_view");
    ASSERT_EQ(views.size(), 3u);
    EXPECT_TRUE(Has(views[0], {{"previous_screen", ""}, {"seconds_on_previous", 0}, {"screen_index", 1}}));
    EXPECT_TRUE(Has(views[2], {{"screen_name", "A"}, {"previous_screen", "B"}, {"screen_index", 3}}));
    EXPECT_NEAR(views[2]["seconds_on_previous"].AsDouble(), 3, 0.2);
}

TEST_F(DiagnosticsTest, ATestLabIsRecognisedOnlyOnline) {
    Device::Facts().systemSettings.emplace()["firebase.test.lab"] = "true";
    SignInOffline();
    // This offline call sends nothing and does not use up the report, since the same call after
    // the online sign-in still delivers one event.
    RuntimeEnvironmentTelemetry::TrackAfterAuthenticatedLogin(true);
    SignInOnline();
    RuntimeEnvironmentTelemetry::TrackAfterAuthenticatedLogin(true);

    const std::vector<Json> sent = DeliverAll();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_TRUE(Has(sent[0], {{"runtime_environment", "firebase_test_lab"}, {"server_confirmed_new_account", true}}));
}

TEST_F(DiagnosticsTest, TheClientVersionIsReportedOnceFromAPhoneWhenSwitchedOn) {
    SignInOnline();
    const auto config = std::make_shared<TitleConfig>();
    GameServices::Instance()->AdoptAccount(backend, profile, config);
    // Returns the running total of requests, so the repeated 1 at the end means that the last call
    // sent nothing more. The two refused calls before it must not spend the single report. The
    // setting is matched without regard to case or surrounding spaces, so " On " passes, while
    // "yes" does not.
    const auto requestsAfter = [&](RuntimePlatform platform, const char* value) {
        Device::Facts().platform = platform;
        config->balanceValues["autoVersionClientReportEnabled"] = value;
        ClientVersionReporter::ReportOnce();
        return client->requests.size();
    };
    EXPECT_EQ(requestsAfter(RuntimePlatform::LinuxPlayer, "on"), 0u);
    EXPECT_EQ(requestsAfter(RuntimePlatform::Android, "yes"), 0u);
    EXPECT_EQ(requestsAfter(RuntimePlatform::Android, " On "), 1u);
    EXPECT_EQ(requestsAfter(RuntimePlatform::Android, "on"), 1u);
    // Fail also hands back the request it fails, which is how the payload is read here.
    EXPECT_EQ(Fail()["FunctionParameter"]["platform"], "android");
}

}  // namespace
}  // namespace qv::test
