// What the account operations read of an address and a password.
#pragma once

#include <string>
#include <string_view>

#include "base/json.h"

namespace qv::service {

inline constexpr size_t kMaxEmailLength = 254;

// E-mail addresses as the game sends them: trimmed, in lower case.
std::string NormalizeEmail(std::string_view email);
// An at sign after the first character, and no blank, control character (C1 too), direction control (U+202E) or byte
// that is no part of a character; with `needsDot`, a "." after the at sign.
bool LooksLikeEmail(const std::string& email, bool needsDot);
// The mailbox that an address names: a "+" in its local part starts a tag that most mail hosts deliver to the mailbox
// without it, so "someone+1@example.org" and "someone+2@example.org" reach someone@example.org.
std::string MailboxOf(const std::string& address);
// The "Password" field, of the length that the game allows too; InvalidPassword otherwise.
std::string PasswordField(const Json& body);

}  // namespace qv::service
