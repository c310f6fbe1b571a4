/*
 * Sends calls through the installed client and, when one is refused for an expired session, signs
 * in again and sends it once more. Call decides whether the operation may be repeated, Dispatch
 * sends it and sorts the refusals, RenewThen queues it behind a single sign-in, and Finish hands
 * the outcome to the whole queue. The client, the renewal state and the events are function
 * statics, shared by all callers.
 */
#include "platform/service_client.h"

#include <vector>

#include "base/log.h"
#include "engine/async/scheduler.h"

namespace qv {
namespace {

class NoService final : public ServiceClient {
    std::string SignedInPlayerId() const override { return ""; }
    void AdoptSession(std::string, std::string) override {}
    void ForgetAllCredentials() override {}
    void Send(ServiceOperation, Json, OnResult, OnError onError) override {
        // The failure goes through the scheduler and is not called straight from Send.
        Scheduler::Post([onError] {
            onError({.error = ServiceErrorCode::ConnectionError, .errorMessage = "No service is configured"});
        });
    }
};

std::shared_ptr<ServiceClient>& Installed() {
    static std::shared_ptr<ServiceClient> client = std::make_shared<NoService>();
    return client;
}

// One sign-in at a time: calls that meet the expired session while it runs wait for its outcome.
struct Renewal {
    ServiceClient::SessionRenewal renew;
    bool running = false;
    std::vector<std::function<void(bool)>> waiting;
};

Renewal& SessionRenewal() {
    static Renewal renewal;
    return renewal;
}

// The list is emptied and the flag cleared before the callbacks run, because a callback may make a
// call that meets an expired session: that one must start a renewal of its own, not grow the list
// being walked.
void Finish(bool renewed) {
    std::vector<std::function<void(bool)>> waiting;
    waiting.swap(SessionRenewal().waiting);
    SessionRenewal().running = false;
    for (const auto& done : waiting) done(renewed);
}

void RenewThen(std::function<void(bool)> done) {
    Renewal& renewal = SessionRenewal();
    // Queued before the renewal starts, so that an outcome given at once still reaches this call.
    // If three calls are refused during one sign-in, `renew` runs once and all three wait for it.
    renewal.waiting.push_back(std::move(done));
    if (renewal.running) return;
    renewal.running = true;
    Log::Warning("[PlayFab] The session has expired; signing in again");
    // An exception counts as a failed sign-in; otherwise `running` would stay set and later calls
    // would only queue.
    try {
        renewal.renew([](bool renewed) { Finish(renewed); });
    } catch (const std::exception& fault) {
        Log::Warning("[PlayFab] Could not sign in again: {}", fault.what());
        Finish(false);
    }
}

// A sign-in makes its own session, so only the calls that carry one are sent again; a sign-out ends the session that
// it carries, and must not sign in again for it.
bool CarriesSession(ServiceOperation operation) {
    switch (operation) {
        case ServiceOperation::LoginWithCustomID:
        case ServiceOperation::LoginWithEmailAddress:
        case ServiceOperation::SendAccountRecoveryEmail:
        case ServiceOperation::ResetPassword:
        case ServiceOperation::SignOut: return false;
        // An operation added to the enum is sent again after a renewal unless it is listed above.
        default: return true;
    }
}

}  // namespace

void ServiceClient::SetSessionRenewal(SessionRenewal renewal) { qv::SessionRenewal().renew = std::move(renewal); }

bool ServiceClient::IsExpiredSession(const ServiceError& error) {
    // Status and code must both match: a 401 with NotAuthenticated is an ordinary failure.
    if (error.httpCode != 401) return false;
    switch (error.error) {
        case ServiceErrorCode::InvalidSessionTicket:
        case ServiceErrorCode::ExpiredAuthToken:
        case ServiceErrorCode::AuthTokenExpired:
        case ServiceErrorCode::EntityTokenExpired: return true;
        default: return false;
    }
}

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
    Dispatch(operation, std::move(request), std::move(onResult), std::move(onError), CarriesSession(operation));
}

// The request is kept as it was sent, request id and all, so that a mutation sent again stays the same mutation.
void ServiceClient::Dispatch(ServiceOperation operation, Json request, OnResult onResult, OnError onError,
                             bool mayRenew) {
    // Copied before the request is moved into Send; a call that may not renew keeps an empty
    // record.
    Json kept = mayRenew ? request : Json();
    Send(
        operation, std::move(request),
        [onResult](const Json& result) {
            ResponseProcessed().Raise();
            onResult(result);
        },
        [operation, kept = std::move(kept), onResult, onError, mayRenew](const ServiceError& error) {
            if (!mayRenew || !IsExpiredSession(error) || !qv::SessionRenewal().renew) {
                ErrorReceived().Raise(error);
                return onError(error);
            }
            RenewThen([operation, kept, onResult, onError, error](bool renewed) {
                // Sent with `mayRenew` false, so a second refusal ends the call instead of
                // looping, and through whichever client is installed by then. When the renewal
                // fails, the caller gets the first refusal.
                if (renewed) return Get().Dispatch(operation, kept, onResult, onError, false);
                ErrorReceived().Raise(error);
                onError(error);
            });
        });
}

}  // namespace qv
