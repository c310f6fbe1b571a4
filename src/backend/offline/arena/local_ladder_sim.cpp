/*
 * Keeps the whole ladder in one process-wide store that is loaded on first use, and answers
 * queries from it by position. Calls load the store first, and those that depend on the player's
 * current state also copy the profile into the player's row. An attack moves rows, remembers its
 * ticket and result, and saves both together, so asking again with that ticket repeats the answer
 * without another move. Syncing the player's row does not save by itself; resolving an attack,
 * saving a defence and repairing rows do.
 */
#include "backend/offline/arena/local_ladder_sim.h"

#include "arena/ladder_manager.h"
#include "arena/pvp_manager.h"
#include "arena/rules/arena_combat_snapshot_contract.h"
#include "arena/rules/arena_ladder_moves.h"
#include "arena/rules/local_ladder_opponents.h"
#include "base/collections.h"
#include "base/strings.h"
#include "core/power/arena_power_model_v2.h"
#include "core/profile/player_profile.h"
#include "events/weekly_arena_event_schedule.h"
#include "platform/stored_record.h"

namespace qv {
namespace {

using Contract = ArenaCombatSnapshotContract;

constexpr int LOCAL_SCHEMA_VERSION = 3;

// The rows and the last resolved attack are one record on purpose: stored apart, a run ending
// between two saves could leave moved rows with no memory of the ticket that moved them, and a
// retry would move them again.
struct LadderStore {
    int schemaVersion = 0;  // stays 0 until there are heroes to fill the defences with
    int powerModelVersion = 0;
    std::vector<LadderEntry> rows;  // a row's rank is its position plus one
    std::string lastResolvedTicket;
    std::string lastResolvedTargetPlayerId;
    bool lastResolvedAttackerWon = false;
    std::string lastResolvedMovementMode;
    LadderAttackResult lastResolvedResult;

    int PositionOf(std::string_view playerId) const { return LocalBoard::PositionOf(rows, playerId); }
    int YourPosition() const { return PositionOf(LocalLadderSim::YOU_ID); }
    LadderEntry* YourRow() { return FindBy(rows, &LadderEntry::playerId, LocalLadderSim::YOU_ID); }
    void Save() const { SaveStoredRecord(LocalLadderSim::PREF_KEY, *this); }

    // A player who is not found has a negative position, which gives null here, so callers need no
    // check of their own. Rank and isYou are set on the copy, because the values in a stored row
    // do not follow its moves: position 0 gives rank 1, position 119 gives rank 120.
    std::shared_ptr<LadderEntry> EntryAt(int position) const {
        if (position < 0 || position >= Count(rows)) return nullptr;
        auto entry = std::make_shared<LadderEntry>(rows[position]);
        entry->rank = position + 1;
        entry->isYou = entry->playerId == LocalLadderSim::YOU_ID;
        return entry;
    }

