/*
 * Keeps the ladder as rows of text in the caller's transaction. One table holds a row for each
 * rank, a row for each player and the ladder's size; another holds the saved defences. Put writes
 * the first two as a pair, and Join adds a player below the last rank, filling an empty ladder
 * beforehand. Code that moves players should call LockForMove before it reads the positions it
 * will change.
 */
#include "service/social/arena_ladder.h"

#include "arena/rules/local_ladder_opponents.h"
#include "base/strings.h"
#include "service/store/store.h"

namespace qv::service {
namespace {

constexpr const char* kTable = "arena_ladder";
constexpr const char* kDefenses = "arena_defenses";
constexpr const char* kSizeKey = "meta:size";

// Zero-padded so that the keys sort as text in rank order: 7 gives "rank:00000007", ahead of
// "rank:00000010".
std::string RankKey(int position) { return fmt::format("rank:{:08}", position); }
std::string PlayerKey(const std::string& playerId) { return "player:" + playerId; }

}  // namespace

void ArenaLadder::LockForMove() { _store.FindRowForUpdate(kTable, kSizeKey); }

int ArenaLadder::Size() {
    const std::optional<std::string> size = _store.FindRow(kTable, kSizeKey);
    return size ? ParseInt(*size).value_or(0) : 0;
}

std::optional<int> ArenaLadder::PositionOf(const std::string& playerId) {
    const std::optional<std::string> row = _store.FindRow(kTable, PlayerKey(playerId));
    if (!row) return std::nullopt;
    return ParseInt(*row);
}

std::optional<LadderSlot> ArenaLadder::At(int position) {
    const std::optional<std::string> row = _store.FindRow(kTable, RankKey(position));
    return row ? FromJsonText<LadderSlot>(*row) : std::nullopt;
}

// Overwrites whoever held the rank but leaves that player's own row alone, so a swap needs a Put
// for each of the two.
void ArenaLadder::Put(int position, const LadderSlot& slot) {
    _store.SaveRow(kTable, {RankKey(position), ToJsonText(slot)});
    _store.SaveRow(kTable, {PlayerKey(slot.playerId), std::to_string(position)});
}

// Ranks without a readable slot are skipped, so an index in the result need not match a position.
std::vector<LadderSlot> ArenaLadder::Range(int first, int last) {
    std::vector<LadderSlot> slots;
    for (int position = first; position <= last; ++position) {
        if (std::optional<LadderSlot> slot = At(position)) slots.push_back(std::move(*slot));
    }
    return slots;
}

void ArenaLadder::SeedIfEmpty() {
    if (Size() > 0) return;
    const std::vector<LadderEntry> defenders = LocalLadderOpponents::Generate(kGeneratedDefenders);
    for (size_t position = 0; position < defenders.size(); ++position) {
        Put(static_cast<int>(position),
            {.playerId = defenders[position].playerId, .generated = true, .row = defenders[position]});
    }
    _store.SaveRow(kTable, {kSizeKey, std::to_string(defenders.size())});
}

// A player already on the ladder keeps the place and the stored row; `shown` is then unused. The
// very first to join finds size 0: seeding fills positions 0 to 118, the player gets 119 and the
// size becomes 120.
int ArenaLadder::Join(const std::string& playerId, const LadderEntry& shown) {
    if (const std::optional<int> position = PositionOf(playerId)) return *position;
    LockForMove();
    SeedIfEmpty();
    const int position = Size();
    LadderEntry row = shown;
    row.playerId = playerId;
    Put(position, {.playerId = playerId, .row = row});
    _store.SaveRow(kTable, {kSizeKey, std::to_string(position + 1)});
    return position;
}

// The rank row and the size stay as they are, so the rank still names this player until the caller
// puts another slot there.
void ArenaLadder::Forget(const std::string& playerId) {
    _store.DeleteRow(kTable, PlayerKey(playerId));
    _store.DeleteRow(kDefenses, playerId);
}

std::optional<ArenaDefense> ArenaLadder::DefenseOf(const std::string& playerId) {
    const std::optional<std::string> row = _store.FindRow(kDefenses, playerId);
    return row ? FromJsonText<ArenaDefense>(*row) : std::nullopt;
}

void ArenaLadder::SaveDefense(const std::string& playerId, const ArenaDefense& defense) {
    _store.SaveRow(kDefenses, {playerId, ToJsonText(defense)});
}

}  // namespace qv::service
