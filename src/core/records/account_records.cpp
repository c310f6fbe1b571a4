/*
 * Builds the two outcomes of an account recovery, with fallback texts for a failure's code and
 * message, and checks password length against the limits shared with the service.
 */
#include "core/records/account_records.h"

#include "base/strings.h"

namespace qv {

AccountRecoveryResult AccountRecoveryResult::Ok(std::string email) {
    return {.success = true, .email = std::move(email)};
}

AccountRecoveryResult AccountRecoveryResult::Fail(std::string code, std::string message) {
    return {.errorCode = OrElse(code, "Unknown"), .errorMessage = OrElse(message, "The account request failed.")};
}

bool IsPasswordLengthAllowed(std::string_view password) {
    // The byte count would be too high for non-ASCII text: "é" is two bytes but one unit.
    const int length = Utf16Length(password);
    return length >= kMinPasswordLength && length <= kMaxPasswordLength;
}

}  // namespace qv
