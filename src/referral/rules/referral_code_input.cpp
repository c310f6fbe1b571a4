/*
 * Filters typed text into an invite code one character at a time.
 */
#include "referral/rules/referral_code_input.h"

namespace qv::ReferralCodeInput {

std::string Normalize(std::string_view value) {
    std::string code;
    for (const char raw : value) {
        // The limit counts kept characters, so dropped spaces or symbols do not use it up.
        if (static_cast<int>(code.size()) >= MaxLength) break;
        const char c = raw >= 'a' && raw <= 'z' ? static_cast<char>(raw - 'a' + 'A') : raw;
        if ((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-') code += c;
    }
    return code;
}

}  // namespace qv::ReferralCodeInput
