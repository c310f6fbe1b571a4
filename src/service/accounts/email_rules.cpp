#include "service/accounts/email_rules.h"

#include <algorithm>

#include "base/strings.h"
#include "core/records/account_records.h"
#include "service/operation.h"
#include "service/service_error.h"

namespace qv::service {

std::string MailboxOf(const std::string& address) {
    const size_t at = address.rfind('@');
    const size_t plus = address.find('+');
    if (at == std::string::npos || plus == std::string::npos || plus > at) return address;
    return address.substr(0, plus) + address.substr(at);
}

std::string NormalizeEmail(std::string_view email) {
    const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    while (!email.empty() && blank(email.front())) email.remove_prefix(1);
    while (!email.empty() && blank(email.back())) email.remove_suffix(1);
    std::string normal(email);
    for (char& c : normal) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return normal;
}

namespace {

// A blank, a control character of any kind (C1 too, which a terminal obeys), a direction control (an address that
// holds one reads otherwise than it is), or a byte that is no part of a character.
bool IsRefusedInAddress(char32_t c) { return c <= ' ' || IsControl(c) || IsBidiControl(c) || c == 0xfffd; }

}  // namespace

bool LooksLikeEmail(const std::string& email, bool needsDot) {
    // One "@" only: a second one would have the mail go to one host while the address is taken for another's.
    const size_t at = email.find('@');
    if (at == std::string::npos || at == 0 || email.rfind('@') != at) return false;
    const std::u32string characters = DecodeUtf8(email);
    if (std::any_of(characters.begin(), characters.end(), IsRefusedInAddress)) return false;
    const size_t dot = email.rfind('.');
    return !needsDot || (dot != std::string::npos && dot > at);
}

std::string PasswordField(const Json& body) {
    const Json& field = body["Password"];
    if (!field.IsString() || field.AsString().size() > kMaxPasswordBytes ||
        !IsPasswordLengthAllowed(field.AsString())) {
        throw ServiceFailure(Errors::InvalidPassword, "A password has 6 to 100 characters");
    }
    return TextField(body, "Password", kMaxPasswordBytes);
}

}  // namespace qv::service
