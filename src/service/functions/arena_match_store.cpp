/*
 * Keeps arena matches and defender locks as JSON rows in the caller's transaction, one match per
 * attacker and one lock per defender. A start reads the lock, judges its owner and expiry itself,
 * then saves its own; settling the match releases it by ticket.
 */
#include "service/functions/arena_match_store.h"

#include "service/store/store.h"

namespace qv::service {
namespace {

constexpr const char* kMatches = "arena_matches";
constexpr const char* kLocks = "arena_locks";

}  // namespace

std::optional<ArenaMatch> LoadArenaMatch(Transaction& store, const std::string& attackerId) {
    const std::optional<std::string> row = store.FindRow(kMatches, attackerId);
    return row ? FromJsonText<ArenaMatch>(*row) : std::nullopt;
}

void SaveArenaMatch(Transaction& store, const std::string& attackerId, const ArenaMatch& match) {
    store.SaveRow(kMatches, {attackerId, ToJsonText(match)});
}

std::optional<DefenderLock> LockDefender(Transaction& store, const std::string& defenderId) {
    const std::optional<std::string> row = store.FindRowForUpdate(kLocks, defenderId);
    return row ? FromJsonText<DefenderLock>(*row) : std::nullopt;
}

void SaveDefenderLock(Transaction& store, const std::string& defenderId, const DefenderLock& lock) {
    store.SaveRow(kLocks, {defenderId, ToJsonText(lock)});
}

void ReleaseDefender(Transaction& store, const std::string& defenderId, const std::string& ticket) {
    const std::optional<DefenderLock> lock = LockDefender(store, defenderId);
    // If the lock ran out and another attacker took the defender, the row holds a newer ticket,
    // and settling the older match must leave it alone.
    if (lock && lock->ticket == ticket) store.DeleteRow(kLocks, defenderId);
}

}  // namespace qv::service
