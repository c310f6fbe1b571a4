#include "platform/service_client.h"

#include "engine/async/scheduler.h"

namespace qv {
namespace {

class NoService final : public ServiceClient {
    std::string SignedInPlayerId() const override { return ""; }
    void AdoptSession(std::string, std::string) override {}
    void ForgetAllCredentials() override {}
    void Send(ServiceOperation, Json, OnResult, OnError onError) override {
        Scheduler::Post([onError] {
            onError({.error = ServiceErrorCode::ConnectionError, .errorMessage = "No service is configured"});
        });
    }
};

std::shared_ptr<ServiceClient>& Installed() {
    static std::shared_ptr<ServiceClient> client = std::make_shared<NoService>();
    return client;
}

}  // namespace

ServiceClient::Settings& ServiceClient::ClientSettings() {
    static Settings settings;
    return settings;
}

ServiceClient& ServiceClient::Get() { return *Installed(); }
void ServiceClient::Install(std::shared_ptr<ServiceClient> client) { Installed() = std::move(client); }

Event<>& ServiceClient::ResponseProcessed() {
    static Event<> event;
    return event;
}

Event<ServiceError>& ServiceClient::ErrorReceived() {
    static Event<ServiceError> event;
    return event;
}

void ServiceClient::Call(ServiceOperation operation, Json request, OnResult onResult, OnError onError) {
    Send(
        operation, std::move(request),
        [onResult = std::move(onResult)](const Json& result) {
            ResponseProcessed().Raise();
            onResult(result);
        },
        [onError = std::move(onError)](const ServiceError& error) {
            ErrorReceived().Raise(error);
            onError(error);
        });
}

}  // namespace qv
