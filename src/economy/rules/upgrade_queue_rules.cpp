/*
 * Decides by exact text match and plain arithmetic, with no state kept between calls. A refusal
 * code is either in the terminal list or not, and a retry delay depends on the code first and on
 * the failure count only for the remaining codes. The hero level functions build on one another:
 * HeroLevelGoldCost prices a single step, HeroLevelsGoldCost sums such steps, and
 * AffordableHeroLevel walks the same steps against a purse, so the sum and the walk agree on each
 * price.
 */
#include "economy/rules/upgrade_queue_rules.h"

#include <algorithm>
#include <array>

#include <fmt/format.h>

namespace qv::UpgradeQueueRules {
namespace {

// The price stops rising here: any higher level is charged as level 120.
constexpr int kMaxHeroLevel = 120;

}  // namespace

bool IsTerminalBusinessError(std::string_view errorCode) {
    // The size must match the number of codes. A larger one would pad the array with empty views,
    // and an empty error code would then count as terminal.
    static constexpr std::array<std::string_view, 29> kTerminal = {"max_stars",
                                                                   "mission_incomplete",
                                                                   "invalid_request",
                                                                   "target_reached",
                                                                   "achievement_tier_locked",
                                                                   "not_enough_shards",
                                                                   "level_cap",
                                                                   "leader_unavailable",
                                                                   "already_claimed",
                                                                   "state_too_large",
                                                                   "hero_not_owned",
                                                                   "invalid_hero",
                                                                   "schema_mismatch",
                                                                   "max_level",
                                                                   "not_enough_tomes",
                                                                   "gear_not_owned",
                                                                   "already_owned",
                                                                   "invalid_skill",
                                                                   "relic_owner_mismatch",
                                                                   "artifact_upgrade_unavailable",
                                                                   "bundle_incomplete",
                                                                   "invalid_slot",
                                                                   "claim_day_expired",
                                                                   "not_enough_materials",
                                                                   "not_enough_gold",
                                                                   "request_already_finalized",
                                                                   "invalid_mission",
                                                                   "request_mismatch",
                                                                   "balance_changed"};
    // The match is exact and case-sensitive, so an unknown or empty code is not terminal.
    return std::find(kTerminal.begin(), kTerminal.end(), errorCode) != kTerminal.end();
}

int TransientRetryDelayMs(std::string_view errorCode, int attempts, int busyDrawMs) {
    if (errorCode == "CloudScriptAPIRequestError" || errorCode == "APIRequestCountExceeded" ||
        errorCode == "CloudScriptAPIRequestCountExceeded") {
        // The clamp keeps the wait within 15,000 to 20,000 ms, whatever draw the caller passes.
        return 15'000 + std::clamp(busyDrawMs, 0, 5000);
    }
    if (errorCode == "timeout") return 15'000;
    // Doubles from 600 ms: 600, 1,200, 2,400 and 4,800 for one to four failures, then 9,600 cut to
    // 8,000. The clamp also keeps the shift from going negative or overflowing.
    return std::min(8000, 600 << std::clamp(attempts - 1, 0, 4));
}

std::string UndoneNotice(std::string_view subject, std::string_view reason) {
    std::string why(reason.empty() ? std::string_view("The server refused it") : reason);
    // An empty reason has been replaced by now, so back() has a character to read. A question mark
    // would still get a full stop after it.
    if (why.back() != '.' && why.back() != '!') why += '.';
    return fmt::format("Upgrade undone: {}. {} What it cost is back.", subject, why);
}

// Level 1 costs 100, level 2 costs 77 * 1 + 100 = 177 and level 3 costs 79 * 2 + 100 = 258. Levels
// below 1 are priced as level 1.
int HeroLevelGoldCost(int level) {
    const int gained = std::clamp(level, 1, kMaxHeroLevel) - 1;
    return (2 * gained + 75) * gained + 100;
}

// The target level's own price is not included: from 1 to 3 costs 100 + 177 = 277. A target at or
// below the start costs 0.
int64_t HeroLevelsGoldCost(int fromLevel, int toLevel) {
    int64_t total = 0;
    for (int level = fromLevel; level < toLevel; ++level) total += HeroLevelGoldCost(level);
    return total;
}

// With 300 gold at level 1, 100 and 177 are paid and the 23 left do not cover 258, so the answer
// is 3. A level already at or above the cap comes back unchanged.
int AffordableHeroLevel(int level, int cap, int64_t gold) {
    while (level < cap && gold >= HeroLevelGoldCost(level)) gold -= HeroLevelGoldCost(level++);
    return level;
}

}  // namespace qv::UpgradeQueueRules
