// The journal, and the start of a match.
#include "backend/offline/arena/local_arena_matches.h"

#include "arena/ladder_manager.h"
#include "arena/pvp_context.h"
#include "arena/rules/arena_ticket_codec.h"
#include "backend/offline/arena/local_arena_tickets.h"
#include "backend/offline/arena/local_ladder_sim.h"
#include "backend/offline/local_profile_store.h"
#include "base/clock.h"
#include "base/log.h"
#include "base/strings.h"
#include "core/power/arena_power_model_v2.h"
#include "core/profile/player_profile.h"
#include "core/records/battle_records.h"
#include "events/weekly_arena_event_schedule.h"
#include "platform/stored_record.h"

namespace qv {
namespace {

using Contract = ArenaCombatSnapshotContract;

// Rank 0 stands for a missing ladder row, so both ranks must be above it. A lost attack passes
// too: success says that the ladder resolved the attack, not that the attacker won.
bool IsSettledResult(const LadderAttackResult& result) {
    return result.success && result.oldRank > 0 && result.newRank > 0 &&
           result.arenaTicketSchemaVersion == Contract::TicketSchemaVersion &&
           result.powerModelVersion == ArenaPowerModelV2::Version &&
           result.minimumWinRatioBp == ArenaPowerModelV2::MinimumWinRatioBp && result.attackerPower >= 1 &&
           result.defenderPower >= 1 && !result.matchHash.empty();
}

// AnswerWithoutTicket and ApplyPendingCommit use these fields without checking them again, so a
// stored journal has to pass here first.
bool HasValidCompletedPart(const LocalArenaJournal& journal) {
    return !journal.completedTicket.empty() && !journal.completedTargetPlayerId.empty() && journal.completedResult &&
           IsSettledResult(*journal.completedResult) && journal.committedPvpRating >= 0 &&
           journal.committedPvpWins >= 0 && journal.committedPvpLosses >= 0 && journal.committedPvpDailyAttacks >= 0 &&
           journal.committedPvpDailyAttacks <= PvPManager::MAX_DAILY_ATTACKS && journal.committedLadderRank > 0 &&
           journal.committedLadderBestRank > 0;
}

bool ReadsOurTickets(const BattleSubmission& submission) {
    return submission.arenaTicketSchemaVersion == Contract::TicketSchemaVersion &&
           submission.arenaSnapshotRevision == Contract::SnapshotRevision &&
           submission.arenaCombatRevision == Contract::CombatRevision && submission.arenaChallengeRulesVersion >= 0 &&
           submission.arenaChallengeRulesVersion <= Contract::ChallengeRulesVersion;
}

// The ticket id is written only once the context has accepted the ticket, so a refusal leaves the
// submission's ticket field as it was.
bool Install(const ArenaMatchTicketSnapshot& ticket, BattleSubmission& submission, std::string& error) {
    if (!PvPContext::ApplyAuthoritativeArenaMatchTicket(ticket, submission.stageId, submission.heroInstanceIds,
                                                        error)) {
        return false;
    }
    submission.ticket = ticket.ticket;
    return true;
}

}  // namespace

// For the owner "__local__" the key is "local_arena_v2_journal___local__".
std::string LocalArenaMatches::JournalKey() const { return LOCAL_ARENA_JOURNAL_KEY_PREFIX + _journal.ownerPlayerId; }

LocalArenaJournal LocalArenaMatches::EmptyJournal() const {
    return {.version = LOCAL_ARENA_JOURNAL_VERSION, .ownerPlayerId = _journal.ownerPlayerId};
}

void LocalArenaMatches::RewriteJournal() const {
    // With neither a ticket nor a result there is nothing to keep, and the stored key is deleted
    // rather than filled with an empty journal.
    if (_journal.activeTicket || _journal.completedResult) {
        SaveStoredRecord(JournalKey(), _journal);
        return;
    }
    Prefs::DeleteKey(JournalKey());
    Prefs::Save();
}

// A completed result stays in the journal and can still be answered.
void LocalArenaMatches::DropTicket() {
    _journal.activeTicket.reset();
    RewriteJournal();
    PvPContext::ClearAuthoritativeArenaMatchTicket();
}

void LocalArenaMatches::LoadJournal(const std::string& ownerId) {
    const std::string owner = OrElse(ownerId, "__local__");
    if (_journal.ownerPlayerId == owner) return;
    // The owner goes in first, because EmptyJournal and JournalKey both read it from _journal. The
    // previous owner's journal leaves memory but stays stored under its own key.
    _journal.ownerPlayerId = owner;
    _journal = EmptyJournal();

    std::string error;
    const std::optional<LocalArenaJournal> stored = LoadStoredRecord<LocalArenaJournal>(JournalKey(), &error);
    if (!error.empty()) Log::Warning("[Arena] Local result journal could not be read: {}", error);
    // An unreadable record goes on past this line, so that the rewrite at the end deletes it. One
    // with another version or owner ends the same way.
    if (!stored && error.empty()) return;

    if (stored && stored->version == LOCAL_ARENA_JOURNAL_VERSION && stored->ownerPlayerId == owner) {
        // A settled attack takes precedence over a ticket stored beside it, so the journal never
        // comes out of loading with both.
        if (HasValidCompletedPart(*stored)) {
            _journal = *stored;
            _journal.activeTicket.reset();
        } else if (stored->activeTicket && LocalArenaTickets::FindFault(*stored->activeTicket, owner).empty()) {
            _journal.activeTicket = stored->activeTicket;
        }
    }
    // Costs nothing when all that was stored has been kept.
    RewriteJournal();
}

// The committed figures are totals, not differences, so applying them twice gives the same
// profile. Say wins went from 4 to 5 and the run ended after the profile was saved but before the
// flag was cleared: the next call writes 5 again, not 6.
void LocalArenaMatches::ApplyPendingCommit(PlayerProfile& profile) {
    if (!_journal.profileCommitPending) return;
    profile.pvpRating = _journal.committedPvpRating;
    profile.pvpWins = _journal.committedPvpWins;
    profile.pvpLosses = _journal.committedPvpLosses;
    profile.pvpDailyAttacks = _journal.committedPvpDailyAttacks;
    profile.ladderRank = _journal.committedLadderRank;
    profile.ladderBestRank = _journal.committedLadderBestRank;
    LocalProfileStore::Save(profile);
    PvPManager::SyncPvpStateToPrefs(profile);
    // Must stay below the profile save. Cleared and stored earlier, the flag would be gone if the
    // run ended in between, and the attack's figures with it.
    _journal.profileCommitPending = false;
    RewriteJournal();
}

// The stage id contains the target's id, which FindFault has compared, so equal stages mean the
// same opponent. Rules versions count as equal when they normalise to the same value.
bool LocalArenaMatches::CanReuseTicket(const BattleSubmission& submission) const {
    const std::optional<ArenaMatchTicketSnapshot>& ticket = _journal.activeTicket;
    const auto rules = LadderManager::NormalizeChallengeRulesVersion;
    return ticket && LocalArenaTickets::FindFault(*ticket, _journal.ownerPlayerId).empty() &&
           ticket->expiresAtMs >= Clock::UtcNow().UnixMilliseconds() + ArenaTicketCodec::MinimumReusableLifetimeMs &&
           ticket->stageId == submission.stageId &&
           rules(ticket->arenaChallengeRulesVersion) == rules(submission.arenaChallengeRulesVersion) &&
           // NOLINTNEXTLINE(bugprone-unchecked-optional-access): FindFault has checked both teams
           Contract::HeroIdsOf(*ticket->attacker) == submission.heroInstanceIds;
}

bool LocalArenaMatches::ReuseTicket(BattleSubmission& submission) {
    std::string error;
    // NOLINTNEXTLINE(bugprone-unchecked-optional-access): only after CanReuseTicket
    if (Install(*_journal.activeTicket, submission, error)) return true;
    Log::Warning("[Arena] Local ticket reuse failed closed: {}", error);
    // Without this the next Begin would find the same ticket and fail on it again; now it issues a
    // new one.
    DropTicket();
    return false;
}

bool LocalArenaMatches::Begin(PlayerProfile& profile, BattleSubmission& submission) {
    const std::shared_ptr<LadderEntry> chosen = PvPContext::LadderTarget();
    if (!chosen || !ReadsOurTickets(submission) || !PvPManager::HasAttacksRemaining(profile)) return false;
    if (submission.stageId != std::string(Contract::kStagePrefix) + chosen->playerId) return false;

    const std::shared_ptr<LadderEntry> you = LocalLadderSim::GetYou(&profile);
    const std::shared_ptr<LadderEntry> target = LocalLadderSim::GetByPlayerId(chosen->playerId, &profile);
    const int scoringVersion = WeeklyArenaEventSchedule::ActiveScoringVersion(Clock::UtcNow());
    // Ranks are checked before an open ticket is reused, so a ticket does not help against a
    // target that is no longer within reach.
    if (!you || !target ||
        !LadderManager::IsOpponentRankChallengeableForRules(you->rank, target->rank, scoringVersion,
                                                            submission.arenaChallengeRulesVersion)) {
        return false;
    }
    if (CanReuseTicket(submission)) return ReuseTicket(submission);

    DropTicket();
    auto ticket = LocalArenaTickets::Issue(_journal.ownerPlayerId, profile, submission, you->rank, *target);
    if (!ticket) return false;
    if (std::string error; !Install(*ticket, submission, error)) {
        Log::Warning("[Arena] Local ticket failed closed: {}", error);
        return false;
    }
    // This discards the last result, which until here survived a failed issue. A commit still
    // pending would be lost with it, so ApplyPendingCommit has to run before Begin.
    _journal = EmptyJournal();
    _journal.activeTicket = std::move(ticket);
    RewriteJournal();
    return true;
}

}  // namespace qv
