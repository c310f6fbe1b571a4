// The one arena ladder that every player shares: who holds each rank, and each defender's frozen team.
//
// Rank rows ("rank:00000001") name the player at that rank, player rows ("player:ID") the rank of a player, and each
// move rewrites both for every rank it changes, inside the caller's transaction. The first players find the ladder
// filled with the offline game's generated defenders ("ai_..."), marked as generated, so that there is someone to
// climb past; a new player joins at the bottom.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "base/record.h"
#include "core/records/arena_records.h"

namespace qv::service {

class Transaction;

struct LadderSlot {
    std::string playerId;
    bool generated = false;
    LadderEntry row;  // the shown row: name, rating and, for a generated defender, its whole defence

    QV_RECORD(playerId, generated, row)
};

// A real player's defence as it was frozen when it was saved.
struct ArenaDefense {
    std::vector<std::string> heroIds;
    ArenaTeamCombatSnapshot team;

    QV_RECORD(heroIds, team)
};

class ArenaLadder {
public:
    static constexpr int kGeneratedDefenders = 119;

    explicit ArenaLadder(Transaction& store) : _store(store) {}

    int Size();
    // Holds every other change of the ladder back until the transaction ends.
    void LockForMove();
    // 0-based; none for a player who has not joined.
    std::optional<int> PositionOf(const std::string& playerId);
    std::optional<LadderSlot> At(int position);
    void Put(int position, const LadderSlot& slot);
    // The player's position, joining at the bottom first when need be.
    int Join(const std::string& playerId, const LadderEntry& shown);
    // The slots of positions `first` to `last`.
    std::vector<LadderSlot> Range(int first, int last);

    // Forgets who the player was on the ladder (the player's row and defence); whoever holds the rank is the caller's
    // to put there.
    void Forget(const std::string& playerId);

    std::optional<ArenaDefense> DefenseOf(const std::string& playerId);
    void SaveDefense(const std::string& playerId, const ArenaDefense& defense);

private:
    void SeedIfEmpty();

    Transaction& _store;
};

}  // namespace qv::service
