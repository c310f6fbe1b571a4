// What the offline boards share: generated names, the player's own row, and cutting a page out of ranked rows.
#pragma once

#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/records/arena_records.h"

namespace qv {

class SeededRandom;
struct PlayerProfile;

// One row of a board that ranks by score.
struct StatRow {
    std::string playerId;
    std::string displayName;
    int score = 0;

    QV_RECORD(playerId, displayName, score)
};

struct NameTable {
    std::span<const std::string_view> firstNames;
    std::span<const std::string_view> lastNames;

    std::string Draw(SeededRandom& random) const;
};

namespace LocalBoard {

inline constexpr const char* YouId = "__you__";
inline constexpr int BotCount = 40;

enum class Ties { ByName, YouFirst };

std::string DisplayName(const PlayerProfile* profile);
// The prefix followed by three digits.
std::string BotId(std::string_view prefix, int index);
// Writes the player's name and score, never below 0, into the player's row, which is added if need be.
void UpsertYou(std::vector<StatRow>& rows, const PlayerProfile* profile, int score);
// Sorts the rows, best first, and answers a page of them.
LadderPage RankAndPage(std::vector<StatRow>& rows, Ties ties, int startRank, int count);
// At least one row from `startRank` on, as far as there are any. Positions count from 0; `yourPosition` may be -1.
LadderPage Page(int total, int yourPosition, int startRank, int count,
                const std::function<std::shared_ptr<LadderEntry>(int position)>& entryAt);

// -1 when there is no such row.
template <class Row>
int PositionOf(const std::vector<Row>& rows, std::string_view playerId) {
    for (size_t position = 0; position < rows.size(); ++position) {
        if (rows[position].playerId == playerId) return static_cast<int>(position);
    }
    return -1;
}

}  // namespace LocalBoard
}  // namespace qv
