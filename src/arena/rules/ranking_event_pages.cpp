/*
 * Brings a board's rows and the player's event status into agreement. Both entry points first drop
 * null and scoreless entries, which lets the later loops dereference the rest, and then write the
 * standing to the own row and the player's listed rows. The ranked path overwrites the scores,
 * while the relic path may first correct the status from the board.
 */
#include "arena/rules/ranking_event_pages.h"

#include <algorithm>
#include <memory>

#include "base/strings.h"
#include "core/records/arena_records.h"
#include "core/records/weekly_event_records.h"

namespace qv::RankingEventPages {
namespace {

bool Scoreless(const LadderEntry& entry) { return entry.rating < 1 && entry.teamPower < 1; }
int ScoreOf(const LadderEntry& entry) { return std::max(entry.rating, entry.teamPower); }

bool IsMine(const LadderEntry& entry, const Viewer& you) {
    // Without the check for an empty id, a viewer without one would match rows that have none
    // either.
    return entry.isYou || (!you.playerId.empty() && entry.playerId == you.playerId);
}

void DropScoreless(LadderPage& page) {
    std::erase_if(page.entries, [](const auto& entry) { return !entry || Scoreless(*entry); });
    if (page.youEntry && Scoreless(*page.youEntry)) page.youEntry.reset();
}

void Stand(LadderEntry& entry, const Viewer& you, int rank, int score) {
    if (!you.playerId.empty()) entry.playerId = you.playerId;
    if (Trim(entry.displayName).empty() && !Trim(you.displayName).empty()) entry.displayName = you.displayName;
    entry.rank = rank;
    // Both fields get the score, so ScoreOf returns it whichever one a row used before.
    entry.rating = entry.teamPower = std::max(0, score);
    entry.isYou = true;
}

LadderEntry& OwnRow(LadderPage& page) {
    if (!page.youEntry) page.youEntry = std::make_shared<LadderEntry>();
    return *page.youEntry;
}

// The player's ranked row with the highest score, the own row first.
const LadderEntry* BestRankedRow(const LadderPage& page, const Viewer& you) {
    const LadderEntry* best = page.youEntry && page.youEntry->rank >= 1 ? page.youEntry.get() : nullptr;
    for (const auto& entry : page.entries) {
        if (entry->rank < 1 || !IsMine(*entry, you)) continue;
        // A tie keeps the earlier find, so the own row wins over an equal listed one.
        if (!best || ScoreOf(*entry) > ScoreOf(*best)) best = entry.get();
    }
    return best;
}

}  // namespace

void ReconcileRanked(LadderPage& page, bool statusSucceeded, int score, int rank, const Viewer& you) {
    DropScoreless(page);
    if (!statusSucceeded || score <= 0 || rank <= 0) return;
    Stand(OwnRow(page), you, rank, score);
    for (const auto& entry : page.entries)
        if (IsMine(*entry, you)) Stand(*entry, you, rank, score);
}

void ReconcileRelic(LadderPage& page, WeeklyRelicEventStatus& status, const Viewer& you) {
    DropScoreless(page);
    if (!status.success || status.score <= 0) return;
    // With a pending status score of 500, a row at 520 and rank 12 turns the status into 520, rank
    // 12, no longer pending. A row at 450 leaves it pending, and the listed rows are removed
    // below.
    if (const LadderEntry* best = BestRankedRow(page, you);
        status.rankPending && best && ScoreOf(*best) >= status.score) {
        status.score = status.leaderboardScore = ScoreOf(*best);
        status.rank = status.leaderboardRank = best->rank;
        status.rankPending = false;
    }
    const auto stand = [&](LadderEntry& entry) {
        // Taking the larger score means a row that is ahead of the status is not lowered.
        Stand(entry, you, status.rankPending ? 0 : status.rank, std::max(ScoreOf(entry), status.score));
    };
    stand(OwnRow(page));
    if (status.rankPending) {
        std::erase_if(page.entries, [&](const auto& entry) { return IsMine(*entry, you); });
        return;
    }
    // The own row can be the same object as a listed one, and it was handled above.
    for (const auto& entry : page.entries)
        if (IsMine(*entry, you) && entry != page.youEntry) stand(*entry);
}

}  // namespace qv::RankingEventPages
