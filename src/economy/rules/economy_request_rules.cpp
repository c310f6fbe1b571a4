/*
 * Sorts failed answers by their error code and message, and computes how long to wait before the
 * next attempt. Text is trimmed and lower-cased before it is compared, so the table entries must
 * be lower-case. The groups may overlap: "not_enough_stars" both proves that nothing changed and
 * is a passing refusal. Nothing is stored here; callers keep the attempt counts and times and pass
 * them in.
 */
#include "economy/rules/economy_request_rules.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <string>

#include "base/strings.h"

namespace qv::EconomyRequestRules {
namespace {

// Matched as whole codes. The stated size must equal the number of entries: a larger one would
// fill up with empty strings, and an empty code would then count as proof that nothing changed.
constexpr std::array<std::string_view, 68> kNoChangeCodes = {
    // requests and policy
    "invalid_request", "schema_mismatch", "reward_policy_mismatch", "request_mismatch", "request_already_finalized",
    "state_too_large",
    // currencies
    "not_enough_gems", "not_enough_gold", "not_enough_energy", "not_enough_sigils", "insufficient_orrery_essence",
    "not_enough_faction_tokens", "not_enough_war_orders", "balance_limit",
    // prices and offers
    "refill_price_changed", "roulette_price_changed", "roulette_payment_changed", "roulette_rotation_changed",
    "essence_price_changed", "offer_unavailable", "tutorial_offer_unavailable", "unknown_offer", "invalid_offer",
    "already_purchased", "already_bought", "market_refreshed", "daily_gift_unavailable", "pool_unavailable",
    "loot_unavailable", "catalog_changed", "summon_unavailable", "refill_unavailable", "invalid_item",
    // eligibility and limits
    "not_eligible", "daily_limit", "daily_limit_reached", "energy_full", "attempts_not_empty", "attempts_remaining",
    "not_enough_stars", "chest_not_owned", "hero_not_owned", "invalid_stake", "invalid_focus_hero", "focus_required",
    "invalid_payment_mode",
    // stages
    "stage_locked", "stage_not_cleared", "invalid_stage", "three_stars_required", "level_required",
    // upgrades and talents
    "artifact_upgrade_unavailable", "talent_faction_unavailable", "talent_dependency_locked", "invalid_talent",
    "max_rank", "target_reached", "max_level",
    // guilds
    "invalidrequest", "insufficientgems", "notenoughgold", "nametaken", "alreadyinguild", "notinguild", "guildnotfound",
    "notauthorized", "guildfull", "donationtoosmall"};

constexpr std::array<std::string_view, 5> kNoChangeMessageParts = {
    "not enough gems", "not enough gold", "invalid request", "no chest is available", "already at maximum"};

// Matched anywhere in the text, so "timeout" also covers "request_timeout". Short parts such as
// "lock" reach far, which is why IsAmbiguous checks the definitive codes first: "stage_locked"
// contains "lock" but is settled before this table is read.
constexpr std::array<std::string_view, 16> kAmbiguousParts = {"timeout",
                                                              "network",
                                                              "transport",
                                                              "connection",
                                                              "processing",
                                                              "in_progress",
                                                              "lock",
                                                              "busy",
                                                              "balance_changed",
                                                              "balancechanged",
                                                              "debit_unverified",
                                                              "debitunverified",
                                                              "retryable",
                                                              "empty",
                                                              "parse",
                                                              "api"};

constexpr std::array<std::string_view, 12> kClientMadeCodes = {"timeout",
                                                               "request_timeout",
                                                               "empty_response",
                                                               "no_response",
                                                               "transport_exception",
                                                               "network_error",
                                                               "connection_error",
                                                               "retryable",
                                                               "account_changed",
                                                               "account_context_changed",
                                                               "recovery_exception",
                                                               "backend_unavailable"};

std::string Normalised(std::string_view text) { return ToLower(Trim(text)); }

template <size_t N>
bool ContainsAny(std::string_view text, const std::array<std::string_view, N>& parts) {
    return std::ranges::any_of(parts, [&](std::string_view part) { return text.find(part) != text.npos; });
}

}  // namespace

int32_t StableHash(std::string_view text) {
    // Unsigned, because wrapping is defined for it and signed overflow is not. "a" gives 17 * 31 +
    // 97 = 624.
    uint32_t hash = 17;
    for (const char16_t unit : ToUtf16(text)) hash = hash * 31u + unit;
    const auto signedHash = static_cast<int32_t>(hash);
    // The lowest 32-bit value has no positive counterpart, so it becomes 0 and callers can take
    // the absolute value.
    return signedHash == std::numeric_limits<int32_t>::min() ? 0 : signedHash;
}

int RetryDelaySeconds(int retryCount, std::string_view key) {
    // The first failure takes no step. The base then runs 5, 15, 45, 135, 405 and 900 s, and stays
    // there.
    const int steps = std::max(0, std::min(6, retryCount - 1));
    int64_t base = 5;
    for (int step = 0; step < steps; ++step) base = std::min<int64_t>(MaxAutomaticRetryDelaySeconds, base * 3);
    // The remainder lies between -40 and 40, so the jitter is 0 to 40 and scales the base to
    // between 80 and 120 percent. For a third failure with a key that hashes to 624, the jitter is
    // 9 and the wait 45 * 89 / 100 = 40 s.
    const int jitter = std::abs(StableHash(key) % 41);
    const int64_t delay = base * (80 + jitter) / 100;
    // The cap is applied again because the jitter can lift 900 s to 1080.
    return static_cast<int>(std::max<int64_t>(1, std::min<int64_t>(MaxAutomaticRetryDelaySeconds, delay)));
}

bool RetryBudgetExhausted(int retryCount) { return retryCount >= MaxAutomaticRetryCount; }

bool IsDefinitiveNoChange(std::string_view errorCode, std::string_view errorMessage) {
    const std::string code = Normalised(errorCode);
    // A known code settles it; the message is searched only when the code is not in the table.
    if (std::ranges::find(kNoChangeCodes, code) != kNoChangeCodes.end()) return true;
    return ContainsAny(Normalised(errorMessage), kNoChangeMessageParts);
}

// Not the opposite of IsDefinitiveNoChange: an unknown code that matches neither table gets false
// from both. An answer with no code and no message is ambiguous, since it proves nothing.
bool IsAmbiguous(std::string_view errorCode, std::string_view errorMessage) {
    if (IsBlank(errorCode) && IsBlank(errorMessage)) return true;
    if (IsDefinitiveNoChange(errorCode, errorMessage)) return false;
    // The space keeps the end of the code and the start of the message from forming a match
    // together, as "net" and "work" would.
    return ContainsAny(Normalised(errorCode) + " " + Normalised(errorMessage), kAmbiguousParts);
}

bool IsClientMadeFailure(std::string_view errorCode) {
    const std::string code = Normalised(errorCode);
    return std::ranges::find(kClientMadeCodes, code) != kClientMadeCodes.end();
}

bool IsPassingRefusal(std::string_view errorCode) {
    const std::string code = Normalised(errorCode);
    return code == "tier_locked" || code == "premium_required" || code == "not_enough_stars";
}

int ClaimRetryDelayMs(int attempts) {
    // Limiting the exponent first keeps the shift in range for any count. Zero or fewer attempts
    // wait 1000 ms, and four or more wait 16000. The 30 s cap would take effect from an exponent
    // of 5, which gives 32000.
    const int exponent = std::min(4, std::max(0, attempts));
    return std::min(30'000, 1000 * (1 << exponent));
}

int ClaimPacingWaitMs(double elapsedMs) {
    const double missing = ClaimDispatchSpacingMs - elapsedMs;
    // Written as a negation so that NaN also means no wait. An infinite elapsed time gives minus
    // infinity and ends here too.
    if (!(missing > 0)) return 0;
    // Rounding up avoids waking too early: 0.5 ms missing waits 1 ms. The upper limit covers a
    // negative elapsed time, which would otherwise wait longer than one full spacing.
    return static_cast<int>(std::ceil(std::min<double>(ClaimDispatchSpacingMs, missing)));
}

}  // namespace qv::EconomyRequestRules
