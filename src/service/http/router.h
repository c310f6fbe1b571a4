// From a request on the wire to an operation and back: the route, the limits, the session and the error record.
#pragma once

#include <string>
#include <string_view>

#include "service/http/rate_limiter.h"
#include "service/operation.h"

namespace qv::service {

struct HttpCall {
    std::string_view method;
    std::string_view path;
    std::string_view authorization;
    std::string_view address;  // the caller's, for the limits
    std::string_view body;
};

struct HttpAnswer {
    int status = 200;
    std::string body;
};

struct RateLimits {
    RateLimit perAddress{2000, 4000};
    RateLimit signInsPerAddress{20, 60};  // sign-ins and recovery mail, which cost a password hash or a mail
    RateLimit perAccount{50, 100};
};

class Router {
public:
    Router(ServiceParts& service, RateLimits limits) : _service(service), _limits(limits) {}

    // Never throws: every failure is an error record with its status.
    HttpAnswer Handle(const HttpCall& call);

private:
    HttpAnswer Dispatch(const HttpCall& call);

    ServiceParts& _service;
    RateLimits _limits;
    RateLimiter _limiter;
};

}  // namespace qv::service
