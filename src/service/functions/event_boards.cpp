/*
 * Reads an event's score board from the store and turns it into ranks and pages for the calling
 * player. The store counts places from 0 and the records count ranks from 1, and the shift between
 * them is made here. EventBoardPage builds the caller's own row from StandingOf, so that row and
 * an event's status agree on score and rank.
 */
#include "service/functions/event_boards.h"

#include "core/profile/player_profile.h"
#include "service/functions/function.h"
#include "service/store/store.h"

namespace qv::service {

BoardStanding StandingOf(FunctionCall& call, const std::string& eventId) {
    if (eventId.empty()) return {};
    const std::optional<BoardEntry> entry = call.store.FindScore(eventId, call.playerId);
    // A stored score of 0 or less counts as no score, so the player gets rank 0 and no row of
    // their own.
    if (!entry || entry->value <= 0) return {};
    const std::optional<int64_t> place = call.store.PlaceOf(eventId, call.playerId);
    // Place 0 becomes rank 1.
    return {static_cast<int>(entry->value), place ? static_cast<int>(*place) + 1 : 0};
}

std::string DisplayNameOf(FunctionCall& call) {
    const std::optional<AccountRecord> account = call.store.FindAccount(call.playerId);
    return account && !account->displayName.empty() ? account->displayName : call.profile.displayName;
}

LadderPage EventBoardPage(FunctionCall& call, const std::string& eventId, int start, int count) {
    LadderPage page{.success = true, .totalPlayers = static_cast<int>(call.store.CountScores(eventId))};
    int rank = start;
    // With `start` 11 and `count` 10 the store skips 10 rows, and the rows it gives are ranked 11
    // to 20.
    for (const BoardEntry& entry : call.store.TopScores(eventId, start - 1, count)) {
        const Json extra = Json::Parse(entry.extraJson).value_or(Json::Object());
        page.entries.push_back(std::make_shared<LadderEntry>(LadderEntry{.playerId = entry.playerId,
                                                                         .displayName = extra["displayName"].AsString(),
                                                                         .rank = rank++,
                                                                         .rating = static_cast<int>(entry.value),
                                                                         .isYou = entry.playerId == call.playerId}));
    }
    // Looked up apart from the page, so a caller ranked far below it still gets a row; one who is
    // on the page appears in both. This row takes the current name, while the page's rows show the
    // name saved with the score.
    if (const BoardStanding you = StandingOf(call, eventId); you.rank > 0) {
        page.youEntry = std::make_shared<LadderEntry>(LadderEntry{.playerId = call.playerId,
                                                                  .displayName = DisplayNameOf(call),
                                                                  .rank = you.rank,
                                                                  .rating = you.score,
                                                                  .isYou = true});
    }
    return page;
}

}  // namespace qv::service
