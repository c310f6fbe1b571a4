// The backend service's client interface. Requests and answers are the service's own JSON records. An operation ends
// in exactly one of its two callbacks, or never: callers race it against a limit of their own.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "base/enum.h"
#include "base/event.h"
#include "base/json.h"

namespace qv {

QV_ENUM(ServiceOperation, LoginWithCustomID, LoginWithEmailAddress, LinkCustomID, AddUsernamePassword,
        SendAccountRecoveryEmail, GetUserData, UpdateUserData, GetTitleData, GetAccountInfo, UpdateUserTitleDisplayName,
        ExecuteCloudScript, WritePlayerEvent, GetTime, GetLeaderboard, GetLeaderboardAroundPlayer, ConfirmEmailAddress,
        ResetPassword, SignOut);

QV_ENUM(ServiceErrorCode, Unknown = 1, ConnectionError = 2, InvalidParams = 1000, AccountNotFound = 1001,
        InvalidUsernameOrPassword = 1003, InvalidEmailAddress = 1005, EmailAddressNotAvailable = 1006,
        InvalidPassword = 1008, AccountAlreadyLinked = 1011, NameNotAvailable = 1058, NotAuthenticated = 1074,
        InvalidSessionTicket = 1100, ServiceUnavailable = 1123, InvalidEmailOrPassword = 1142, ExpiredAuthToken = 1153,
        AuthTokenExpired = 1328, EntityTokenExpired = 1336);

struct ServiceError {
    ServiceErrorCode error = ServiceErrorCode::Unknown;
    int httpCode = 0;
    std::string httpStatus;
    std::string errorMessage;
    // The service's own name for what went wrong, from its answer; empty when no error object came.
    std::string errorName;
    std::string report;  // for logs
};

class ServiceClient {
public:
    using OnResult = std::function<void(const Json&)>;
    using OnError = std::function<void(const ServiceError&)>;

    virtual ~ServiceClient() = default;

    // Until another is installed, a client with no service behind it: never signed in, and every call fails.
    static ServiceClient& Get();
    static void Install(std::shared_ptr<ServiceClient> client);
    // After every answer of the service, and every failure, before the caller's callback.
    static Event<>& ResponseProcessed();
    static Event<ServiceError>& ErrorReceived();

    void Call(ServiceOperation operation, Json request, OnResult onResult, OnError onError);

    // What the client tells the service about itself.
    struct Settings {
        std::string titleId;
        bool collectDeviceInformation = true;
        bool collectFocusTime = true;
    };
    static Settings& ClientSettings();

    // Empty while nobody is signed in.
    virtual std::string SignedInPlayerId() const = 0;
    bool IsClientLoggedIn() const { return !SignedInPlayerId().empty(); }
    // A login's answer is not adopted by itself: the caller whose login won makes it the client's, and every call that
    // follows carries its ticket.
    virtual void AdoptSession(std::string playerId, std::string sessionTicket) = 0;
    virtual void ForgetAllCredentials() = 0;

    // Signs in again with the stored credentials when the service answers that the session has expired, and tells
    // `done` whether a new session of the same player was adopted. A call that met the expired session is then sent
    // once more, as it was; a second refusal is its answer. Installed by the server backend; empty removes it.
    using SessionRenewal = std::function<void(std::function<void(bool renewed)> done)>;
    static void SetSessionRenewal(SessionRenewal renewal);
    // A refusal of the session ticket itself (the service's 401 for an expired or unknown ticket).
    static bool IsExpiredSession(const ServiceError& error);

protected:
    virtual void Send(ServiceOperation operation, Json request, OnResult onResult, OnError onError) = 0;

private:
    void Dispatch(ServiceOperation operation, Json request, OnResult onResult, OnError onError, bool mayRenew);
};

}  // namespace qv
