#include "service/http/router.h"

#include "base/log.h"
#include "service/accounts/account_operations.h"
#include "service/data/data_operations.h"
#include "service/functions/run_function.h"
#include "service/http/json_body.h"
#include "service/http/session_keeper.h"
#include "service/service_clock.h"
#include "service/service_error.h"
#include "service/social/leaderboards.h"
#include "service/store/store.h"

namespace qv::service {

namespace {

constexpr std::string_view kFunctionsPath = "/v1/functions/";
constexpr size_t kMaxFunctionNameLength = 64;

enum class Access { SignIn, SignedIn };

struct Route {
    std::string_view path;
    Access access;
    Json (*run)(OperationCall&);
};

constexpr Route kRoutes[] = {
    {"/v1/login/custom-id", Access::SignIn, LoginWithCustomID},
    {"/v1/login/email", Access::SignIn, LoginWithEmailAddress},
    {"/v1/account/link-custom-id", Access::SignedIn, LinkCustomID},
    {"/v1/account/add-username-password", Access::SignedIn, AddUsernamePassword},
    {"/v1/account/recovery-email", Access::SignIn, SendAccountRecoveryEmail},
    {"/v1/user-data/get", Access::SignedIn, GetUserData},
    {"/v1/user-data/update", Access::SignedIn, UpdateUserData},
    {"/v1/title-data", Access::SignedIn, GetTitleData},
    {"/v1/account/info", Access::SignedIn, GetAccountInfo},
    {"/v1/account/display-name", Access::SignedIn, UpdateUserTitleDisplayName},
    {"/v1/events", Access::SignedIn, WritePlayerEvent},
    {"/v1/leaderboard", Access::SignedIn, GetLeaderboard},
    {"/v1/leaderboard/around-player", Access::SignedIn, GetLeaderboardAroundPlayer},
    {"/v1/time", Access::SignedIn, GetTime},
};

HttpAnswer Refusal(ErrorKind kind, std::string_view message) {
    return {kind.status,
            Json::Object({{"error", kind.name}, {"errorCode", kind.code}, {"errorMessage", message}}).Dump()};
}

const Route* FindRoute(std::string_view path) {
    for (const Route& route : kRoutes) {
        if (route.path == path) return &route;
    }
    return nullptr;
}

Json RunNamedFunction(OperationCall& call, std::string_view name) {
    if (name.empty() || name.size() > kMaxFunctionNameLength) {
        throw ServiceFailure(Errors::NotFound, "No such function");
    }
    const Json& named = call.body["FunctionName"];
    if (named.HasValue() && (!named.IsString() || named.AsString() != name)) {
        throw ServiceFailure(Errors::InvalidParams, "FunctionName differs from the path");
    }
    Json request = call.body;
    request.Set("FunctionName", std::string(name));
    Json answer = RunFunction(call.service.store, call.playerId, request, call.now);
    answer.Set("FunctionName", std::string(name));
    answer.Set("APIRequestsIssued", 0);
    return answer;
}

}  // namespace

HttpAnswer Router::Handle(const HttpCall& call) {
    try {
        return Dispatch(call);
    } catch (const ServiceFailure& failure) {
        return Refusal(failure.kind, failure.what());
    } catch (const StoreError& fault) {
        Log::Error("[Service] {} failed in the store: {}", call.path, fault.what());
        return Refusal(Errors::ServiceUnavailable, "The service could not finish the request; try again");
    } catch (const std::exception& fault) {
        Log::Error("[Service] {} failed: {}", call.path, fault.what());
        return Refusal({"ServiceUnavailable", 1123, 500}, "The service failed; try again");
    }
}

HttpAnswer Router::Dispatch(const HttpCall& call) {
    const bool isFunction = call.path.starts_with(kFunctionsPath);
    const Route* route = isFunction ? nullptr : FindRoute(call.path);
    if (!isFunction && !route) throw ServiceFailure(Errors::NotFound, "No such operation");
    if (call.method != "POST") throw ServiceFailure({"InvalidParams", 1000, 405}, "Operations are POSTed");

    const std::string address(call.address);
    const bool signIn = route && route->access == Access::SignIn;
    if (!_limiter.Allow("a:" + address, _limits.perAddress) ||
        (signIn && !_limiter.Allow("s:" + address, _limits.signInsPerAddress))) {
        throw ServiceFailure(Errors::RateLimited, "Too many requests from this address");
    }
    const Json body = ParseBody(call.body);
    const DateTime now = ServiceClock::UtcNow();
    std::string playerId;
    if (!signIn) {
        playerId = _service.sessions.PlayerOf(call.authorization, now);
        if (!_limiter.Allow("p:" + playerId, _limits.perAccount)) {
            throw ServiceFailure(Errors::RateLimited, "Too many requests from this account");
        }
    }
    OperationCall operation{_service, playerId, body, now};
    Json answer =
        isFunction ? RunNamedFunction(operation, call.path.substr(kFunctionsPath.size())) : route->run(operation);
    if (isFunction && call.path.substr(kFunctionsPath.size()) == "DeleteMyAccount") _service.sessions.Forget(playerId);
    return {200, answer.Dump()};
}

}  // namespace qv::service
