/*
 * Turns service operations into HTTP POSTs and their answers into callbacks. Send fills an
 * Exchange on the game's thread and queues it to the Worker, whose thread drives curl, writes the
 * answer and sets `done`. The scheduler, waiting on that flag, then runs Deliver, which sorts the
 * outcome into a result or a ServiceError. The Exchange is shared by both sides, so it outlives
 * whichever lets go first. A process-wide count of unfinished exchanges lets a driver wait for the
 * worker.
 */
#include "platform/http_service_client.h"

#include <curl/curl.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

#include "base/log.h"
#include "engine/async/scheduler.h"
#include "engine/async/wait.h"

namespace qv {
namespace {

// The operations that a player makes before there is a session.
bool NeedsNoSession(ServiceOperation operation) {
    return operation == ServiceOperation::LoginWithCustomID || operation == ServiceOperation::LoginWithEmailAddress ||
           operation == ServiceOperation::SendAccountRecoveryEmail || operation == ServiceOperation::ResetPassword;
}

// The name becomes part of a URL path, so slashes, dots and percent signs must not get in. It
// needs 1 to 64 characters with a letter first: "grant_2" passes, "2grant" and "a/b" do not.
bool IsPlainName(const std::string& name) {
    if (name.empty() || name.size() > 64 || !std::isalpha(static_cast<unsigned char>(name[0]))) return false;
    return std::all_of(name.begin(), name.end(),
                       [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; });
}

bool IsLoopbackHost(const std::string& host) {
    if (host == "localhost" || host == "[::1]" || host == "::1") return true;
    if (!host.starts_with("127.")) return false;
    return std::all_of(host.begin(), host.end(),
                       [](char c) { return std::isdigit(static_cast<unsigned char>(c)) || c == '.'; });
}

std::string StatusText(int code) {
    static const std::map<int, std::string> texts = {{400, "Bad Request"},
                                                     {401, "Unauthorized"},
                                                     {403, "Forbidden"},
                                                     {404, "Not Found"},
                                                     {408, "Request Timeout"},
                                                     {409, "Conflict"},
                                                     {413, "Payload Too Large"},
                                                     {429, "Too Many Requests"},
                                                     {500, "Internal Server Error"},
                                                     {501, "Not Implemented"},
                                                     {502, "Bad Gateway"},
                                                     {503, "Service Unavailable"},
                                                     {504, "Gateway Timeout"},
                                                     {200, "OK"}};
    const auto text = texts.find(code);
    return text == texts.end() ? "HTTP " + std::to_string(code) : text->second;
}

std::string UrlPart(CURLU* url, CURLUPart part) {
    char* text = nullptr;
    if (curl_url_get(url, part, &text, 0) != CURLUE_OK || !text) return {};
    std::string value = text;
    curl_free(text);
    return value;
}

// Raised in Send and lowered by the worker once an exchange is done, for all clients together. It
// says nothing about whether the callback has run.
std::atomic<int> exchangesInFlight = 0;

void InitializeCurlOnce() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

}  // namespace

// One request and its answer. The game's thread fills the request and reads the answer once `done` is set; the
// worker writes the answer and then sets it.
struct HttpServiceClient::Exchange {
    ServiceOperation operation = ServiceOperation::GetTime;
    std::string url;
    std::string body;
    std::string sessionTicket;

    // Set with release and read with acquire, which makes the plain fields below visible to the
    // game's thread. They must not be read there before it is true.
    std::atomic<bool> done = false;
    long status = 0;
    std::string response;
    std::string transportError;  // empty when the service answered
};

// Sends every exchange at once on one thread, with curl's multi interface, so that a slow call holds up no other.
class HttpServiceClient::Worker {
public:
    explicit Worker(Limits limits) : _limits(limits), _multi(curl_multi_init()) {
        _thread = std::thread([this] { Run(); });
    }

    ~Worker() {
        {
            const std::lock_guard lock(_gate);
            _stopping = true;
        }
        // Ends a poll that could otherwise sleep for up to a second. The join must precede the
        // cleanup, because Run still takes its transfers off the multi handle as it leaves.
        curl_multi_wakeup(_multi);
        _thread.join();
        curl_multi_cleanup(_multi);
    }

    void Queue(std::shared_ptr<Exchange> exchange) {
        {
            const std::lock_guard lock(_gate);
            _incoming.push_back(std::move(exchange));
        }
        // Of the calls on a multi handle, this is the one curl allows from another thread during a
        // poll; the transfers themselves are left to the worker.
        curl_multi_wakeup(_multi);
    }

private:
    // The state of one transfer. curl keeps raw pointers to it and to its error buffer, so it
    // lives behind a unique_ptr and must stay until Release has cleaned up the easy handle.
    struct Running {
        std::shared_ptr<Exchange> exchange;
        curl_slist* headers = nullptr;
        std::array<char, CURL_ERROR_SIZE> error{};
        size_t limit = 0;
        bool tooLarge = false;
    };

