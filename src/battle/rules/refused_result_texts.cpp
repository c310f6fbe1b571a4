/*
 * Sorts a refusal code into one of three reasons and picks the player's sentence for it.
 * WhyNotSaved does the sorting against two fixed lists, and the four text functions each switch on
 * its answer. Expired and Unconfirmed return inside the switch, while Unanswered breaks out of it
 * to the fallback below. Nothing here keeps state between calls.
 */
#include "battle/rules/refused_result_texts.h"

#include <algorithm>
#include <array>

#include "base/strings.h"

namespace qv::RefusedResultTexts {
namespace {

// A ticket that ran out, or whose dungeon week ended, before the result came.
constexpr std::array<std::string_view, 3> kExpired{"ticket_expired", "expiredticket", "dungeon_rotation_ended"};

// The service played the fight again, or checked its claims, and they did not hold.
constexpr std::array<std::string_view, 14> kUnconfirmed{"battle_integrity_review",
                                                        "invalid_victory",
                                                        "invalid_telemetry",
                                                        "request_mismatch",
                                                        "schema_mismatch",
                                                        "invalid_team",
                                                        "invalid_stage",
                                                        "invalid_ticket",
                                                        "missing_ticket",
                                                        "arena_match_hash_mismatch",
                                                        "arena_result_endpoint_mismatch",
                                                        "arena_combat_revision_mismatch",
                                                        "invalidticket",
                                                        "invalidparty"};

// The service writes some codes in capitals, and the raid's in words run together.
template <std::size_t N>
bool In(const std::array<std::string_view, N>& codes, std::string_view code) {
    // Only the incoming code is lowered, so the lists must be spelled in lower case:
    // "TICKET_EXPIRED" finds "ticket_expired", but an entry with a capital in it would never
    // match.
    return std::ranges::find(codes, ToLower(code)) != codes.end();
}

}  // namespace

// An empty code and a code in neither list both give Unanswered, so a new code gets the reconnect
// texts until it is added to a list.
Why WhyNotSaved(std::string_view errorCode) {
    if (In(kExpired, errorCode)) return Why::Expired;
    if (In(kUnconfirmed, errorCode)) return Why::Unconfirmed;
    return Why::Unanswered;
}

std::string PanelLine(std::string_view errorCode, bool energyRefunded) {
    switch (WhyNotSaved(errorCode)) {
        case Why::Expired:
            return energyRefunded ? "The battle expired before it was saved. Energy restored."
                                  : "The battle expired before it was saved. Play it again to clear it.";
        // The refund flag is not read here: an unconfirmed victory shows this line whether or not
        // energy came back.
        case Why::Unconfirmed: return "The server could not confirm this victory. Play it again to clear it.";
        case Why::Unanswered: break;
    }
    return energyRefunded ? "Energy restored — safe to continue" : "Reconnect before trying again";
}

// Chooses as PanelLine does, in longer sentences that must stand without the panel around them; a
// change to one usually needs the same change in the other.
std::string Notice(std::string_view errorCode, bool energyRefunded) {
    switch (WhyNotSaved(errorCode)) {
        case Why::Expired:
            return energyRefunded ? "The battle expired, so its energy was restored."
                                  : "The battle expired before its result was saved. Play the stage again to clear it.";
        case Why::Unconfirmed:
            return "The server could not confirm this victory, so it was not saved. Play the stage again to clear it.";
        case Why::Unanswered: break;
    }
    return energyRefunded
               ? "The server did not answer, so the victory was not saved. Energy was restored."
               : "The server did not answer, so the victory was not saved. Reconnect before the next battle.";
}

// The service's message is used only for a code in neither list. An expired or unconfirmed code
// wins over a message that came with it.
std::string ArenaNotice(std::string_view errorCode, std::string_view serverMessage) {
    switch (WhyNotSaved(errorCode)) {
        case Why::Expired: return "The match expired before its result was saved.";
        case Why::Unconfirmed: return "The server could not confirm this match's result, so it was not saved.";
        case Why::Unanswered: break;
    }
    // An empty message is taken to mean that no answer came.
    if (!serverMessage.empty()) return std::string(serverMessage);
    return "The server did not answer, so the match's result was not saved. Reconnect before the next match.";
}

std::string RaidReason(std::string_view errorCode, std::string_view serverMessage) {
    switch (WhyNotSaved(errorCode)) {
        case Why::Expired: return "The attempt expired before its damage was saved, so none of it counts.";
        case Why::Unconfirmed: return "The server could not confirm this attempt's damage, so none of it counts.";
        case Why::Unanswered: break;
    }
    // Without a message this says that the attempt was not accepted, where ArenaNotice would say
    // that no answer came.
    return serverMessage.empty() ? "The raid server did not accept this attempt." : std::string(serverMessage);
}

}  // namespace qv::RefusedResultTexts
