/*
 * Turns loose score rows into one page of a ranking. UpsertYou puts the player's row among the
 * others, then RankAndPage sorts them in place, finds the player and gives Page a callback that
 * builds an entry for a sorted position. Rank is nothing but position plus one, so the rows must
 * be complete before the sort. Page itself never sees a row, which lets it serve boards that keep
 * their entries in another form.
 */
#include "backend/offline/local_board.h"

#include "base/collections.h"
#include "base/math.h"
#include "base/seeded_random.h"
#include "base/strings.h"
#include "core/profile/player_profile.h"

namespace qv {

std::string NameTable::Draw(SeededRandom& random) const {
    const std::string_view first = firstNames[random.Next(Count(firstNames))];
    const std::string_view last = lastNames[random.Next(Count(lastNames))];
    return fmt::format("{} {}", first, last);
}

std::string LocalBoard::DisplayName(const PlayerProfile* profile) {
    return profile && !IsBlank(profile->displayName) ? profile->displayName : "You";
}

// Index 7 gives the prefix and 007. The padding is a minimum width, so 1000 would take four
// digits.
std::string LocalBoard::BotId(std::string_view prefix, int index) { return fmt::format("{}{:03}", prefix, index); }

void LocalBoard::UpsertYou(std::vector<StatRow>& rows, const PlayerProfile* profile, int score) {
    StatRow* you = FindBy(rows, &StatRow::playerId, YouId);
    (you ? *you : rows.emplace_back()) = {YouId, DisplayName(profile), std::max(0, score)};
}

LadderPage LocalBoard::RankAndPage(std::vector<StatRow>& rows, Ties ties, int startRank, int count) {
    StableSort(rows, [ties](const StatRow& a, const StatRow& b) {
        if (a.score != b.score) return a.score > b.score;
        // Applies when exactly one of the two is the player, so the order stays consistent.
        if (ties == Ties::YouFirst && (a.playerId == YouId) != (b.playerId == YouId)) return a.playerId == YouId;
        return CompareIgnoreCase(a.displayName, b.displayName) < 0;
    });
    return Page(Count(rows), PositionOf(rows, YouId), startRank, count, [&](int position) {
        const StatRow& row = rows[position];
        return std::make_shared<LadderEntry>(LadderEntry{.playerId = row.playerId,
                                                         .displayName = row.displayName,
                                                         .rank = position + 1,
                                                         .rating = row.score,
                                                         .teamPower = row.score,
                                                         .isYou = row.playerId == YouId});
    });
}

LadderPage LocalBoard::Page(int total, int yourPosition, int startRank, int count,
                            const std::function<std::shared_ptr<LadderEntry>(int position)>& entryAt) {
    LadderPage page{.success = true, .totalPlayers = total};
    // With 45 rows, rank 41 and count 10, first is 40 and end is 45, giving ranks 41 to 45. Rank
    // 60 is cut to 46, so first equals end and the page is empty.
    const int first = Clamp(startRank, 1, total + 1) - 1;
    const int end = std::min(total, SaturatingAdd(first, std::max(count, 1)));
    if (yourPosition >= 0) page.youEntry = entryAt(yourPosition);
    for (int position = first; position < end; ++position) {
        // The player's entry in the list and youEntry are one shared object.
        page.entries.push_back(position == yourPosition ? page.youEntry : entryAt(position));
    }
    return page;
}

}  // namespace qv
