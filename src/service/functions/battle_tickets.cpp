/*
 * Turns a player's approval into JSON rows and back through the caller's transaction, and judges
 * its age against a time the caller passes in. Settling writes two rows, and reading a verdict
 * back depends on the flag in the first.
 */
#include "service/functions/battle_tickets.h"

#include "base/hash.h"
#include "service/store/store.h"

namespace qv::service {
namespace {

constexpr const char* kTable = "battle_tickets";
constexpr const char* kVerdicts = "battle_verdicts";

DateTime IssuedAt(const OpenBattle& battle) { return DateTime::FromUnixMilliseconds(battle.issuedMs); }

}  // namespace

bool OpenBattle::IsExpired(DateTime now) const { return now - IssuedAt(*this) > kBattleTicketLifetime; }

// Squad order counts: the same heroes listed differently are a new start. A repeat exactly two
// minutes old still matches.
bool OpenBattle::IsRepeatOf(const std::string& stage, const std::vector<std::string>& heroes, DateTime now) const {
    return !IsSettled() && stageId == stage && squad == heroes && now - IssuedAt(*this) <= kBattleStartRepeatWindow;
}

std::optional<OpenBattle> LoadOpenBattle(Transaction& store, const std::string& playerId) {
    const std::optional<std::string> row = store.FindRow(kTable, playerId);
    return row ? FromJsonText<OpenBattle>(*row) : std::nullopt;
}

void SaveOpenBattle(Transaction& store, const std::string& playerId, const OpenBattle& battle) {
    store.SaveRow(kTable, {playerId, ToJsonText(battle)});
}

void SettleOpenBattle(Transaction& store, const std::string& playerId, OpenBattle& battle, std::string verdict) {
    battle.settled = true;
    // Once cleared, only `settled` marks the battle as closed, so it must be set before the save.
    battle.verdict.clear();
    SaveOpenBattle(store, playerId, battle);
    store.SaveRow(kVerdicts, {playerId, std::move(verdict)});
}

std::string VerdictOf(Transaction& store, const std::string& playerId, const OpenBattle& battle) {
    if (!battle.verdict.empty()) return battle.verdict;
    // The verdict row outlives a new approval, so without this check an open battle would answer
    // with the previous one's verdict.
    return battle.settled ? store.FindRow(kVerdicts, playerId).value_or("") : "";
}

std::string PartySnapshotId(const std::string& stageId, const std::vector<std::string>& squad) {
    std::string text = stageId;
    // The separator keeps heroes "ab", "c" from hashing like "a", "bc".
    for (const std::string& hero : squad) text += '\x1f' + hero;
    return "sha256:" + Sha256Hex(text);
}

}  // namespace qv::service
