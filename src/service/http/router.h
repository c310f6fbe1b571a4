// From a request on the wire to an operation and back: the route, the limits, the session and the error record.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "service/http/bounded_run.h"
#include "service/http/rate_limiter.h"
#include "service/log_throttle.h"
#include "service/operation.h"
#include "service/store/store.h"

namespace qv::service {

struct HttpCall {
    std::string_view method;
    std::string_view path;
    std::string_view authorization;
    std::string_view address;  // the caller's (behind a trusted proxy, the client's), for the limits
    std::string_view body;
};

struct HttpAnswer {
    int status = 200;
    std::string body;
    std::string contentType = "application/json";
    // The methods that the path takes, sent with a 405.
    std::string_view allow;
    // Sent as Retry-After with a 429 or a 503: when the caller may try again, in seconds.
    int retryAfterSeconds = 0;
    // For the access log and the metrics: the route's label (a known path or "unknown"), the error's name when it
    // failed, and the player who called or signed in.
    std::string route = "unknown";
    std::string_view error;
    std::string playerId;
};

struct RateLimits {
    RateLimit perAddress{2000, 4000};
    // sign-ins, recovery mail, the protection of an account and a device's id bound to it, which cost a password hash
    // or a mail or keep an id for good
    RateLimit signInsPerAddress{20, 60};
    RateLimit perAccount{50, 100};
    // analytics events stored: from one address, and by the whole service (see EventLimits)
    RateLimit eventsPerAddress{5, 300};
    // answers that functions keep for replay, as they arrive from one address: guest accounts cost nothing; with some
    // 5 KB an answer for 14 days, less than the accounts that an address may make keep for good
    RateLimit keptAnswersPerAddress{20, 1000};
    RateLimit events{500, 1000};
};

class ServiceMetrics;
class StoreWatch;

// Where a call runs. The workers may all be waiting on a store that hangs, so the operator's calls and the time run on
// threads of their own beside them, each apart from the others: the health check waits for a check of the store begun
// for it, and the time for its ticket's read (250 ms at most), while the metrics read no store and answer at once
// however many health checks and times wait.
enum class Lane { Workers, Health, Time, Metrics };

class Router {
public:
    Router(ServiceParts& service, RateLimits limits, ServiceMetrics& metrics, StoreWatch& watch)
        : _service(service), _limits(limits), _metrics(metrics), _watch(watch) {}

    // Never throws: every failure is an error record with its status.
    HttpAnswer Handle(const HttpCall& call);
    // Hands `answer` to `send` once what it was made of is durable, as `awaited` noted it while the call was handled,
    // or a refusal in its place when that failed; at once when it waits for nothing.
    void SendWhenDurable(const DurabilityAwaited& awaited, HttpAnswer answer, std::function<void(HttpAnswer)> send);
    static Lane LaneOf(std::string_view path);

private:
    HttpAnswer Dispatch(const HttpCall& call, HttpAnswer& answer);
    // GET /healthz and GET /metrics, for the operator.
    HttpAnswer Operate(std::string_view path);
    // Throws "rate_limited" when the address or the service has stored its share of analytics events.
    void LimitEvents(const std::string& address);
    // The player of the time's ticket, read within a bound: the time answers at once, and 503 when the store does not.
    std::string TimeCaller(std::string_view authorization, DateTime now);

    ServiceParts& _service;
    RateLimits _limits;
    ServiceMetrics& _metrics;
    StoreWatch& _watch;
    RateLimiter _limiter;
    LogThrottle _storeFaults;
    LogThrottle _faults;
    BoundedRun _ticketReads{4};  // the time's; last, so that it ends before what its reads use
};

}  // namespace qv::service
