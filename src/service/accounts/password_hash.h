// Passwords as Argon2id encodings: salt and costs travel inside the encoding, the password never leaves memory.
#pragma once

#include <string>
#include <string_view>

namespace qv::service {

std::string HashPassword(std::string_view password);
bool VerifyPassword(std::string_view password, const std::string& encoded);

}  // namespace qv::service
