// Cryptographic digests, a fast checksum for finding damage, and the system's secure random source.
#pragma once

#include <array>
#include <cstdint>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>

namespace qv {

std::array<uint8_t, 32> Sha256(std::string_view bytes);
// The digest of the parts one after another, with no copy of them.
std::array<uint8_t, 32> Sha256(std::initializer_list<std::string_view> parts);
std::string Sha256Hex(std::string_view bytes);
// A 64-bit checksum that reads about a byte a cycle: for finding damage in stored data, never for security. Each part
// is hashed on from the sum of those before it. Its values are stored, so they must never change.
uint64_t Checksum64(std::initializer_list<std::string_view> parts);
// Lower case, two digits a byte.
std::string ToHex(std::span<const uint8_t> bytes);
void FillSecureRandom(std::span<uint8_t> bytes);

}  // namespace qv