    static size_t Collect(char* data, size_t size, size_t count, void* user) {
        auto& running = *static_cast<Running*>(user);
        const size_t bytes = size * count;
        // Tested before appending, so the response never exceeds the limit; with a limit of 100
        // and 90 bytes held, 10 more fit and 11 do not. Returning fewer bytes than were offered
        // makes curl abort the transfer, and tooLarge tells Finish why.
        if (running.exchange->response.size() + bytes > running.limit) {
            running.tooLarge = true;
            return 0;
        }
        running.exchange->response.append(data, bytes);
        return bytes;
    }

    void Run() {
        for (;;) {
            std::vector<std::shared_ptr<Exchange>> incoming;
            {
                const std::lock_guard lock(_gate);
                if (_stopping) break;
                incoming.swap(_incoming);
            }
            for (auto& exchange : incoming) Start(std::move(exchange));
            int stillRunning = 0;
            curl_multi_perform(_multi, &stillRunning);
            int left = 0;
            while (CURLMsg* message = curl_multi_info_read(_multi, &left)) {
                if (message->msg == CURLMSG_DONE) Finish(message->easy_handle, message->data.result);
            }
            // Sleeps until a socket is ready, a wakeup comes or a second passes. A wakeup sent
            // between the swap and this call is not lost: curl makes the poll return at once.
            curl_multi_poll(_multi, nullptr, 0, 1000, nullptr);
        }
        // Unfinished exchanges are failed rather than dropped, since Send's scheduled wait and the
        // in-flight count depend on their being marked done.
        for (auto& [easy, running] : _running) Abandon(easy, *running);
        const std::lock_guard lock(_gate);
        for (auto& exchange : _incoming) {
            exchange->transportError = "the client was shut down";
            exchange->done = true;
            --exchangesInFlight;
        }
    }

    void Start(std::shared_ptr<Exchange> exchange) {
        CURL* easy = curl_easy_init();
        auto running = std::make_unique<Running>();
        running->exchange = exchange;
        running->limit = static_cast<size_t>(_limits.maxResponseBytes);
        running->headers = curl_slist_append(running->headers, "Content-Type: application/json");
        running->headers = curl_slist_append(running->headers, "Accept: application/json");
        if (!exchange->sessionTicket.empty()) {
            const std::string authorization = "Authorization: Bearer " + exchange->sessionTicket;
            running->headers = curl_slist_append(running->headers, authorization.c_str());
        }
        curl_easy_setopt(easy, CURLOPT_URL, exchange->url.c_str());
        curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
        // A redirect is not followed, so the session ticket is not carried to a second address; a
        // 302 reaches Deliver as a failed status.
        curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 0L);
        curl_easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
        curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L);
        curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(_limits.connectTimeoutMs));
        curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, static_cast<long>(_limits.totalTimeoutMs));
        curl_easy_setopt(easy, CURLOPT_HTTPHEADER, running->headers);
        curl_easy_setopt(easy, CURLOPT_POST, 1L);
        curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE, static_cast<long>(exchange->body.size()));
        // curl does not copy this body. The exchange that Running holds keeps it alive, and it
        // must not change until the transfer is released.
        curl_easy_setopt(easy, CURLOPT_POSTFIELDS, exchange->body.data());
        curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &Worker::Collect);
        curl_easy_setopt(easy, CURLOPT_WRITEDATA, running.get());
        curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, running->error.data());
        curl_easy_setopt(easy, CURLOPT_USERAGENT, "Quorvane");
        curl_multi_add_handle(_multi, easy);
        _running.emplace(easy, std::move(running));
    }

    void Finish(CURL* easy, CURLcode code) {
        const auto found = _running.find(easy);
        if (found == _running.end()) return;
        Running& running = *found->second;
        Exchange& exchange = *running.exchange;
        // Tested first, because refusing the bytes also makes curl report a write error, which
        // would hide the real reason.
        if (running.tooLarge) {
            exchange.transportError = "the answer was larger than " + std::to_string(running.limit) + " bytes";
        } else if (code != CURLE_OK) {
            exchange.transportError = running.error[0] ? running.error.data() : curl_easy_strerror(code);
        } else {
            // Any HTTP status counts as an answer here, a 404 too; transportError stays empty and
            // Deliver judges the status.
            curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &exchange.status);
        }
        // Must come before the erase, which destroys the Running that holds the header list and
        // the error buffer.
        Release(easy, running);
        _running.erase(found);
    }

    void Abandon(CURL* easy, Running& running) {
        running.exchange->transportError = "the client was shut down";
        Release(easy, running);
    }

    // The handle leaves the multi before it is cleaned up, and the headers are freed only when
    // curl no longer uses them. `done` is published after the answer's fields are written, and the
    // count drops last, so a waiter that sees zero will also find the flags set.
    void Release(CURL* easy, Running& running) {
        curl_multi_remove_handle(_multi, easy);
        curl_easy_cleanup(easy);
        curl_slist_free_all(running.headers);
        running.exchange->done.store(true, std::memory_order_release);
        --exchangesInFlight;
    }

    Limits _limits;
    CURLM* _multi;
    std::mutex _gate;
    std::vector<std::shared_ptr<Exchange>> _incoming;
    bool _stopping = false;
    std::map<CURL*, std::unique_ptr<Running>> _running;  // the worker's own
    std::thread _thread;
};

