/*
 * Holds the one arena match in progress in a single file-wide state that the static methods read
 * and write. Starting a match clears the previous one; a ladder match also keeps its LadderEntry
 * and passes it to LadderManager as the attack target. A match ticket may then replace the defence
 * shown with its frozen one, and is checked again when it is fetched for a given stage and team.
 * RecordResult stores the outcome, which survives Clear.
 */
#include "arena/pvp_context.h"

#include "arena/ladder_manager.h"
#include "arena/rules/arena_ticket_codec.h"

namespace qv {
namespace {

using PvPOpponent = PvPManager::PvPOpponent;

struct State {
    std::shared_ptr<const PvPOpponent> opponent;
    std::shared_ptr<LadderEntry> ladderTarget;
    std::optional<ArenaMatchTicketSnapshot> ticket;
    int lastRatingDelta = 0;
    bool lastBattleWon = false;
} state;

// Leaves abilityLevels empty; they are filled in when a ticket is applied.
PvPOpponent OpponentOf(const LadderEntry& entry) {
    return {.opponentId = entry.playerId,
            .displayName = entry.displayName,
            .rating = entry.rating,
            .teamPower = entry.teamPower,
            .defenseHeroIds = entry.defenseHeroIds,
            .heroLevels = entry.defenseHeroLevels,
            .heroStars = entry.defenseHeroStars,
            .gearBonuses = entry.defenseGearBonuses};
}

// Writes into the shared LadderEntry, so a caller of StartLadderMatch that still holds it sees the
// frozen values too. The three lists are refilled in one pass to keep them parallel.
void ShowFrozenDefense(const ArenaTeamCombatSnapshot& defender, LadderEntry& entry) {
    entry.teamPower = defender.teamPower;
    entry.defenseHeroIds = ArenaCombatSnapshotContract::HeroIdsOf(defender);
    entry.defenseHeroLevels.clear();
    entry.defenseHeroStars.clear();
    entry.defenseGearBonuses.clear();
    for (const ArenaHeroCombatSnapshot& hero : defender.heroes) {
        entry.defenseHeroLevels.push_back(hero.level);
        entry.defenseHeroStars.push_back(hero.stars);
        entry.defenseGearBonuses.push_back(ArenaTicketCodec::GearBonusOf(hero));
    }
}

// Reads state.ladderTarget without a null test; both callers make sure of a ladder match first.
bool IsForThisMatch(const ArenaMatchTicketSnapshot& ticket, std::string_view stageId,
                    const std::vector<std::string>& heroIds, std::string& error) {
    return ArenaCombatSnapshotContract::TryValidateMatch(&ticket, stageId, state.ladderTarget->playerId, &heroIds,
                                                         error);
}

}  // namespace

bool PvPContext::IsActiveMatch() { return state.opponent != nullptr; }
bool PvPContext::IsLadderMatch() { return state.ladderTarget != nullptr; }
std::shared_ptr<const PvPOpponent> PvPContext::Opponent() { return state.opponent; }
std::shared_ptr<LadderEntry> PvPContext::LadderTarget() { return state.ladderTarget; }
int PvPContext::LastRatingDelta() { return state.lastRatingDelta; }
bool PvPContext::LastBattleWon() { return state.lastBattleWon; }

void PvPContext::StartMatch(PvPOpponent opponent) {
    Clear();
    state.opponent = std::make_shared<PvPOpponent>(std::move(opponent));
    // Clear leaves the last result in place, so the rating change of the match before is zeroed
    // here.
    state.lastRatingDelta = 0;
}

void PvPContext::StartLadderMatch(std::shared_ptr<LadderEntry> target) {
    if (!target) return;
    StartMatch(OpponentOf(*target));
    // Must follow StartMatch, whose Clear resets the ladder target. The by-value parameter keeps
    // the entry alive through that, even if it is the current target again.
    state.ladderTarget = target;
    LadderManager::SetAttackTarget(std::move(target));
}

void PvPContext::RecordResult(int ratingDelta, bool won) {
    state.lastRatingDelta = ratingDelta;
    state.lastBattleWon = won;
}

void PvPContext::Clear() {
    state.ticket.reset();
    state.opponent.reset();
    state.ladderTarget.reset();
    LadderManager::ClearAttackTarget();
}

bool PvPContext::ApplyAuthoritativeArenaMatchTicket(const ArenaMatchTicketSnapshot& ticket,
                                                    std::string_view expectedStageId,
                                                    const std::vector<std::string>& expectedAttackerHeroIds,
                                                    std::string& error) {
    if (!IsLadderMatch()) {
        error = "No ladder opponent is active.";
        return false;
    }
    if (!IsForThisMatch(ticket, expectedStageId, expectedAttackerHeroIds, error)) return false;

    // IsForThisMatch has checked both teams.
    // NOLINTBEGIN(bugprone-unchecked-optional-access)
    ShowFrozenDefense(*ticket.defender, *state.ladderTarget);
    // Built anew from the entry just updated, so both show the same defence. Ability levels are
    // appended in the order of the defender's heroes, matching the level and star lists.
    PvPOpponent opponent = OpponentOf(*state.ladderTarget);
    for (const ArenaHeroCombatSnapshot& hero : ticket.defender->heroes) {
        opponent.abilityLevels.push_back({hero.skillLevels, hero.leaderLevel});
    }
    // NOLINTEND(bugprone-unchecked-optional-access)
    state.opponent = std::make_shared<PvPOpponent>(std::move(opponent));
    state.ticket = ticket;
    LadderManager::SetAttackTarget(state.ladderTarget);
    return true;
}

bool PvPContext::HasAuthoritativeArenaMatchTicket() { return state.ticket.has_value(); }

std::optional<ArenaMatchTicketSnapshot> PvPContext::AuthoritativeArenaMatchTicket() { return state.ticket; }

std::optional<ArenaMatchTicketSnapshot> PvPContext::TryGetAuthoritativeArenaMatchTicket(
    std::string_view expectedStageId, const std::vector<std::string>& expectedAttackerHeroIds, std::string& error) {
    if (!IsLadderMatch() || !state.ticket) {
        error = "The authoritative Arena ticket is missing.";
        return std::nullopt;
    }
    // The ticket passed this check when it was applied, but the stage or team asked for may differ
    // now; a mismatch returns nothing and keeps the stored ticket.
    if (!IsForThisMatch(*state.ticket, expectedStageId, expectedAttackerHeroIds, error)) return std::nullopt;
    return state.ticket;
}

// Drops the ticket alone: the opponent and ladder target go on showing its frozen defence.
void PvPContext::ClearAuthoritativeArenaMatchTicket() { state.ticket.reset(); }

}  // namespace qv
