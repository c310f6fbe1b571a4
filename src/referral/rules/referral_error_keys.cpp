/*
 * Turns a referral error from the server into a text key in three steps: signs that the program is
 * not live, codes of work still under way, then a table of exact codes. The first step that
 * matches decides, and the message counts only in the first. KeyFor compares codes without regard
 * to case, while ProgramStatusKey takes the status exactly as written.
 */
#include "referral/rules/referral_error_keys.h"

#include <array>
#include <utility>

#include "base/strings.h"

namespace qv::ReferralErrorKeys {
namespace {

bool IsComingSoon(std::string_view code, std::string_view message) {
    // The first four tests look for a part of the text, so a longer code around
    // "CloudScriptNotFound" still counts; the last two need the whole code.
    return ContainsIgnoreCase(code, "CloudScriptNotFound") || ContainsIgnoreCase(code, "function_not_found") ||
           ContainsIgnoreCase(message, "No function named") || ContainsIgnoreCase(message, "GetReferralProgram") ||
           EqualsIgnoreCase(code, "disabled") || EqualsIgnoreCase(code, "config_pending");
}

bool IsProcessing(std::string_view code) {
    return EqualsIgnoreCase(code, "referral_in_progress") || EqualsIgnoreCase(code, "referral_claim_syncing") ||
           EqualsIgnoreCase(code, "status_stale") || StartsWithIgnoreCase(code, "referral_recovery_");
}

constexpr std::array<std::pair<std::string_view, std::string_view>, 13> kExact{{
    {"invalid_referral_code", "referral.invalid_code"},
    {"self_referral", "referral.error_self_referral"},
    {"referrer_already_bound", "referral.error_already_bound"},
    {"referrer_cap_reached", "referral.error_code_cap"},
    {"binding_window_closed", "referral.bind_closed"},
    {"referral_cycle", "referral.error_cycle"},
    {"referrer_not_eligible", "referral.error_referrer_locked"},
    {"index_pending", "referral.error_link_retry"},
    {"milestone_not_reached", "referral.error_milestone_locked"},
    {"final_reward_cap_reached", "referral.error_final_claimed"},
    {"rewarded_invitee_cap_reached", "referral.error_reward_cap"},
    {"account_changed", "referral.account_changed"},
    {"stale_account", "referral.account_changed"},
}};

}  // namespace

std::string KeyFor(std::string_view errorCode, std::string_view errorMessage) {
    // This goes before the table: "self_referral" with a message that mentions GetReferralProgram
    // gives "referral.coming_soon".
    if (IsComingSoon(errorCode, errorMessage)) return "referral.coming_soon";
    if (IsProcessing(errorCode)) return "referral.error_processing";
    for (const auto& [code, key] : kExact) {
        if (EqualsIgnoreCase(errorCode, code)) return std::string(key);
    }
    return "referral.unavailable";
}

std::string ProgramStatusKey(std::string_view status) {
    return status == "disabled" || status == "config_pending" ? "referral.coming_soon" : "referral.unavailable";
}

}  // namespace qv::ReferralErrorKeys
