// A plain client of the service's wire for tests: POST a JSON body, get the status and the JSON answer back.
#pragma once

#include <chrono>

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/json.h"

namespace qv::test {

struct ServiceReply {
    int status = 0;  // 0 when the service could not be reached
    Json body;
    std::string text;
    std::string requestId;   // the service's id of the call, as its log shows it
    std::string retryAfter;  // its Retry-After, or empty

    bool Ok() const { return status == 200; }
    // The name of an error record ("InvalidParams", "rate_limited", ...), or empty.
    std::string Error() const { return body["error"].AsString(); }
};

class ServiceHttp {
public:
    // `from` is the local address that the calls leave from (another of loopback's, such as 127.0.0.2).
    explicit ServiceHttp(uint16_t port, std::string from = "");
    ~ServiceHttp();

    // A read for the operator (GET /healthz, GET /metrics); the text of the answer is in `text`.
    ServiceReply Get(std::string_view path);
    // With `ticket`, the call carries it as its session.
    ServiceReply Post(std::string_view path, const Json& body, const std::string& ticket = "");
    ServiceReply PostText(std::string_view path, std::string body, const std::string& ticket = "");
    // With header fields of the test's choosing, such as {{"X-Forwarded-For", "10.0.0.1"}}.
    ServiceReply PostWith(std::string_view path, const Json& body, const std::string& ticket,
                          const std::vector<std::pair<std::string, std::string>>& fields);
    // Waits until /metrics shows at least `calls` calls in flight beside its own read, for at most `limit`; false when
    // they were not.
    bool AwaitCallsInFlight(int calls, std::chrono::milliseconds limit = std::chrono::seconds(10));
    // A cloud-script function of the signed-in player.
    ServiceReply Call(const std::string& function, const Json& parameter, const std::string& ticket);

    struct SignedIn {
        std::string playerId;
        std::string ticket;
        bool newlyCreated = false;
    };
    // Signs in with the custom id, creating the account; fails the test when the service refuses.
    SignedIn SignInGuest(const std::string& customId);

private:
    struct Connection;
    using Fields = std::vector<std::pair<std::string, std::string>>;
    ServiceReply Send(bool post, std::string_view path, std::string body, const std::string& ticket,
                      const Fields& fields);
    uint16_t _port;
    std::string _from;
    std::unique_ptr<Connection> _connection;
};

}  // namespace qv::test
