#include "raid/rules/raid_result_texts.h"

#include <fmt/format.h>

#include "base/format.h"
#include "base/strings.h"
#include "battle/rules/refused_result_texts.h"

namespace qv {

namespace {

bool NeedsReview(const RaidAttemptOutcome& o) {
    return !o.success && o.failureDisposition == RaidSubmitFailureDisposition::Quarantined;
}

// At most that many decimals, without trailing zeros: 2.35, 1.5, 1000.
std::string Trimmed(double value, int decimals) {
    std::string text = fmt::format("{:.{}f}", value, decimals);
    text.erase(text.find_last_not_of('0') + 1);
    if (text.back() == '.') text.pop_back();
    return text;
}

// A refusal credited nothing, so it is never presented as a finished attempt.
bool Refused(const RaidAttemptOutcome& o) { return !o.success && !NeedsReview(o); }

}  // namespace

std::string RaidResultTexts::Title(const RaidAttemptOutcome& outcome) {
    if (NeedsReview(outcome)) return "ATTEMPT NEEDS REVIEW";
    if (Refused(outcome)) return "ATTEMPT REFUSED";
    return outcome.bossDefeated ? "DUZEZO IS SLAIN!" : "ATTEMPT COMPLETE";
}

std::string RaidResultTexts::ReasonLine(const RaidAttemptOutcome& outcome) {
    if (NeedsReview(outcome))
        return "Safely queued for support review. Heroes stay locked; retries cannot duplicate damage.";
    if (Refused(outcome)) return RefusedResultTexts::RaidReason(outcome.errorCode, outcome.message);
    if (outcome.bossDefeated) return "The Gloam Devourer falls. Glory to the guild!";
    const std::string message = ToLower(outcome.message);
    if (message.find("wipe") != std::string::npos) return "Your party was wiped out.";
    if (message.find("turn") != std::string::npos) return "You ran out of turns. The hunt continues.";
    if (message.find("retreat") != std::string::npos) return "You retreated from the fight.";
    return "Your attempt has ended.";
}

std::string RaidResultTexts::Short(int64_t value) {
    // A boss's health reaches billions, which the game's other amounts never do; cut down as they are.
    if (value > 999'999'999) return Trimmed(static_cast<double>(value / 10'000'000) / 100, 2) + "B";
    return ShortAmount(value);
}

}  // namespace qv
