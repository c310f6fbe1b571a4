#include "service/accounts/email_rules.h"

#include <algorithm>

#include "core/records/account_records.h"
#include "service/operation.h"
#include "service/service_error.h"

namespace qv::service {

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

bool LooksLikeEmail(const std::string& email, bool needsDot) {
    const size_t at = email.find('@');
    if (at == std::string::npos || at == 0) return false;
    if (std::any_of(email.begin(), email.end(), [](char c) { return static_cast<unsigned char>(c) <= ' '; })) {
        return false;
    }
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
