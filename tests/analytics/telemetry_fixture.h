// An online account whose events the test delivers or fails by hand, and an attribution service that only records.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/profile/player_profile.h"
#include "platform/attribution.h"
#include "support/fake_service_client.h"
#include "support/game_test.h"
#include "support/scripted_backend.h"
#include "support/tracked_events.h"

namespace qv::test {

using Texts = std::vector<std::string>;

class RecordingAttribution final : public AttributionProvider {
public:
    Texts calls;
    Texts events;
    std::vector<OnInfo> infoRequests;
    int starts = 0;
    std::string failingCall;

    void SetCacheEventSetting(bool hold) override { Record(hold ? "cache" : "no cache"); }
    void OptIn() override { Record("OptIn"); }
    void OptOut() override { Record("OptOut"); }
    void SetGoogleDMAParameters(bool ads, bool data) override { Record(fmt::format("DMA {} {}", ads, data)); }
    void OptOutGoogleDMA() override { Record("OptOutGoogleDMA"); }
    void SetAppStoreType(AppStoreType store) override { Record(fmt::format("store {}", static_cast<int>(store))); }
    void Connect() override { Record("Connect"); }
    void SendEvent(const std::string& name) override;
    void SendEvent(const std::string& name, const std::string& value) override { SendEvent(name + "=" + value); }
    void GetAttributionInfo(OnInfo onInfo) override { infoRequests.push_back(std::move(onInfo)); }
    std::string GetAnalyticsInstallationId() override { return "install-1"; }
    void ResetUserProfile() override { Record("ResetUserProfile"); }

private:
    void Record(const std::string& call);
};

class TelemetryTest : public GameTest {
protected:
    void SignInOnline(const std::string& playerId = "player-1");
    void SignInOffline(const std::string& playerId = "player-1");
    // One run of the game on the test's data folder, up to the start of an online session.
    void RunSession(const std::function<void()>& play, Ending ending = Ending::Kill,
                    const std::string& playerId = "player-1");
    void Assign(const std::string& experimentId, const std::string& featureKey, const std::string& variant);
    // Makes this a platform with an attribution service.
    void InstallAttribution();
    // Puts the player into the campaign grouping experiment, with its title switch on.
    void EnableCampaignGrouping();

    // Each answers the write in flight, and gives its request.
    Json Deliver();
    Json Fail(const std::string& message = "refused");
    // The bodies of the events of that name, among all that were waiting.
    std::vector<Json> DeliverAll(std::string_view eventName = {});
    // The stored keys that contain the text.
    static Texts StoredKeys(std::string_view part);

    std::shared_ptr<ScriptedBackend> backend;
    std::shared_ptr<PlayerProfile> profile;
    std::shared_ptr<FakeServiceClient> client = FakeServiceClient::InstallFor("");
    std::shared_ptr<RecordingAttribution> attribution = std::make_shared<RecordingAttribution>();
    TrackedEvents events;
};

// EXPECT_TRUE(Has(body, {{"stage_id", "1-3"}})); an absent value asks for the field to be missing.
testing::AssertionResult Has(const Json& body, const EventBody& expected);

}  // namespace qv::test
