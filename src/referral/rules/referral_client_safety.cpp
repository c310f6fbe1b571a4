/*
 * Compares two references but refuses blank ones, so two missing references do not count as the
 * same friend.
 */
#include "referral/rules/referral_client_safety.h"

#include "base/strings.h"

namespace qv::ReferralClientSafety {

bool ReferencesMatch(std::string_view cachedReference, std::string_view receiptReference) {
    return !IsBlank(cachedReference) && !IsBlank(receiptReference) &&
           EqualsIgnoreCase(cachedReference, receiptReference);
}

}  // namespace qv::ReferralClientSafety