std::string HttpServiceClient::CheckAddress(const std::string& url) {
    InitializeCurlOnce();
    CURLU* parsed = curl_url();
    const bool readable = curl_url_set(parsed, CURLUPART_URL, url.c_str(), 0) == CURLUE_OK;
    const std::string scheme = readable ? UrlPart(parsed, CURLUPART_SCHEME) : "";
    const std::string host = readable ? UrlPart(parsed, CURLUPART_HOST) : "";
    // Operation paths are appended to this address as text, so a query or fragment would swallow
    // them.
    const bool hasExtras =
        readable && (!UrlPart(parsed, CURLUPART_QUERY).empty() || !UrlPart(parsed, CURLUPART_FRAGMENT).empty() ||
                     !UrlPart(parsed, CURLUPART_USER).empty());
    curl_url_cleanup(parsed);
    if (!readable || host.empty()) return "the server's address is not a web address: " + url;
    if (hasExtras) return "the server's address may hold no name, query or fragment: " + url;
    if (scheme == "https") return {};
    if (scheme == "http" && IsLoopbackHost(host)) return {};
    if (scheme == "http") return "plain http is allowed only to this computer (localhost, 127.0.0.1 or ::1); use https";
    return "the server's address must begin with https:// (or http:// for this computer)";
}

std::string HttpServiceClient::PathOf(ServiceOperation operation, const Json& request) {
    switch (operation) {
        case ServiceOperation::LoginWithCustomID: return "/v1/login/custom-id";
        case ServiceOperation::LoginWithEmailAddress: return "/v1/login/email";
        case ServiceOperation::LinkCustomID: return "/v1/account/link-custom-id";
        case ServiceOperation::AddUsernamePassword: return "/v1/account/add-username-password";
        case ServiceOperation::SendAccountRecoveryEmail: return "/v1/account/recovery-email";
        case ServiceOperation::GetUserData: return "/v1/user-data/get";
        case ServiceOperation::UpdateUserData: return "/v1/user-data/update";
        case ServiceOperation::GetTitleData: return "/v1/title-data";
        case ServiceOperation::GetAccountInfo: return "/v1/account/info";
        case ServiceOperation::UpdateUserTitleDisplayName: return "/v1/account/display-name";
        case ServiceOperation::ExecuteCloudScript: {
            const std::string& name = request["FunctionName"].AsString();
            // The only path built from request data: "grant" gives "/v1/functions/grant", while a
            // bad name gives an empty path, which Send reports instead of sending.
            return IsPlainName(name) ? "/v1/functions/" + name : "";
        }
        case ServiceOperation::WritePlayerEvent: return "/v1/events";
        case ServiceOperation::GetTime: return "/v1/time";
        case ServiceOperation::GetLeaderboard: return "/v1/leaderboard";
        case ServiceOperation::GetLeaderboardAroundPlayer: return "/v1/leaderboard/around-player";
        case ServiceOperation::ConfirmEmailAddress: return "/v1/account/confirm-email";
        case ServiceOperation::ResetPassword: return "/v1/account/reset-password";
        case ServiceOperation::SignOut: return "/v1/account/sign-out";
    }
    return {};
}