    QV_RECORD(schemaVersion, powerModelVersion, rows, lastResolvedTicket, lastResolvedTargetPlayerId,
              lastResolvedAttackerWon, lastResolvedMovementMode, lastResolvedResult)
};

// Without rows until it is loaded.
LadderStore store;

// Levels, stars and gear run parallel to defenseHeroIds, so the ids must be set before this call,
// and the old lists cleared or the new values would be appended to them. A hero that the profile
// does not own, or a null profile, counts as level 1 with 1 star.
void FillDefenseMeta(LadderEntry& you, const PlayerProfile* profile) {
    const PlayerProfile nobody;
    const PlayerProfile& owner = profile ? *profile : nobody;
    you.defenseHeroLevels.clear();
    you.defenseHeroStars.clear();
    you.defenseGearBonuses.clear();
    for (const std::string& heroId : you.defenseHeroIds) {
        const OwnedHeroData* hero = owner.FindOwnedHero(heroId);
        you.defenseHeroLevels.push_back(hero ? hero->level : 1);
        you.defenseHeroStars.push_back(hero ? hero->stars : 1);
        you.defenseGearBonuses.push_back(PvPManager::BuildGearBonusSnapshot(owner, heroId));
    }
    you.teamPower = ArenaPowerModelV2::ComputeOwnedTeamPower(you.defenseHeroIds, owner);
}

// The player starts at the bottom: 119 opponents take positions 0 to 118, and the player's row
// lands on 119, which is rank 120. Without heroes the schema version is 0, so EnsureLoaded repairs
// the rows once there are some.
LadderStore BuildInitialLadder(const PlayerProfile* profile) {
    LadderStore ladder{.schemaVersion = LocalLadderOpponents::HasHeroes() ? LOCAL_SCHEMA_VERSION : 0,
                       .powerModelVersion = ArenaPowerModelV2::Version,
                       .rows = LocalLadderOpponents::Generate(LocalLadderSim::LADDER_SIZE - 1)};
    ladder.rows.push_back({.playerId = LocalLadderSim::YOU_ID,
                           .displayName = LocalBoard::DisplayName(profile),
                           .rating = profile ? profile->pvpRating : PvPManager::STARTING_RATING,
                           .isYou = true});
    return ladder;
}

// Rows are changed in place and keep their order, so a new schema or power model does not cost the
// player the rank already reached.
void RepairAndRecomputeStoredRows(const PlayerProfile* profile) {
    for (LadderEntry& row : store.rows) {
        if (row.playerId == LocalLadderSim::YOU_ID) {
            FillDefenseMeta(row, profile);
        } else {
            LocalLadderOpponents::Repair(row);
        }
    }
    store.schemaVersion = LOCAL_SCHEMA_VERSION;
    store.powerModelVersion = ArenaPowerModelV2::Version;
    store.Save();
}

void EnsureLoaded(const PlayerProfile* profile) {
    if (store.rows.empty()) store = LoadStoredRecord<LadderStore>(LocalLadderSim::PREF_KEY).value_or(LadderStore{});
    if (store.rows.empty()) store = BuildInitialLadder(profile);
    const bool isCurrent =
        store.schemaVersion == LOCAL_SCHEMA_VERSION && store.powerModelVersion == ArenaPowerModelV2::Version;
    // While there are no heroes the old versions are left standing, so that a later call tries
    // again.
    if (!isCurrent && LocalLadderOpponents::HasHeroes()) RepairAndRecomputeStoredRows(profile);
}

void LoadAndSyncYourRow(const PlayerProfile* profile) {
    EnsureLoaded(profile);
    LadderEntry* you = store.YourRow();
    if (!profile || !you) return;
    you->displayName = LocalBoard::DisplayName(profile);
    you->rating = profile->pvpRating;
    // An empty defence team in the profile does not clear the row: the defence stored there stays,
    // with its levels and power.
    if (profile->pvpDefenseTeam.empty()) return;
    you->defenseHeroIds = profile->pvpDefenseTeam;
    FillDefenseMeta(*you, profile);
}

// A known ticket is answered only for the same target, outcome and movement. A remembered result
// without a mode counts as a swap, matching how ResolveAttack reduces modes to two.
LadderAttackResult Replay(std::string_view targetPlayerId, bool attackerWon, std::string_view mode) {
    if (store.lastResolvedTargetPlayerId != targetPlayerId || store.lastResolvedAttackerWon != attackerWon ||
        OrElse(store.lastResolvedMovementMode, Contract::SwapMovementMode) != mode) {
        return {.errorMessage = "Local Arena replay does not match its resolved result",
                .errorCode = "request_mismatch"};
    }
    LadderAttackResult result = store.lastResolvedResult;
    result.alreadyProcessed = true;
    return result;
}

}  // namespace

LadderPage LocalLadderSim::GetPage(int startRank, int count, const PlayerProfile* profile) {
    LoadAndSyncYourRow(profile);
    return LocalBoard::Page(Count(store.rows), store.YourPosition(), startRank, count,
                            [](int position) { return store.EntryAt(position); });
}

LadderPage LocalLadderSim::GetChallengeCandidates(const PlayerProfile* profile, int scoringVersion) {
    // GetYou also loads the store, so it has to come before the row count is read.
    const std::shared_ptr<LadderEntry> you = GetYou(profile);
    LadderPage page{.success = true,
                    .totalPlayers = Count(store.rows),
                    .arenaEventScoringVersion = std::max(1, scoringVersion),
                    .arenaChallengeRulesVersion = LadderManager::ChallengeRulesVersion,
                    .youEntry = you};
    if (!you) return page;
    for (const int rank : LadderManager::CandidateRanks(you->rank, scoringVersion)) {
        // Ranks outside the ladder give null and are skipped, as is the player's own row.
        if (auto entry = store.EntryAt(rank - 1); entry && !entry->isYou) page.entries.push_back(std::move(entry));
    }
    return page;
}

std::shared_ptr<LadderEntry> LocalLadderSim::GetYou(const PlayerProfile* profile) {
    LoadAndSyncYourRow(profile);
    return store.EntryAt(store.YourPosition());
}

std::shared_ptr<LadderEntry> LocalLadderSim::GetByPlayerId(std::string_view playerId, const PlayerProfile* profile) {
    // The player's row is not synced here, so looking up YOU_ID this way may show an older name,
    // rating or defence than GetYou does.
    EnsureLoaded(profile);
    return store.EntryAt(store.PositionOf(playerId));
}

int LocalLadderSim::GetYourRank(const PlayerProfile* profile) {
    EnsureLoaded(profile);
    return store.YourPosition() + 1;
}

LadderAttackResult LocalLadderSim::ResolveAttack(const std::string& resultTicket, const std::string& targetPlayerId,
                                                 bool attackerWon, std::string_view movementMode,
                                                 const PlayerProfile* profile) {
    LoadAndSyncYourRow(profile);
    // Whatever does not insert is treated as a swap. The reduced mode is what gets stored, so a
    // replay compares like with like.
    const char* mode =
        ArenaLadderMoves::Inserts(movementMode) ? Contract::InsertMovementMode : Contract::SwapMovementMode;
    if (!resultTicket.empty() && resultTicket == store.lastResolvedTicket) {
        return Replay(targetPlayerId, attackerWon, mode);
    }
    const int you = store.YourPosition();
    const int target = store.PositionOf(targetPlayerId);
    if (you < 0 || target < 0) return {.errorMessage = "Ladder row not found", .attackerWon = attackerWon};

    const LadderMove move = ArenaLadderMoves::Plan(you, target, attackerWon);
    ArenaLadderMoves::Apply(move, mode, store.rows);
    // The opponent's rank comes from the position found before the rows moved: a target at
    // position 41 is reported as rank 42, even when the attack has since pushed it down.
    const LadderAttackResult result{.success = true,
                                    .attackerWon = attackerWon,
                                    .oldRank = move.oldRank,
                                    .newRank = move.newRank,
                                    .positionsSwapped = move.positionsSwapped,
                                    .arenaEventOpponentRank = target + 1};
    // Losses are remembered as well. An attack without a ticket leaves the earlier memory in
    // place, so that ticket can still be replayed.
    if (!resultTicket.empty()) {
        store.lastResolvedTicket = resultTicket;
        store.lastResolvedTargetPlayerId = targetPlayerId;
        store.lastResolvedAttackerWon = attackerWon;
        store.lastResolvedMovementMode = mode;
        store.lastResolvedResult = result;
    }
    store.Save();
    return result;
}

void LocalLadderSim::FinalizeResolvedAttack(std::string_view resultTicket, const LadderAttackResult& result) {
    // Only the last ticket has a remembered result, so a result for an older one is ignored.
    if (resultTicket.empty() || store.lastResolvedTicket != resultTicket) return;
    store.lastResolvedResult = result;
    store.Save();
}

void LocalLadderSim::SaveDefense(const std::vector<std::string>& heroIds, const PlayerProfile* profile) {
    EnsureLoaded(profile);
    LadderEntry* you = store.YourRow();
    if (!you) return;
    you->defenseHeroIds = heroIds;
    FillDefenseMeta(*you, profile);
    store.Save();
}

// The next call reads the stored record again. Changes to the player's row that were not saved are
// lost, but syncing takes them from the profile again.
void LocalLadderSim::DropCachedStore() { store = {}; }

void LocalLadderSim::DebugReset() {
    // Both copies have to go: with the rows still in memory, the next save would write the old
    // ladder back. The following call then builds a new one.
    DropCachedStore();
    Prefs::DeleteKey(PREF_KEY);
    Prefs::Save();
}

}  // namespace qv
