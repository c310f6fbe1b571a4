#include "base/hash.h"

#include <fmt/format.h>
#include <nettle/sha2.h>
#include <sys/random.h>

#include <bit>
#include <cerrno>
#include <cstring>
#include <stdexcept>

namespace qv {

// Nettle's digests are plain functions. OpenSSL's would first load its configuration and its providers, which leaves
// 2 MiB more of its library in memory for the whole run.
std::array<uint8_t, 32> Sha256(std::string_view bytes) { return Sha256({bytes}); }

std::array<uint8_t, 32> Sha256(std::initializer_list<std::string_view> parts) {
    sha256_ctx context{};
    sha256_init(&context);
    for (const std::string_view part : parts) {
        sha256_update(&context, part.size(), reinterpret_cast<const uint8_t*>(part.data()));
    }
    std::array<uint8_t, 32> digest{};
    sha256_digest(&context, digest.size(), digest.data());
    return digest;
}

std::string Sha256Hex(std::string_view bytes) { return ToHex(Sha256(bytes)); }

namespace {

constexpr uint64_t kPrime1 = 0x9E3779B185EBCA87;
constexpr uint64_t kPrime2 = 0xC2B2AE3D27D4EB4F;
constexpr uint64_t kPrime3 = 0x165667B19E3779F9;
constexpr uint64_t kPrime4 = 0x85EBCA77C2B2AE63;
constexpr uint64_t kPrime5 = 0x27D4EB2F165667C5;

// Little-endian whatever the machine, so that a file means the same everywhere.
template <class T>
T Load(const char* bytes) {
    T value;
    std::memcpy(&value, bytes, sizeof value);
    if constexpr (std::endian::native == std::endian::big) {
        if constexpr (sizeof(T) == 8) value = __builtin_bswap64(value);
        if constexpr (sizeof(T) == 4) value = __builtin_bswap32(value);
    }
    return value;
}

uint64_t Round(uint64_t lane, uint64_t input) { return std::rotl(lane + input * kPrime2, 31) * kPrime1; }

uint64_t Merge(uint64_t sum, uint64_t lane) { return (sum ^ Round(0, lane)) * kPrime1 + kPrime4; }

// Four lanes of eight bytes each take a stripe of 32 at a time.
uint64_t Stripes(const char*& at, const char* end, uint64_t seed) {
    std::array<uint64_t, 4> lanes{seed + kPrime1 + kPrime2, seed + kPrime2, seed, seed - kPrime1};
    for (; end - at >= 32; at += 32) {
        for (size_t lane = 0; lane < lanes.size(); ++lane)
            lanes[lane] = Round(lanes[lane], Load<uint64_t>(at + lane * 8));
    }
    uint64_t sum = std::rotl(lanes[0], 1) + std::rotl(lanes[1], 7) + std::rotl(lanes[2], 12) + std::rotl(lanes[3], 18);
    for (const uint64_t lane : lanes) sum = Merge(sum, lane);
    return sum;
}

uint64_t Hash(std::string_view bytes, uint64_t seed) {
    const char* at = bytes.data();
    const char* const end = at + bytes.size();
    uint64_t sum = bytes.size() >= 32 ? Stripes(at, end, seed) : seed + kPrime5;
    sum += bytes.size();
    for (; end - at >= 8; at += 8) sum = std::rotl(sum ^ Round(0, Load<uint64_t>(at)), 27) * kPrime1 + kPrime4;
    if (end - at >= 4) {
        sum = std::rotl(sum ^ (Load<uint32_t>(at) * kPrime1), 23) * kPrime2 + kPrime3;
        at += 4;
    }
    for (; at < end; ++at) sum = std::rotl(sum ^ (static_cast<uint8_t>(*at) * kPrime5), 11) * kPrime1;
    sum = (sum ^ (sum >> 33)) * kPrime2;
    sum = (sum ^ (sum >> 29)) * kPrime3;
    return sum ^ (sum >> 32);
}

}  // namespace

uint64_t Checksum64(std::initializer_list<std::string_view> parts) {
    uint64_t sum = 0;
    for (const std::string_view part : parts) sum = Hash(part, sum);
    return sum;
}

std::string ToHex(std::span<const uint8_t> bytes) { return fmt::format("{:02x}", fmt::join(bytes, "")); }

// The kernel's own source. A signal may cut a read short; it is then taken up again.
void FillSecureRandom(std::span<uint8_t> bytes) {
    for (std::size_t filled = 0; filled < bytes.size();) {
        const ssize_t got = getrandom(bytes.data() + filled, bytes.size() - filled, 0);
        if (got < 0 && errno != EINTR) throw std::runtime_error("the system's random source failed");
        if (got > 0) filled += static_cast<std::size_t>(got);
    }
}

}  // namespace qv