ServiceError HttpServiceClient::ErrorOf(ServiceOperation operation, int httpCode, const std::string& body) {
    const std::optional<Json> parsed = Json::Parse(body);
    // A body that is not a JSON object, such as a proxy's HTML page, is replaced by an empty one,
    // so the lookups below fall back to their defaults.
    const Json record = parsed && parsed->IsObject() ? *parsed : Json::Object();
    ServiceError error{.httpCode = httpCode, .httpStatus = StatusText(httpCode)};
    const auto code = static_cast<ServiceErrorCode>(record["errorCode"].AsInt(0));
    // The number wins over the name. When neither is known, error.error keeps its default.
    if (IsDefined(code)) {
        error.error = code;
    } else if (const auto named = ParseEnum<ServiceErrorCode>(record["error"].AsString())) {
        error.error = *named;
    }
    error.errorMessage = record["errorMessage"].AsString();
    if (error.errorMessage.empty()) error.errorMessage = "The service answered " + error.httpStatus;
    if (record["error"].IsString()) error.errorName = record["error"].AsString();
    const std::string name = error.errorName.empty() ? ToString(error.error) : error.errorName;
    error.report = fmt::format("{} failed with HTTP {} {} ({}): {}", ToString(operation), httpCode, name,
                               static_cast<int>(error.error), error.errorMessage);
    return error;
}

int HttpServiceClient::ExchangesInFlight() { return exchangesInFlight.load(); }

bool HttpServiceClient::WaitForExchanges(int realMilliseconds) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(realMilliseconds);
    while (exchangesInFlight.load() > 0) {
        if (std::chrono::steady_clock::now() >= until) return false;
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    return true;
}

HttpServiceClient::HttpServiceClient(std::string baseUrl, Limits limits) : _limits(limits) {
    // Comes before the Worker, whose construction already calls curl. Trailing slashes are then
    // cut because each path begins with one, so the two join with a single slash.
    InitializeCurlOnce();
    while (!baseUrl.empty() && baseUrl.back() == '/') baseUrl.pop_back();
    _baseUrl = std::move(baseUrl);
    _worker = std::make_unique<Worker>(limits);
}

HttpServiceClient::~HttpServiceClient() = default;

std::string HttpServiceClient::SignedInPlayerId() const { return _playerId; }

void HttpServiceClient::AdoptSession(std::string playerId, std::string sessionTicket) {
    _playerId = std::move(playerId);
    _sessionTicket = std::move(sessionTicket);
}

void HttpServiceClient::ForgetAllCredentials() {
    _playerId.clear();
    _sessionTicket.clear();
}

void HttpServiceClient::Send(ServiceOperation operation, Json request, OnResult onResult, OnError onError) {
    const std::string path = PathOf(operation, request);
    if (path.empty()) {
        // Reported through the scheduler, so the caller's onError does not run inside Send.
        Scheduler::Post([operation, onError] {
            onError({.error = ServiceErrorCode::InvalidParams,
                     .errorMessage = "The function name is not valid",
                     .report = ToString(operation) + " was not sent: the function name is not valid"});
        });
        return;
    }
    auto exchange = std::make_shared<Exchange>();
    exchange->operation = operation;
    exchange->url = _baseUrl + path;
    exchange->body = request.Dump();
    // The ticket is copied at this moment; a later AdoptSession or ForgetAllCredentials does not
    // change a request already queued. Logins and account recovery go without one.
    if (!NeedsNoSession(operation)) exchange->sessionTicket = _sessionTicket;
    // Counted before it is queued; otherwise the worker could finish first and take the count
    // below zero.
    ++exchangesInFlight;
    _worker->Queue(exchange);
    // Captures the exchange and the callbacks but not the client, so the answer can still be
    // delivered after the client is gone. The wait itself has no limit; curl's timeout or the
    // shutdown ends the exchange.
    Scheduler::After(Until([exchange] { return exchange->done.load(std::memory_order_acquire); }), kForever,
                     [exchange, onResult = std::move(onResult), onError = std::move(onError)] {
                         Deliver(*exchange, onResult, onError);
                     });
}

void HttpServiceClient::Deliver(const Exchange& exchange, const OnResult& onResult, const OnError& onError) {
    const std::string operation = ToString(exchange.operation);
    if (!exchange.transportError.empty()) {
        onError({.error = ServiceErrorCode::ConnectionError,
                 .errorMessage = "The game server could not be reached",
                 .report = operation + " could not reach the service: " + exchange.transportError});
        return;
    }
    const int status = static_cast<int>(exchange.status);
    if (status < 200 || status >= 300) {
        onError(ErrorOf(exchange.operation, status, exchange.response));
        return;
    }
    std::optional<Json> answer = Json::Parse(exchange.response);
    // A 200 that holds an array or plain text is an error too, so onResult only ever gets an
    // object.
    if (!answer || !answer->IsObject()) {
        onError({.error = ServiceErrorCode::Unknown,
                 .httpCode = status,
                 .httpStatus = StatusText(status),
                 .errorMessage = "The game server's answer could not be read",
                 .report = operation + " answered something that is not a JSON object"});
        return;
    }
    onResult(*answer);
}

}  // namespace qv
