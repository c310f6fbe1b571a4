/*
 * Converts the 64-bit fight seed from decimal text and back.
 */
#include <charconv>

#include "battle/rules/fight_replay.h"

namespace qv {

std::optional<uint64_t> ParseFightSeed(std::string_view text) {
    uint64_t seed = 0;
    // Twenty digits hold the largest seed, 18446744073709551615; a larger number of that length,
    // such as twenty nines, fails in from_chars.
    if (text.empty() || text.size() > 20 || text.front() == '+' || text.front() == '-') return std::nullopt;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), seed);
    if (error != std::errc{} || end != text.data() + text.size()) return std::nullopt;
    return seed;
}

std::string FightSeedText(uint64_t seed) { return std::to_string(seed); }

}  // namespace qv
