// Which player text stands for a referral error code. The server's own message is never shown: it only tells when
// the server has no referral program yet.
#pragma once

#include <string>
#include <string_view>

namespace qv::ReferralErrorKeys {

// The text key for a code and message; "referral.unavailable" for anything unknown, the empty code included.
std::string KeyFor(std::string_view errorCode, std::string_view errorMessage);
// "referral.coming_soon" for "disabled" and "config_pending" (exactly), else "referral.unavailable".
std::string ProgramStatusKey(std::string_view status);

}  // namespace qv::ReferralErrorKeys
