// A server client signed in as "P1" over a service that only records its calls, for the tests of the requests. The
// test answers each call in turn and moves virtual time.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <stdexcept>
#include <string>

#include "backend/server/play_fab_backend.h"
#include "core/profile/player_profile.h"
#include "core/profile/trusted_profile_snapshot.h"
#include "economy/optimistic_upgrade_coordinator.h"
#include "support/builders.h"
#include "support/fake_service_client.h"
#include "support/test_account.h"
#include "support/test_time.h"

namespace qv::test {

class RequestsTest : public testing::Test {
protected:
    RequestsTest() {
        profile->playerId = kPlayer;
        backend->AdoptAuthenticatedPlayer(kPlayer);
        SignIn(backend, profile);
    }

    static constexpr const char* kPlayer = "P1";

    // The calls of cloud-script functions sent so far and not yet answered; other operations (the analytics
    // events) wait beside them unanswered.
    size_t Pending() const { return static_cast<size_t>(service->Waiting(ServiceOperation::ExecuteCloudScript)); }
    const Json& Body() const {
        const auto found = std::ranges::find(service->requests, ServiceOperation::ExecuteCloudScript,
                                             &FakeServiceClient::Request::operation);
        if (found == service->requests.end()) throw std::logic_error("no call was sent");
        return found->body;
    }
    std::string FunctionName() const { return Body()["FunctionName"].AsString(); }
    const Json& Parameter() const { return Body()["FunctionParameter"]; }

    // Each answers the oldest call.
    void Answer(Json functionResult) { Respond(Json::Object({{"FunctionResult", std::move(functionResult)}})); }
    template <class Record>
    void AnswerRecord(const Record& record) {
        Answer(ToJson(record));
    }
    void AnswerScriptError(std::string name, std::string message) {
        Respond(Json::Object({{"Error", Json::Object({{"Error", std::move(name)}, {"Message", std::move(message)}})}}));
    }
    void Respond(Json response) {
        FakeServiceClient::Request request = Take();
        request.succeed(response);
    }
    // With a name, as the service's answer names the error; without, as when no answer came.
    void FailService(ServiceErrorCode code, std::string message, std::string name = {}) {
        FakeServiceClient::Request request = Take();
        request.fail({.error = code, .errorMessage = std::move(message), .errorName = std::move(name)});
    }
    // Drops the oldest call: its answer never comes.
    void Lose() { Take(); }

    // Steps until a call is waiting, or the task ends; false when neither happens within the limit.
    template <class T>
    bool StepUntilSentOrDone(const Task<T>& task, double limitSeconds = 60) {
        return StepUntil([&] { return Pending() > 0 || task.IsCompleted(); }, limitSeconds);
    }

    // A level of "Hero" bought through the upgrade queue and sent, its answer not yet given: its request id.
    std::string QueueHeroLevel() {
        profile->ownedHeroes.push_back({.heroId = "Hero", .level = 1, .instanceId = "hero-1"});
        profile->gold = 1000;
        profile->playerLevel = 30;
        OptimisticUpgradeCoordinator::BeginProfile(profile);
        EXPECT_TRUE(OptimisticUpgradeCoordinator::QueueHeroProgression(*profile, "Hero", "", "level_up").success);
        EXPECT_TRUE(StepUntil([&] { return Pending() == 1; }));
        return Parameter()["requestId"].AsString();
    }
    // The service's confirmation of that level, with its canonical profile.
    void ConfirmHeroLevel(const std::string& requestId) {
        auto canonical = std::make_shared<TrustedProfileSnapshot>();
        canonical->success = true;
        canonical->gold = 900;
        canonical->ownedHeroes = {{.heroId = "Hero", .level = 2, .instanceId = "hero-1"}};
        AnswerRecord(HeroProgressionResult{.success = true,
                                           .requestId = requestId,
                                           .action = "level_up",
                                           .heroId = "Hero",
                                           .previousLevel = 1,
                                           .newLevel = 2,
                                           .levelsGained = 1,
                                           .goldSpent = 100,
                                           .trustedProfile = canonical});
    }

    void SwitchAccount() {
        backend->BeginAccountTransition();
        backend->AdoptAuthenticatedPlayer("P2");
    }

    std::shared_ptr<FakeServiceClient> service = FakeServiceClient::InstallFor(kPlayer);
    std::shared_ptr<PlayFabBackend> backend = std::make_shared<PlayFabBackend>();
    std::shared_ptr<PlayerProfile> profile = MakeProfile();

private:
    FakeServiceClient::Request Take() {
        if (Pending() == 0) throw std::logic_error("no call is waiting for an answer");
        return service->Take(ServiceOperation::ExecuteCloudScript);
    }
};

}  // namespace qv::test
