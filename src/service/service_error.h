// The failures that the service answers instead of a result: an HTTP status of 400 or more with
// {"error": NAME, "errorCode": CODE, "errorMessage": TEXT}. Nothing is changed by a request that fails this way.
#pragma once

#include <stdexcept>
#include <string>

namespace qv::service {

struct ErrorKind {
    const char* name;
    int code;
    int status;
};

namespace Errors {
inline constexpr ErrorKind InvalidParams{"InvalidParams", 1000, 400};
inline constexpr ErrorKind AccountNotFound{"AccountNotFound", 1001, 400};
inline constexpr ErrorKind InvalidEmailAddress{"InvalidEmailAddress", 1005, 400};
inline constexpr ErrorKind EmailAddressNotAvailable{"EmailAddressNotAvailable", 1006, 400};
inline constexpr ErrorKind InvalidPassword{"InvalidPassword", 1008, 400};
inline constexpr ErrorKind AccountAlreadyLinked{"AccountAlreadyLinked", 1011, 400};
inline constexpr ErrorKind LinkedIdentifierAlreadyClaimed{"LinkedIdentifierAlreadyClaimed", 1012, 400};
inline constexpr ErrorKind InvalidEmailOrPassword{"InvalidEmailOrPassword", 1142, 400};
inline constexpr ErrorKind NameNotAvailable{"NameNotAvailable", 1058, 400};
inline constexpr ErrorKind NotAuthenticated{"NotAuthenticated", 1074, 401};
inline constexpr ErrorKind InvalidSessionTicket{"InvalidSessionTicket", 1100, 401};
inline constexpr ErrorKind ServiceUnavailable{"ServiceUnavailable", 1123, 503};
inline constexpr ErrorKind RateLimited{"rate_limited", 1123, 429};
// Guesses at one account's password or code are held back for a while (`guess_limiter.h`).
inline constexpr ErrorKind SignInHeld{"SignInHeld", 1191, 429};
// A mailed code that is wrong, used, expired or tried too often.
inline constexpr ErrorKind InvalidAccountCode{"InvalidAccountCode", 1190, 400};
// A device linked before the account's password was reset signs in by its custom id no more (`device_links.h`).
inline constexpr ErrorKind DeviceLinkCut{"DeviceLinkCut", 1192, 403};
inline constexpr ErrorKind NotFound{"NotFound", 1000, 404};
inline constexpr ErrorKind RequestTooLarge{"InvalidParams", 1000, 413};
}  // namespace Errors

class ServiceFailure : public std::runtime_error {
public:
    // A failure that passes (429 and 503) may say when to try again; the answer then carries it as Retry-After.
    ServiceFailure(ErrorKind kind, const std::string& message, int retryAfterSeconds = 0)
        : std::runtime_error(message), kind(kind), retryAfterSeconds(retryAfterSeconds) {}
    ErrorKind kind;
    int retryAfterSeconds;
};

}  // namespace qv::service
