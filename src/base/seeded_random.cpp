/*
 * Turns a seed or a text into repeatable numbers. The constructor fills a ring of 55 values from
 * the seed and stirs it four times. Sample then replaces one slot per call with its difference
 * from another, and both Next forms scale that sample, so the order of calls decides the values.
 */
#include "base/seeded_random.h"

#include "base/strings.h"

namespace qv {
namespace {

constexpr int32_t kModulus = INT32_MAX;
constexpr int32_t kSeedBase = 161803398;

// A seed above the base starts the state below zero, so the difference must wrap at 32 bits.
int32_t WrappingDifference(int32_t a, int32_t b) { return static_cast<int32_t>(int64_t{a} - b); }

int32_t Lift(int32_t value) { return value < 0 ? value + kModulus : value; }

}  // namespace

SeededRandom::SeededRandom(int seed) {
    // INT32_MIN has no positive counterpart in 32 bits, so it counts as kModulus. A seed and its
    // negative give the same sequence.
    int32_t previous = kSeedBase - (seed == INT32_MIN ? kModulus : std::abs(seed));
    int32_t next = 1;
    _state[kSize] = previous;
    for (int i = 1; i < kSize; ++i) {
        // 21 and 55 share no factor, so the steps 21, 42, 8, ... fill slots 1 to 54 once each.
        int32_t& slot = _state[21 * i % kSize];
        slot = next;
        next = Lift(WrappingDifference(previous, next));
        previous = slot;
    }
    for (int pass = 0; pass < 4; ++pass) {
        for (int i = 1; i <= kSize; ++i) _state[i] = Lift(WrappingDifference(_state[i], _state[1 + (i + 30) % kSize]));
    }
}

double SeededRandom::Sample() {
    _first = _first % kSize + 1;
    _second = _second % kSize + 1;
    const int32_t draw = WrappingDifference(_state[_first], _state[_second]);
    // A draw of kModulus would make the sample exactly 1, and Next would then return `beyond`
    // itself.
    _state[_first] = Lift(draw == kModulus ? kModulus - 1 : draw);
    return _state[_first] * (1.0 / kModulus);
}

int SeededRandom::Next(int beyond) { return static_cast<int>(Sample() * beyond); }

int SeededRandom::Next(int lowest, int beyond) { return lowest + Next(beyond - lowest); }

int TextHash(std::string_view text) {
    uint32_t halves[] = {5381, 5381};
    size_t index = 0;
    for (const char16_t unit : ToUtf16(text)) {
        uint32_t& half = halves[index++ % 2];
        half = (half * 33) ^ unit;
    }
    return static_cast<int32_t>(halves[0] + halves[1] * 1566083941u);
}

}  // namespace qv
