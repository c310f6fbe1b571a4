/*
 * Turns any text into a claim request id; the fallback is cleaned in the same way.
 */
#include "progression/rules/claim_request_id.h"

#include "base/strings.h"

namespace qv {

std::string CleanClaimRequestId(std::string_view value, std::string_view fallback) {
    std::u32string text = DecodeUtf8(value.empty() ? fallback : value);
    for (char32_t& c : text) {
        if (!IsLetter(c) && !IsDigit(c) && c != U'-' && c != U'_') c = U'_';
    }
    // Lengths count UTF-16 units. Padding adds two at a time, so "abc" ends at 17, not 16.
    std::string id = Utf16Prefix(EncodeUtf8(text), 64);
    while (Utf16Length(id) < 16) id += "_0";
    return Utf16Prefix(id, 64);
}

}  // namespace qv
