/*
 * Raises an amount by a percentage in two overloads whose precision and rounding differ, so
 * neither can stand in for the other.
 */
#include "guild/rules/guild_perk_rules.h"

#include <cmath>

#include "base/math.h"

namespace qv::GuildPerkRules {

int ApplyPercent(int amount, int percent) {
    if (amount < 1 || percent < 1) return amount;
    // 3 raised by 50 percent is 4.5, which becomes 4 here and 5 in the overload below.
    return RoundToInt((1 + percent / 100.0f) * amount);
}

int64_t ApplyPercent(int64_t amount, int percent) {
    if (amount < 1 || percent < 1) return amount;
    return RoundToInt64(std::round((1 + percent / 100.0) * amount));
}

}  // namespace qv::GuildPerkRules
