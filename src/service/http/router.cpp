#include "service/http/router.h"

#include "base/log.h"
#include "service/accounts/account_operations.h"
#include "service/accounts/owner_proof.h"
#include "service/data/data_operations.h"
#include "service/functions/function.h"
#include "service/functions/run_function.h"
#include "service/http/json_body.h"
#include "service/http/service_metrics.h"
#include "service/http/session_keeper.h"
#include "service/http/trusted_proxies.h"
#include "service/service_clock.h"
#include "service/service_error.h"
#include "service/social/leaderboards.h"
#include "service/store/store.h"
#include "service/store/store_watch.h"

namespace qv::service {

namespace {

constexpr std::string_view kFunctionsPath = "/v1/functions/";
constexpr std::string_view kHealthPath = "/healthz";
constexpr std::string_view kMetricsPath = "/metrics";
constexpr std::string_view kEventsPath = "/v1/events";
constexpr std::string_view kTimePath = "/v1/time";
// How long the health check waits for a check of the store begun for it: a store that has not answered by then
// hangs, and the operator hears so well within two seconds.
constexpr auto kHealthWait = std::chrono::milliseconds(1500);
// How long the time waits for its ticket to be read: the game's probe hears "ServiceUnavailable" well within half a
// second while the store hangs, before the store's watch has seen it.
constexpr auto kTimeTicketWait = std::chrono::milliseconds(250);
constexpr const char* kAllEventsKey = "events";
constexpr size_t kMaxFunctionNameLength = 64;

// A sign-in needs no ticket; the others do. A sign-in, and a signed-in call that hashes a password and mails or binds a
// device's id to the account for good, count against the address's sign-ins too, so that no address asks for more
// hashes or keeps more ids than the sign-ins allow (guest accounts cost nothing).
enum class Access { SignIn, SignedIn, SignedInCountedAsSignIn };

struct Route {
    std::string_view path;
    Access access;
    Json (*run)(OperationCall&);
};

constexpr Route kRoutes[] = {
    {"/v1/login/custom-id", Access::SignIn, LoginWithCustomID},
    {"/v1/login/email", Access::SignIn, LoginWithEmailAddress},
    {"/v1/account/link-custom-id", Access::SignedInCountedAsSignIn, LinkCustomID},
    {"/v1/account/add-username-password", Access::SignedInCountedAsSignIn, AddUsernamePassword},
    {"/v1/account/confirm-email", Access::SignedIn, ConfirmEmailAddress},
    {"/v1/account/recovery-email", Access::SignIn, SendAccountRecoveryEmail},
    {"/v1/account/reset-password", Access::SignIn, ResetPassword},
    {"/v1/account/sign-out", Access::SignedIn, SignOut},
    {"/v1/user-data/get", Access::SignedIn, GetUserData},
    {"/v1/user-data/update", Access::SignedIn, UpdateUserData},
    {"/v1/title-data", Access::SignedIn, GetTitleData},
    {"/v1/account/info", Access::SignedIn, GetAccountInfo},
    {"/v1/account/display-name", Access::SignedIn, UpdateUserTitleDisplayName},
    {kEventsPath, Access::SignedIn, WritePlayerEvent},
    {"/v1/leaderboard", Access::SignedIn, GetLeaderboard},
    {"/v1/leaderboard/around-player", Access::SignedIn, GetLeaderboardAroundPlayer},
    {kTimePath, Access::SignedIn, GetTime},
};

// A refusal for now (429, 503) tells when to try again: `retryAfterSeconds` when the refusal knows it, else a second,
// in which a limit by the second has room again and a store that failed may have come back.
HttpAnswer Refused(HttpAnswer answer, ErrorKind kind, std::string_view message, int retryAfterSeconds = 0) {
    answer.status = kind.status;
    if (kind.status == 429 || kind.status == 503) answer.retryAfterSeconds = std::max(1, retryAfterSeconds);
    answer.body = Json::Object({{"error", kind.name}, {"errorCode", kind.code}, {"errorMessage", message}}).Dump();
    answer.contentType = "application/json";
    answer.error = kind.name;
    return answer;
}

// The label of a path among the metrics: itself when it names an operation or a function, so that the labels stay a
// set that no caller can grow.
std::string RouteLabel(std::string_view path, const Route* route) {
    if (route) return std::string(route->path);
    if (!path.starts_with(kFunctionsPath)) return "unknown";
    return FunctionRegistry::Get().Find(path.substr(kFunctionsPath.size())) ? std::string(path)
                                                                            : "/v1/functions/unknown";
}

const Route* FindRoute(std::string_view path) {
    for (const Route& route : kRoutes) {
        if (route.path == path) return &route;
    }
    return nullptr;
}

// A call that may keep its answer for replay: a function with a request id.
bool MayKeepAnswer(std::string_view name, const Json& body) {
    const FunctionEntry* entry = FunctionRegistry::Get().Find(name);
    return entry && (!entry->requestIdKey.empty() || body["FunctionParameter"]["requestId"].IsString());
}

Json RunNamedFunction(OperationCall& call, std::string_view name, bool& answerKept) {
    if (name.empty() || name.size() > kMaxFunctionNameLength) {
        throw ServiceFailure(Errors::NotFound, "No such function");
    }
    const Json& named = call.body["FunctionName"];
    if (named.HasValue() && (!named.IsString() || named.AsString() != name)) {
        throw ServiceFailure(Errors::InvalidParams, "FunctionName differs from the path");
    }
    Json request = call.body;
    request.Set("FunctionName", std::string(name));
    const FunctionEntry* entry = FunctionRegistry::Get().Find(name);
    OwnerProof proof;
    if (entry && entry->asksOwnerProof) proof = ProveAccountOwner(call, call.body["FunctionParameter"]);
    Json answer = proof.refusal ? Json::Object({{"FunctionResult", std::move(*proof.refusal)}})
                                : RunFunction(call.service.store, call.playerId, request, call.now, &answerKept,
                                              proof.provedHash, std::string(call.address));
    answer.Set("FunctionName", std::string(name));
    answer.Set("APIRequestsIssued", 0);
    return answer;
}

}  // namespace

HttpAnswer Router::Handle(const HttpCall& call) {
    HttpAnswer answer;  // the route and the player, as far as the call got
    try {
        return Dispatch(call, answer);
    } catch (const ServiceFailure& failure) {
        return Refused(std::move(answer), failure.kind, failure.what(), failure.retryAfterSeconds);
    } catch (const StoreValueRefused&) {
        return Refused(std::move(answer), Errors::InvalidParams, "A text of the request holds a NUL character");
    } catch (const StoreError& fault) {
        _metrics.CountStoreFailure();
        if (const std::optional<int64_t> held = _storeFaults.Pass()) {
            Log::Error("[Service] {} failed in the store: {}{}", call.path, fault.what(), HeldBackNote(*held));
        }
        return Refused(std::move(answer), Errors::ServiceUnavailable,
                       "The service could not finish the request; try again");
    } catch (const std::exception& fault) {
        if (const std::optional<int64_t> held = _faults.Pass()) {
            Log::Error("[Service] {} failed: {}{}", call.path, fault.what(), HeldBackNote(*held));
        }
        return Refused(std::move(answer), {"ServiceUnavailable", 1123, 500}, "The service failed; try again");
    }
}

void Router::SendWhenDurable(const DurabilityAwaited& awaited, HttpAnswer answer,
                             std::function<void(HttpAnswer)> send) {
    if (!awaited.Awaits()) return send(std::move(answer));
    _service.store.WhenDurable(awaited.First(), awaited.Last(),
                               [this, answer = std::move(answer), send = std::move(send)](bool durable) mutable {
                                   if (durable) return send(std::move(answer));
                                   _metrics.CountStoreFailure();
                                   send(Refused(std::move(answer), Errors::ServiceUnavailable,
                                                "The service could not finish the request; try again"));
                               });
}

HttpAnswer Router::Dispatch(const HttpCall& call, HttpAnswer& answer) {
    const std::string address = LimitedAddress(call.address);
    if (!_limiter.Allow("a:" + address, _limits.perAddress)) {
        throw ServiceFailure(Errors::RateLimited, "Too many requests from this address");
    }
    if (call.path == kHealthPath || call.path == kMetricsPath) {
        answer.route = std::string(call.path);
        if (call.method != "GET" && call.method != "HEAD") {
            answer.allow = "GET, HEAD";
            throw ServiceFailure({"InvalidParams", 1000, 405}, "It is read with GET");
        }
        return Operate(call.path);
    }
    const bool isFunction = call.path.starts_with(kFunctionsPath);
    const Route* route = isFunction ? nullptr : FindRoute(call.path);
    answer.route = RouteLabel(call.path, route);
    if (!isFunction && !route) throw ServiceFailure(Errors::NotFound, "No such operation");
    if (call.method != "POST") {
        answer.allow = "POST";
        throw ServiceFailure({"InvalidParams", 1000, 405}, "Operations are POSTed");
    }

    const bool signIn = route && route->access == Access::SignIn;
    const bool countedAsSignIn = signIn || (route && route->access == Access::SignedInCountedAsSignIn);
    if (countedAsSignIn && !_limiter.Allow("s:" + address, _limits.signInsPerAddress)) {
        throw ServiceFailure(Errors::RateLimited, "Too many requests from this address");
    }
    const Json body = ParseBody(call.body);
    const DateTime now = ServiceClock::UtcNow();
    std::string playerId;
    // The time is the service's own; the ticket that it asks for is not checked against a store that is silent.
    if (route && route->path == kTimePath && !_watch.Latest().answers) {
        throw ServiceFailure(Errors::ServiceUnavailable, "The store does not answer; try again");
    }
    if (!signIn) {
        playerId = route && route->path == kTimePath ? TimeCaller(call.authorization, now)
                                                     : _service.sessions.PlayerOf(call.authorization, now);
        answer.playerId = playerId;
        if (!_limiter.Allow("p:" + playerId, _limits.perAccount)) {
            throw ServiceFailure(Errors::RateLimited, "Too many requests from this account");
        }
        if (route && route->path == kEventsPath) LimitEvents(address);
    }
    const std::string_view function = isFunction ? call.path.substr(kFunctionsPath.size()) : std::string_view();
    // Counted once a call kept one, and checked before the next: a change costs its address a share of the store.
    const std::string keptKey = "k:" + address;
    const RateLimit kept = _limits.keptAnswersPerAddress;
    if (isFunction && kept.rate > 0 && MayKeepAnswer(function, body) && !_limiter.HasToken(keptKey, kept)) {
        throw ServiceFailure(Errors::RateLimited, "Too many changes from this address; try again later");
    }
    OperationCall operation{_service, playerId, body, now, signIn ? std::string_view() : call.authorization, address};
    bool answerKept = false;
    Json result = isFunction ? RunNamedFunction(operation, function, answerKept) : route->run(operation);
    if (answerKept) _limiter.Allow(keptKey, kept);
    if (signIn && result["PlayFabId"].IsString()) answer.playerId = result["PlayFabId"].AsString();
    answer.body = result.Dump();
    return std::move(answer);
}

// Guest accounts cost nothing, so the events of an address and of the whole service are bounded beside those of an
// account: the address's first, so that one address never spends more of the service's share than its own.
void Router::LimitEvents(const std::string& address) {
    if (!_limiter.Allow("e:" + address, _limits.eventsPerAddress)) {
        throw ServiceFailure(Errors::RateLimited, "Too many events from this address");
    }
    if (!_limiter.Allow(kAllEventsKey, _limits.events)) {
        throw ServiceFailure(Errors::RateLimited, "The service takes no more events for now; try again later");
    }
}

Lane Router::LaneOf(std::string_view path) {
    if (path == kHealthPath) return Lane::Health;
    if (path == kMetricsPath) return Lane::Metrics;
    return path == kTimePath ? Lane::Time : Lane::Workers;
}

std::string Router::TimeCaller(std::string_view authorization, DateTime now) {
    const std::optional<std::string> player =
        _ticketReads.Within(kTimeTicketWait, [&sessions = _service.sessions, ticket = std::string(authorization), now] {
            return sessions.PlayerOf(ticket, now);
        });
    if (!player) throw ServiceFailure(Errors::ServiceUnavailable, "The store does not answer; try again");
    return *player;
}

// The metrics tell what the last check of the store found; the health check waits for a check of its own.
HttpAnswer Router::Operate(std::string_view path) {
    HttpAnswer answer;
    answer.route = std::string(path);
    if (path == kMetricsPath) {
        const StoreWatch::State store = _watch.Latest();
        answer.body = _metrics.Render(store.answers, store.writes);
        answer.contentType = "text/plain; version=0.0.4; charset=utf-8";
        return answer;
    }
    const StoreWatch::State store = _watch.Fresh(kHealthWait);
    if (!store.answers) return Refused(std::move(answer), Errors::ServiceUnavailable, "The store does not answer");
    if (!store.writes) return Refused(std::move(answer), Errors::ServiceUnavailable, "The store cannot write");
    answer.body = Json::Object({{"status", "ok"}}).Dump();
    return answer;
}

}  // namespace qv::service
