// What a player typed, in the canonical form of an invite code.
#pragma once

#include <string>
#include <string_view>

namespace qv::ReferralCodeInput {

inline constexpr int MaxLength = 64;

// Upper case, only A to Z, 0 to 9 and "-", at most `MaxLength` characters; everything else is dropped.
std::string Normalize(std::string_view value);

}  // namespace qv::ReferralCodeInput
