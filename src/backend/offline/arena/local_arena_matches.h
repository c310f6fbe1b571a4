// The offline arena's matches from ticket to result. A journal holds either the open ticket or the last settled attack,
// so that a settlement cut short reaches the profile on the next load and a repeated result is answered again.
#pragma once

#include <optional>
#include <string>

#include "core/records/arena_records.h"

namespace qv {

struct BattleSubmission;
struct PlayerProfile;

struct LocalArenaJournal {
    int version = 0;
    std::string ownerPlayerId;
    std::optional<ArenaMatchTicketSnapshot> activeTicket;
    std::string completedTicket;
    std::string completedTargetPlayerId;
    bool completedReportedWin = false;
    std::optional<LadderAttackResult> completedResult;
    // The values that the settled attack gives the profile, and whether they have yet to be saved there.
    bool profileCommitPending = false;
    int committedPvpRating = 0;
    int committedPvpWins = 0;
    int committedPvpLosses = 0;
    int committedPvpDailyAttacks = 0;
    int committedLadderRank = 0;
    int committedLadderBestRank = 0;

    QV_RECORD(version, ownerPlayerId, activeTicket, completedTicket, completedTargetPlayerId, completedReportedWin,
              completedResult, profileCommitPending, committedPvpRating, committedPvpWins, committedPvpLosses,
              committedPvpDailyAttacks, committedLadderRank, committedLadderBestRank)
};

class LocalArenaMatches {
public:
    static constexpr const char* LOCAL_ARENA_JOURNAL_KEY_PREFIX = "local_arena_v2_journal_";
    static constexpr int LOCAL_ARENA_JOURNAL_VERSION = 1;

    // Does nothing when this owner's journal is loaded already. Everything else expects one to be.
    void LoadJournal(const std::string& ownerId);
    void ApplyPendingCommit(PlayerProfile& profile);

    // True when the match may start: its ticket is then in the arena context, and its id in the submission.
    bool Begin(PlayerProfile& profile, BattleSubmission& submission);
    LadderAttackResult Settle(PlayerProfile& profile, const std::string& targetPlayerId, bool attackerWon);

private:
    std::string JournalKey() const;
    LocalArenaJournal EmptyJournal() const;
    void RewriteJournal() const;
    void DropTicket();

    bool CanReuseTicket(const BattleSubmission& submission) const;
    bool ReuseTicket(BattleSubmission& submission);

    LadderAttackResult AnswerWithoutTicket(const std::string& targetPlayerId, bool attackerWon) const;
    // Nothing when a result for this target may be settled under the open ticket.
    std::optional<LadderAttackResult> CheckTicket(const std::string& targetPlayerId);
    void Commit(PlayerProfile& profile, LadderAttackResult& result, bool reportedWin, int opponentRating);

    LocalArenaJournal _journal;
};

}  // namespace qv
