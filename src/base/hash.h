// Cryptographic digests and the system's secure random source.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace qv {

std::array<uint8_t, 32> Sha256(std::string_view bytes);
std::string Sha256Hex(std::string_view bytes);
// Lower case, two digits a byte.
std::string ToHex(std::span<const uint8_t> bytes);
void FillSecureRandom(std::span<uint8_t> bytes);

}  // namespace qv
