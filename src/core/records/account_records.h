// Results of signing in, naming and recovering an account, and of registering its starter hero.
#pragma once

#include "base/record.h"
#include "core/profile/trusted_profile_snapshot.h"

#include <memory>
#include <string>
#include <string_view>

namespace qv {

// The service's refusal of a device linked before the account's password was reset: it signs in again with the
// address and the new password.
inline constexpr const char* kDeviceLinkCut = "DeviceLinkCut";

struct AuthResult {
    bool success = false;
    std::string playerId;
    std::string sessionToken;
    std::string errorMessage;
    bool isNewPlayer = false;
    std::string errorCode;  // kDeviceLinkCut, or empty

    QV_RECORD(success, playerId, sessionToken, errorMessage, isNewPlayer, errorCode)
};

struct ChangeNameResult {
    bool success = false;
    std::string finalName;
    std::string errorCode;
    std::string errorMessage;

    QV_RECORD(success, finalName, errorCode, errorMessage)
};

struct AccountRecoveryResult {
    bool success = false;
    std::string errorCode;
    std::string errorMessage;
    std::string email;

    static AccountRecoveryResult Ok(std::string email = {});
    static AccountRecoveryResult Fail(std::string code, std::string message);

    QV_RECORD(success, errorCode, errorMessage, email)
};

// A password has 6 to 100 characters, counted as the game's text fields count them (in UTF-16 units), so that the game
// and the service accept the same passwords.
inline constexpr int kMinPasswordLength = 6;
inline constexpr int kMaxPasswordLength = 100;
// The most bytes that such a password takes as UTF-8 (three for each unit at most).
inline constexpr size_t kMaxPasswordBytes = 3 * kMaxPasswordLength;
bool IsPasswordLengthAllowed(std::string_view password);

struct StarterRegistrationResult {
    bool success = false;
    bool alreadyRegistered = false;
    std::string heroId;
    std::string instanceId;
    std::shared_ptr<TrustedProfileSnapshot> trustedProfile;
    std::string errorCode;
    std::string errorMessage;
    int retryAfterMs = 0;

    QV_RECORD(success, alreadyRegistered, heroId, instanceId, trustedProfile, errorCode, errorMessage, retryAfterMs)
};

}  // namespace qv
