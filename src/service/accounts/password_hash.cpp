/*
 * Makes a password into an Argon2id string and checks a password against one. The costs set here
 * shape new strings only: a check takes its costs and salt from the string, so changing them
 * leaves older hashes valid.
 */
#include "service/accounts/password_hash.h"

#include <argon2.h>

#include <array>
#include <stdexcept>

#include "base/hash.h"

namespace qv::service {

namespace {

// 19 MiB and two passes: the usual floor for Argon2id, which keeps a sign-in near 20 ms.
constexpr uint32_t kPasses = 2;
constexpr uint32_t kMemoryKib = 19 * 1024;
constexpr uint32_t kLanes = 1;
constexpr size_t kSaltLength = 16;
constexpr size_t kHashLength = 32;

}  // namespace

std::string HashPassword(std::string_view password) {
    std::array<uint8_t, kSaltLength> salt{};
    FillSecureRandom(salt);
    const size_t length = argon2_encodedlen(kPasses, kMemoryKib, kLanes, kSaltLength, kHashLength, Argon2_id);
    std::string encoded(length, '\0');
    const int result = argon2id_hash_encoded(kPasses, kMemoryKib, kLanes, password.data(), password.size(), salt.data(),
                                             salt.size(), kHashLength, encoded.data(), encoded.size());
    if (result != ARGON2_OK)
        throw std::runtime_error(std::string("password hashing failed: ") + argon2_error_message(result));
    // The library ends its text with a NUL inside the buffer, which must not become part of the
    // stored string.
    encoded.resize(encoded.find('\0'));
    return encoded;
}

// An encoding that cannot be parsed answers false, as a wrong password does.
bool VerifyPassword(std::string_view password, const std::string& encoded) {
    return argon2id_verify(encoded.c_str(), password.data(), password.size()) == ARGON2_OK;
}

}  // namespace qv::service
