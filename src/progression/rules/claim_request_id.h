// Claim request ids as the server keeps them: letters, digits, "-" and "_", 16 to 64 characters.
#pragma once

#include <string>
#include <string_view>

namespace qv {

// An empty value becomes the fallback; anything else is replaced by "_", the text is cut to 64 characters and padded
// with "_0" up to 16.
std::string CleanClaimRequestId(std::string_view value, std::string_view fallback);

}  // namespace qv
