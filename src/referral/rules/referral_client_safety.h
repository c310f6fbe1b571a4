// How the referral feature compares the opaque references of invited friends.
#pragma once

#include <string_view>

namespace qv::ReferralClientSafety {

// Neither is blank, and they are equal without regard to letter case.
bool ReferencesMatch(std::string_view cachedReference, std::string_view receiptReference);

}  // namespace qv::ReferralClientSafety
