/*
 * Sorts the code of a battle result that was not saved into expired, unconfirmed or unanswered,
 * and checks the wording that each reason gets on the panel, in the notice and in the arena. Only
 * an unanswered result may tell the player to reconnect.
 */
#include "battle/rules/refused_result_texts.h"

#include <gtest/gtest.h>

namespace qv {
namespace {

using namespace RefusedResultTexts;

TEST(RefusedResultTexts, TellAnExpiredBattleFromOneNotConfirmedAndOnlyTheUnansweredToReconnect) {
    // Letter case and word order must not matter: "ticket_expired", "TICKET_EXPIRED" and
    // "ExpiredTicket" are one reason. An empty code counts as unanswered.
    const struct {
        const char* code;
        Why why;
    } codes[] = {{"ticket_expired", Why::Expired},
                 {"TICKET_EXPIRED", Why::Expired},
                 {"ExpiredTicket", Why::Expired},
                 {"dungeon_rotation_ended", Why::Expired},
                 {"battle_integrity_review", Why::Unconfirmed},
                 {"invalid_victory", Why::Unconfirmed},
                 {"InvalidTicket", Why::Unconfirmed},
                 {"arena_match_hash_mismatch", Why::Unconfirmed},
                 {"", Why::Unanswered},
                 {"empty_result", Why::Unanswered},
                 {"timeout", Why::Unanswered}};
    for (const auto& [code, why] : codes) {
        EXPECT_EQ(WhyNotSaved(code), why) << code;
        const bool mayReconnect = why == Why::Unanswered;
        for (const std::string& text : {PanelLine(code, false), Notice(code, false), ArenaNotice(code, "")}) {
            // The first letter is left out so that the search finds the word both capitalized and
            // in lower case.
            EXPECT_EQ(text.find("econnect") != std::string::npos, mayReconnect) << code << ": " << text;
        }
    }
    EXPECT_EQ(PanelLine("ticket_expired", true), "The battle expired before it was saved. Energy restored.");
    EXPECT_EQ(PanelLine("", true), "Energy restored — safe to continue");
    EXPECT_EQ(Notice("battle_integrity_review", false),
              "The server could not confirm this victory, so it was not saved. Play the stage again to clear it.");
    // An arena refusal of its own kind keeps the service's words.
    EXPECT_EQ(ArenaNotice("ladder_closed", "The ladder is closed"), "The ladder is closed");
    // Here the service's words are replaced, because an expired match has a text of its own.
    EXPECT_EQ(ArenaNotice("ticket_expired", "Battle ticket expired"), "The match expired before its result was saved.");
}

}  // namespace
}  // namespace qv
