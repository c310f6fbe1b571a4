// A plain client of the service's wire for tests: POST a JSON body, get the status and the JSON answer back.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "base/json.h"

namespace qv::test {

struct ServiceReply {
    int status = 0;  // 0 when the service could not be reached
    Json body;
    std::string text;

    bool Ok() const { return status == 200; }
    // The name of an error record ("InvalidParams", "rate_limited", ...), or empty.
    std::string Error() const { return body["error"].AsString(); }
};

class ServiceHttp {
public:
    explicit ServiceHttp(uint16_t port);
    ~ServiceHttp();

    // With `ticket`, the call carries it as its session.
    ServiceReply Post(std::string_view path, const Json& body, const std::string& ticket = "");
    ServiceReply PostText(std::string_view path, std::string body, const std::string& ticket = "");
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
    uint16_t _port;
    std::unique_ptr<Connection> _connection;
};

}  // namespace qv::test
