/*
 * Draws rolls from one generator shared by the process, and ids from elsewhere: from a hash of the
 * seed, a counter and the time once a seed is set, otherwise from the secure source.
 */
#include "base/random.h"

#include <fmt/format.h>

#include <random>

#include "base/clock.h"
#include "base/hash.h"

namespace qv {
namespace {

std::mt19937_64& Rolls() {
    static std::mt19937_64 generator(std::random_device{}());
    return generator;
}

std::optional<uint64_t> idSeed;

}  // namespace

void Random::Seed(uint64_t seed) {
    Rolls().seed(seed);
    idSeed = seed;
}

// The top 24 bits fit a float exactly, so the largest value is 1 - 2^-24 and never rounds up to 1.
float Random::Value() { return static_cast<float>(Rolls()() >> 40) * 0x1p-24f; }

int Random::Range(int lowest, int beyond) {
    if (beyond <= lowest) return lowest;
    // The width of a range can exceed an int, so it is taken in 64 bits.
    const auto count = static_cast<uint64_t>(int64_t{beyond} - lowest);
    return static_cast<int>(lowest + static_cast<int64_t>(Rolls()() % count));
}

float Random::Range(float lowest, float highest) { return lowest + (highest - lowest) * Value(); }

Vec2 Random::InsideUnitCircle() {
    const Vec2 direction = Vec2::FromAngle(Value() * 360);
    // Area grows with the square of the radius; without the root, points would crowd the centre.
    return direction * std::sqrt(Value());
}

std::string Guid::New() {
    if (!idSeed) return NewSecret();
    // The moment is mixed in, so that a later run with the same seed does not repeat the ids that an earlier one saved.
    static uint64_t count = 0;
    return Sha256Hex(fmt::format("{}/{}/{}", *idSeed, count++, Clock::UtcNow().Ticks())).substr(0, 32);
}

std::string Guid::NewDashed() {
    std::string id = New();
    // Each position counts the dashes already put in, so the order matters.
    for (const size_t at : {8, 13, 18, 23}) id.insert(at, "-");
    return id;
}

std::string Guid::NewSecret() {
    uint8_t bytes[16];
    FillSecureRandom(bytes);
    return ToHex(bytes);
}

}  // namespace qv
