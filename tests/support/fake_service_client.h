// A backend service client that only records its calls; the test answers them.
//
//     auto service = test::FakeServiceClient::InstallFor("");
//     const Task<AuthResult> login = backend->LoginAsGuest();
//     service->Answer(ServiceOperation::LoginWithCustomID, Json::Object({{"PlayFabId", "P1"}}));
#pragma once

#include <gtest/gtest.h>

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

    // How many requests of the operation wait for an answer.
    int Waiting(ServiceOperation operation) const {
        return static_cast<int>(std::ranges::count(requests, operation, &Request::operation));
    }
    // The oldest unanswered request of the operation, taken out of the queue; an empty request (and a failed test)
    // when there is none.
    Request Take(ServiceOperation operation) {
        const auto found = std::ranges::find(requests, operation, &Request::operation);
        if (found == requests.end()) {
            ADD_FAILURE() << "no " << ToString(operation) << " request is waiting";
            return {operation, Json(), [](const Json&) {}, [](const ServiceError&) {}};
        }
        Request request = std::move(*found);
        requests.erase(found);
        return request;
    }
    // Answers the oldest request of the operation, and gives its body.
    Json Answer(ServiceOperation operation, const Json& result) {
        Request request = Take(operation);
        request.succeed(result);
        return request.body;
    }
    Json Refuse(ServiceOperation operation, const ServiceError& error) {
        Request request = Take(operation);
        request.fail(error);
        return request.body;
    }
    // A cloud-script function's answer.
    Json AnswerFunction(const Json& functionResult) {
        return Answer(ServiceOperation::ExecuteCloudScript, Json::Object({{"FunctionResult", functionResult}}));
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
