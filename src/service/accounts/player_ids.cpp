/*
 * Draws 8 random bytes and writes each as two hexadecimal digits, then raises the letters to upper
 * case.
 */
#include "service/accounts/player_ids.h"

#include <array>

#include "base/hash.h"

namespace qv::service {

std::string NewPlayerId() {
    std::array<uint8_t, 8> bytes{};
    FillSecureRandom(bytes);
    std::string id = ToHex(bytes);
    for (char& c : id) {
        if (c >= 'a' && c <= 'f') c = static_cast<char>(c - 'a' + 'A');
    }
    return id;
}

}  // namespace qv::service
