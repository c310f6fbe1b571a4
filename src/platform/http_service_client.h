// The backend service's client over HTTP: each operation is a POST of its request record to its own path, sent from
// a worker thread of this layer; the answer is handed to the game's thread, which runs the caller's callback at the
// next frame. The session ticket of the adopted login travels in the Authorization header. Certificates are checked;
// plain HTTP is allowed only to a loopback address.
#pragma once

#include <memory>
#include <string>

#include "platform/service_client.h"

namespace qv {

// So that no call hangs for ever; the callers race limits of their own too.
struct HttpServiceLimits {
    int connectTimeoutMs = 5'000;
    int totalTimeoutMs = 30'000;
    int maxResponseBytes = 8 << 20;
};

class HttpServiceClient final : public ServiceClient {
public:
    using Limits = HttpServiceLimits;

    // Why the address may not be used, as one line; empty when it may.
    static std::string CheckAddress(const std::string& url);
    // The path of an operation; a function's path names the function. Empty for a function name that is not a plain
    // identifier.
    static std::string PathOf(ServiceOperation operation, const Json& request);
    // What a failed answer means: the service's error record, or the status alone when the body holds none.
    static ServiceError ErrorOf(ServiceOperation operation, int httpCode, const std::string& body);

    // Exchanges that were sent and are not answered yet, across every client. A driver on virtual time waits for them
    // before each frame, so that the service answers within the frame as a near one would. False when some were still
    // unanswered after that many milliseconds of real time.
    static int ExchangesInFlight();
    static bool WaitForExchanges(int realMilliseconds);

    // The address must pass CheckAddress.
    explicit HttpServiceClient(std::string baseUrl, Limits limits = {});
    ~HttpServiceClient() override;

    std::string SignedInPlayerId() const override;
    void AdoptSession(std::string playerId, std::string sessionTicket) override;
    void ForgetAllCredentials() override;

private:
    struct Exchange;
    class Worker;

    void Send(ServiceOperation operation, Json request, OnResult onResult, OnError onError) override;
    static void Deliver(const Exchange& exchange, const OnResult& onResult, const OnError& onError);

    std::string _baseUrl;
    Limits _limits;
    std::string _playerId;
    std::string _sessionTicket;
    std::unique_ptr<Worker> _worker;
};

}  // namespace qv
