// The server client over a fake service, on virtual time.
#pragma once

#include <gtest/gtest.h>

#include "backend/server/play_fab_backend.h"
#include "platform/prefs.h"
#include "support/fake_service_client.h"
#include "support/test_log.h"
#include "support/test_time.h"

namespace qv::test {

class ServerClientTest : public testing::Test {
protected:
    static Json LoginAnswer(const std::string& playerId, bool created = false) {
        return Json::Object(
            {{"PlayFabId", playerId}, {"SessionTicket", "ticket-" + playerId}, {"NewlyCreated", created}});
    }

    // Signs the guest in as this player, whose account is new on the service or has booted before.
    AuthResult SignInAs(const std::string& playerId, bool created = false) {
        const Task<AuthResult> login = backend->LoginAsGuest();
        service->Answer(ServiceOperation::LoginWithCustomID, LoginAnswer(playerId, created));
        if (!created) Prefs::DeleteKey(PlayFabBackend::FRESH_BOOTSTRAP_CUSTOM_ID_KEY);
        return Await(login);
    }

    std::shared_ptr<FakeServiceClient> service = FakeServiceClient::InstallFor("");
    std::shared_ptr<PlayFabBackend> backend = std::make_shared<PlayFabBackend>();
};

}  // namespace qv::test
