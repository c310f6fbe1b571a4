/*
 * Turns a status view, an attempt ticket or an operation result into a reason string, and a reason
 * into the sentence a player reads. StartBlockReason names the first block that holds;
 * StartBlockMessage takes such a reason, or works one out when given none, and gets its time left
 * from CountdownTarget and FormatCountdown. Tickets and operation results go through one shared
 * table of error codes before their own special cases. The selector functions decide when the Hard
 * tier can be picked and build its labels. Nothing here keeps state, so an answer depends on its
 * arguments alone.
 */
#include "raid/rules/raid_entry_rules.h"

#include <fmt/format.h>

#include "base/strings.h"

namespace qv {
namespace {

// What a refusal that a begin and an operation share is reported as; null for the others.
const char* BlockReasonOf(RaidErrorCode error) {
    // Both callers try this table before their own later checks, so a code added here takes
    // precedence over those; null sends them on.
    switch (error) {
        case RaidErrorCode::NotInGuild: return "not_in_guild";
        case RaidErrorCode::NotAuthorized: return "not_authorized";
        case RaidErrorCode::NoActiveRaid: return "raid_not_active";
        case RaidErrorCode::RaidAlreadyActive: return "raid_already_active";
        case RaidErrorCode::InPrepWindow: return "raid_preparing";
        case RaidErrorCode::InCooldown: return "raid_cooldown";
        case RaidErrorCode::NoHeroesLeft: return "no_heroes_remaining";
        case RaidErrorCode::PersonalDamageCapReached: return "personal_damage_cap_reached";
        case RaidErrorCode::NetworkError: return "network_unavailable";
        case RaidErrorCode::RaidParticipationCooldown: return "participation_cadence";
        default: return nullptr;
    }
}

}  // namespace

// The first match wins, so the order sets which reason shows when several hold: a player without a
// guild hears that before anything about a saved attempt, and a cooldown hides a spent damage cap.
std::string RaidEntryRules::StartBlockReason(const RaidStatusView* status, bool quarantined, bool pending) {
    if (!status) return "status_unavailable";
    if (status->noGuild) return "not_in_guild";
    if (quarantined) return "saved_attempt_needs_review";
    if (pending) return "attempt_submission_pending";
    if (status->state == RaidState::Cooldown) return "raid_cooldown";
    if (status->state == RaidState::Preparing) return "raid_preparing";
    // With no raid running, "eligible" means that the leader may start one; other members have to
    // wait for that.
    if (status->state == RaidState::Idle) return status->isLeader ? "eligible" : "raid_not_started";
    if (status->BossDefeated()) return "boss_defeated";
    if (!status->raidParticipationEligible) return "participation_cadence";
    // A cap below 1 counts as no cap: with cap 0 and 0 remaining the check is skipped and the
    // attempts decide, while cap 20,000,000 with 0 remaining blocks.
    if (status->personalDamageCap >= 1 && status->personalDamageRemaining <= 0) return "personal_damage_cap_reached";
    return status->myAttemptsRemaining > 0 ? "eligible" : "no_attempts_remaining";
}

// Just the three reasons that wait for a known moment have a target; the 0 for the rest makes
// FormatCountdown say "soon".
int64_t RaidEntryRules::CountdownTarget(const RaidStatusView* status, const std::string& reason) {
    if (!status) return 0;
    if (reason == "raid_preparing") return status->prepEndsUtcTicks;
    if (reason == "raid_cooldown") return status->cooldownEndsUtcTicks;
    if (reason == "participation_cadence") return status->nextRaidEligibleAtUtcTicks;
    return 0;
}

std::string RaidEntryRules::StartBlockMessage(const RaidStatusView* status, const std::string& given, int64_t now) {
    if (!status) return "The raid status could not be refreshed. Please reconnect and try again.";
    // A reason worked out here can't be the quarantined or the pending one, as both flags go in as
    // false; a caller in either state must pass its reason itself.
    const std::string reason = given.empty() ? StartBlockReason(status, false, false) : given;
    const std::string countdown = FormatCountdown(CountdownTarget(status, reason), now);
    if (reason == "not_in_guild")
        return status->HasPendingRaidClaims() ? "You are not in a guild, but previously earned raid rewards are ready."
                                              : "Join a guild before you can fight in a Guild Raid.";
    if (reason == "saved_attempt_needs_review")
        return "A saved raid result needs review before another attack can start.";
    if (reason == "attempt_submission_pending") return "Your previous raid attempt is still being saved.";
    if (reason == "raid_not_started") return "No raid is active. Your guild leader must summon the boss first.";
    if (reason == "raid_preparing") return "The raid is preparing. Attacks open in " + countdown + ".";
    if (reason == "raid_cooldown") return "The raid is on cooldown. The next summon is available in " + countdown + ".";
    if (reason == "boss_defeated") return "The raid boss is defeated. Any earned rewards can still be claimed.";
    if (reason == "participation_cadence")
        return "This account is committed to another raid. You can attack again in " + countdown + ".";
    if (reason == "personal_damage_cap_reached") return "Your personal raid damage cap is reached for this cycle.";
    if (reason == "no_attempts_remaining") return "No unused raid parties remain for this cycle.";
    return "A raid attack is not available right now.";
}

// Shows the two largest units and drops the rest without rounding: 187,500 seconds give 2 days and
// 14,700 seconds over, which is 4 full hours, so "2d 04h".
std::string RaidEntryRules::FormatCountdown(int64_t target, int64_t now) {
    if (target < 1) return "soon";
    // Ticks run at 10,000,000 a second. A target already past is held at zero and reads "00m 00s",
    // not a negative time.
    const int64_t seconds = std::max<int64_t>(0, target - now) / 10'000'000;
    if (seconds >= 86'400) return fmt::format("{}d {:02}h", seconds / 86'400, seconds % 86'400 / 3'600);
    if (seconds >= 3'600) return fmt::format("{}h {:02}m", seconds / 3'600, seconds % 3'600 / 60);
    return fmt::format("{:02}m {:02}s", seconds / 60, seconds % 60);
}

// Goes from the most exact evidence to the least: the ticket itself, the error code's text, the
// error enum, and last the wording of the message.
std::string RaidEntryRules::TicketBlockReason(const RaidAttemptTicket* ticket) {
    if (!ticket) return "empty_attempt_response";
    // Success without a ticket string isn't enough to fight; it falls through to the checks for
    // refusals.
    if (ticket->success && !ticket->ticket.empty()) return "eligible";
    if (ticket->errorCode == "RaidClientUpdateRequired") return "client_update_required";
    if (ticket->errorCode == "RaidTierMismatch") return "raid_tier_mismatch";
    if (const char* reason = BlockReasonOf(ticket->error)) return reason;
    const std::string message = ToLower(ticket->message);
    if (message.find("account changed") != std::string::npos) return "account_changed";
    // Has to come before the search for "ticket": a message such as "ticket reserved" holds both
    // words and should read as a pending attempt.
    if (message.find("reserved") != std::string::npos || message.find("reconnect") != std::string::npos)
        return "previous_attempt_pending";
    if (message.find("ticket") != std::string::npos) return "invalid_attempt_ticket";
    return "attempt_rejected_unknown";
}

// Shared codes come first, then the Hard tier's own refusals, which a ticket doesn't translate.
std::string RaidEntryRules::OperationBlockReason(const RaidOpResult& result) {
    if (result.success) return "eligible";
    if (const char* reason = BlockReasonOf(result.error)) return reason;
    switch (result.error) {
        case RaidErrorCode::HardTierUnavailable: return "hard_tier_unavailable";
        case RaidErrorCode::HardTierLocked: return "hard_tier_locked";
        case RaidErrorCode::HardStartConfirmationRequired: return "hard_start_confirmation_required";
        default: return "raid_operation_rejected_unknown";
    }
}

// Any value other than Hard becomes Normal, so an unknown number in the enum can't select the
// harder tier.
RaidDifficulty RaidDifficultySelectorPolicy::Normalize(RaidDifficulty difficulty) {
    return difficulty == RaidDifficulty::Hard ? RaidDifficulty::Hard : RaidDifficulty::Normal;
}
std::string RaidDifficultySelectorPolicy::Label(RaidDifficulty difficulty) {
    return Normalize(difficulty) == RaidDifficulty::Hard ? "HARD" : "NORMAL";
}
std::string RaidDifficultySelectorPolicy::StartButtonLabel(RaidDifficulty d) { return "START " + Label(d) + " RAID"; }
std::string RaidDifficultySelectorPolicy::StartingLabel(RaidDifficulty d) { return "STARTING " + Label(d) + "..."; }

// The service must offer Hard and match both contract numbers exactly; a newer revision is refused
// just like an older one.
bool RaidDifficultySelectorPolicy::SupportsHard(const RaidStatusView* status) {
    return status && status->hardTierAvailable && status->raidTierContractVersion == RaidDifficultyContract::Version &&
           status->raidTierCombatRevision == RaidDifficultyContract::HardCombatRevision;
}
// The unlock flag alone isn't enough; at least one recorded Normal kill must back it.
bool RaidDifficultySelectorPolicy::IsHardUnlocked(const RaidStatusView* status) {
    return status && status->hardTierUnlocked && status->normalDuzezoKills > 0;
}
bool RaidDifficultySelectorPolicy::CanChange(const RaidStatusView* status, bool startInFlight, bool savingAttempt) {
    return !startInFlight && !savingAttempt && status && !status->noGuild && status->isLeader &&
           status->state == RaidState::Idle;
}
// Normal needs no more than the right to change; Hard also needs the service's support and the
// guild's unlock.
bool RaidDifficultySelectorPolicy::CanChoose(const RaidStatusView* status, RaidDifficulty difficulty,
                                             bool startInFlight, bool savingAttempt) {
    if (!CanChange(status, startInFlight, savingAttempt)) return false;
    return Normalize(difficulty) == RaidDifficulty::Normal || (SupportsHard(status) && IsHardUnlocked(status));
}
// Hard's availability is checked whichever tier is selected, so a Normal selection also shows the
// unlock hint until Hard is open.
std::string RaidDifficultySelectorPolicy::Hint(const RaidStatusView* status, RaidDifficulty difficulty) {
    if (!status || status->noGuild) return "";
    if (status->state != RaidState::Idle) return "SELECTED BY GUILD LEADER";
    if (!SupportsHard(status)) return "AVAILABLE AFTER RAID SERVICE UPDATE";
    if (!IsHardUnlocked(status)) {
        return status->hardTierUnlockMessage.empty() ? "DEFEAT NORMAL DUZEZO ONCE TO UNLOCK HARD"
                                                     : ToUpper(status->hardTierUnlockMessage);
    }
    if (!status->isLeader) return "LEADER CHOOSES AT START";
    const bool hard = Normalize(difficulty) == RaidDifficulty::Hard;
    // The target is at least 1, so an unset 0 never prints as "GUILD 0/0". With 12 members and a
    // target of 20 the line ends in "GUILD 12/20".
    const int target = std::max(1, hard ? status->hardTargetContributorCount : status->normalTargetContributorCount);
    const std::string headcount = status->guildMemberCount < target
                                      ? fmt::format("GUILD {}/{}", std::max(0, status->guildMemberCount), target)
                                      : "HEADCOUNT TARGET MET";
    return (hard ? "DUZOROR + ZURE SHARDS - " : "STANDARD RAID - ") + headcount;
}

}  // namespace qv
