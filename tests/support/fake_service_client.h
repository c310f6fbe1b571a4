// A backend service client that only records its calls; the test answers them.
#pragma once

#include <deque>

#include "platform/service_client.h"

namespace qv::test {

class FakeServiceClient final : public ServiceClient {
public:
    struct Request {
        ServiceOperation operation;
        Json body;
        OnResult succeed;
        OnError fail;
    };

    static std::shared_ptr<FakeServiceClient> InstallFor(std::string playerId) {
        auto client = std::make_shared<FakeServiceClient>();
        client->playerId = std::move(playerId);
        Install(client);
        return client;
    }

    std::string SignedInPlayerId() const override { return playerId; }
    void AdoptSession(std::string id, std::string ticket) override {
        playerId = std::move(id);
        sessionTicket = std::move(ticket);
    }
    void ForgetAllCredentials() override {
        playerId.clear();
        sessionTicket.clear();
    }

    std::string playerId;
    std::string sessionTicket;
    std::deque<Request> requests;

private:
    void Send(ServiceOperation operation, Json body, OnResult succeed, OnError fail) override {
        requests.push_back({operation, std::move(body), std::move(succeed), std::move(fail)});
    }
};

}  // namespace qv::test
