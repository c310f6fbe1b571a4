#include "backend/offline/arena/local_arena_tickets.h"

#include "arena/arena_ticket_codec.h"
#include "arena/ladder_manager.h"
#include "arena/pvp_manager.h"
#include "base/clock.h"
#include "base/collections.h"
#include "base/log.h"
#include "base/random.h"
#include "base/strings.h"
#include "core/definitions/hero_database.h"
#include "core/power/arena_power_model_v2.h"
#include "core/profile/player_profile.h"
#include "core/records/battle_records.h"
#include "events/weekly_arena_event_schedule.h"

namespace qv {
namespace {

using Contract = ArenaCombatSnapshotContract;
using Team = ArenaTeamCombatSnapshot;

bool IsTeamSized(const Contract::HeroIds& heroIds) {
    return !heroIds.empty() && Count(heroIds) <= Contract::MaxHeroesPerTeam && !HeroDatabase::AllHeroes().empty();
}

// Null for an unknown hero, and for one that the team has already.
const HeroData* ResolveNewcomer(const Team& team, const std::string& heroId) {
    const HeroData* hero = HeroDatabase::Resolve(heroId);
    return hero && !FindBy(team.heroes, &ArenaHeroCombatSnapshot::heroId, hero->name) ? hero : nullptr;
}

// With every ability at level 1.
ArenaHeroCombatSnapshot Freeze(const HeroData& hero, int level, int stars, const HeroGearBonusSnapshot& gear) {
    return {.heroId = hero.name,
            .level = level,
            .stars = stars,
            .hpBonusBp = ArenaPowerModelV2::QuantizeBp(gear.hpPct),
            .attackBonusBp = ArenaPowerModelV2::QuantizeBp(gear.atkPct),
            .defenseBonusBp = ArenaPowerModelV2::QuantizeBp(gear.defPct),
            .speedBonusBp = ArenaPowerModelV2::QuantizeBp(gear.spdPct),
            .skillLevels = std::vector(Contract::SkillsPerHero, 1),
            .leaderLevel = 1};
}

// This and the two builders answer what is wrong, or nothing.
std::string Seal(Team& team, const Contract::HeroIds& heroIds) {
    team.schemaVersion = Contract::TicketSchemaVersion;
    team.snapshotRevision = Contract::SnapshotRevision;
    team.combatRevision = Contract::CombatRevision;
    team.heroCount = Count(team.heroes);
    team.leaderHeroId = team.heroes.front().heroId;
    team.teamPower = ArenaTicketCodec::ComputeTeamPower(team);
    team.snapshotHash = ArenaTicketCodec::ComputeTeamHash(team);
    std::string error;
    Contract::TryValidateTeam(&team, team.role, &heroIds, error);
    return error;
}

std::string BuildAttacker(Team& team, const PlayerProfile& profile, const Contract::HeroIds& heroIds) {
    if (!IsTeamSized(heroIds)) return "The selected Arena team is invalid.";
    const std::vector<OwnedHero> collection = HeroDatabase::ResolveOwnedHeroes(profile);
    for (const std::string& heroId : heroIds) {
        const HeroData* hero = ResolveNewcomer(team, heroId);
        if (!hero) return "The selected Arena team contains an unknown or duplicate hero.";
        const OwnedHero* owned = FindBy(collection, &OwnedHero::data, hero);
        if (!owned) return "The selected Arena hero is not owned.";
        ArenaHeroCombatSnapshot frozen =
            Freeze(*hero, owned->level, owned->stars, PvPManager::BuildGearBonusSnapshot(profile, hero->name));
        for (int skill = 0; skill < Contract::SkillsPerHero; ++skill) {
            frozen.skillLevels[skill] = profile.GetSkillLevel(hero->name, skill);
        }
        frozen.leaderLevel = profile.GetLeaderAbilityLevel(hero->name);
        team.heroes.push_back(std::move(frozen));
    }
    return Seal(team, heroIds);
}

template <class T>
T AtOr(const std::vector<T>& values, size_t index, T fallback) {
    return index < values.size() ? values[index] : fallback;
}

std::string BuildDefender(Team& team, const LadderEntry& row) {
    if (!IsTeamSized(row.defenseHeroIds)) return "The opponent defense is invalid.";
    for (size_t slot = 0; slot < row.defenseHeroIds.size(); ++slot) {
        const HeroData* hero = ResolveNewcomer(team, row.defenseHeroIds[slot]);
        if (!hero) return "The opponent defense contains an unknown or duplicate hero.";
        team.heroes.push_back(Freeze(*hero, AtOr(row.defenseHeroLevels, slot, 1), AtOr(row.defenseHeroStars, slot, 1),
                                     AtOr(row.defenseGearBonuses, slot, {})));
    }
    return Seal(team, row.defenseHeroIds);
}

// Everything but the teams and the hashes.
ArenaMatchTicketSnapshot BuildTerms(const BattleSubmission& submission, int playerRank, const LadderEntry& target) {
    using Schedule = WeeklyArenaEventSchedule;
    const DateTime now = Clock::UtcNow();
    const WeeklyEventWindow event = Schedule::Current(now);
    const int scoringVersion = Schedule::ActiveScoringVersion(now);
    const bool hasBounty = scoringVersion >= Schedule::kBountyScoringVersion;
    const int rulesVersion = LadderManager::NormalizeChallengeRulesVersion(submission.arenaChallengeRulesVersion);
    return {
        .schemaVersion = Contract::TicketSchemaVersion,
        .snapshotRevision = Contract::SnapshotRevision,
        .combatRevision = Contract::CombatRevision,
        .ticket = "local-arena-" + Guid::New(),
        .stageId = submission.stageId,
        .targetPlayerId = target.playerId,
        .issuedAtMs = now.UnixMilliseconds(),
        .expiresAtMs = now.UnixMilliseconds() + ArenaTicketCodec::TicketLifetimeMs,
        .minWinAgeMs = ArenaTicketCodec::MinimumWinAgeMs,
        .attackerRankAtStart = playerRank,
        .opponentRankAtStart = target.rank,
        .challengeKind =
            target.rank < playerRank ? ArenaTicketCodec::kClimbChallenge : ArenaTicketCodec::kHoldChallenge,
        .arenaEventId = event.isActive ? event.eventId : "",
        .arenaEventScoringVersion = scoringVersion,
        .arenaEventBountyPoints = hasBounty ? Schedule::BountyPointsForOpponentRank(target.rank) : 0,
        .arenaChallengeRulesVersion = rulesVersion,
        .arenaMovementMode = LadderManager::MovementModeForChallenge(playerRank, target.rank, rulesVersion),
    };
}

bool HasExpectedMovement(const ArenaMatchTicketSnapshot& ticket) {
    return OrElse(ticket.arenaMovementMode, Contract::SwapMovementMode) ==
           LadderManager::MovementModeForChallenge(ticket.attackerRankAtStart, ticket.opponentRankAtStart,
                                                   ticket.arenaChallengeRulesVersion);
}

// Only for a ticket that the contract has accepted, which has both teams.
// NOLINTBEGIN(bugprone-unchecked-optional-access)
bool HasTrueHashes(const ArenaMatchTicketSnapshot& ticket) {
    return ArenaTicketCodec::ComputeTeamHash(*ticket.attacker) == ticket.attackerSnapshotHash &&
           ArenaTicketCodec::ComputeTeamHash(*ticket.defender) == ticket.defenderSnapshotHash &&
           ArenaTicketCodec::ComputeMatchHash(ticket) == ticket.matchHash;
}
// NOLINTEND(bugprone-unchecked-optional-access)

}  // namespace

std::optional<ArenaMatchTicketSnapshot> LocalArenaTickets::Issue(const std::string& ownerId,
                                                                 const PlayerProfile& profile,
                                                                 const BattleSubmission& submission, int playerRank,
                                                                 const LadderEntry& target) {
    Team attacker{.ownerId = ownerId, .role = Contract::AttackerRole};
    if (const std::string fault = BuildAttacker(attacker, profile, submission.heroInstanceIds); !fault.empty()) {
        Log::Warning("[Arena] Local attacker snapshot failed: {}", fault);
        return std::nullopt;
    }
    Team defender{.ownerId = target.playerId, .role = Contract::DefenderRole};
    if (const std::string fault = BuildDefender(defender, target); !fault.empty()) {
        Log::Warning("[Arena] Local defender snapshot failed: {}", fault);
        return std::nullopt;
    }
    ArenaMatchTicketSnapshot ticket = BuildTerms(submission, playerRank, target);
    ticket.attackerSnapshotHash = attacker.snapshotHash;
    ticket.defenderSnapshotHash = defender.snapshotHash;
    ticket.attacker = std::move(attacker);
    ticket.defender = std::move(defender);
    ticket.matchHash = ArenaTicketCodec::ComputeMatchHash(ticket);
    return ticket;
}

std::string LocalArenaTickets::FindFault(const ArenaMatchTicketSnapshot& ticket, const std::string& ownerId) {
    if (!ticket.attacker) return "The local Arena ticket is incomplete or corrupt.";
    if (ticket.stageId != std::string(Contract::kStagePrefix) + ticket.targetPlayerId) {
        return "The local Arena ticket stage identity is invalid.";
    }
    if (std::string error; !Contract::TryValidateMatch(&ticket, {}, {}, nullptr, error)) return error;
    if (!ArenaTicketCodec::HasStandardLifetime(ticket) || !ArenaTicketCodec::HasKnownChallengeKind(ticket)) {
        return "The local Arena ticket lifetime or metadata is invalid.";
    }
    if (!HasExpectedMovement(ticket)) return "The local Arena ticket movement rule is invalid.";
    if (!HasTrueHashes(ticket)) return "The local Arena ticket hash is invalid.";
    return ticket.attacker->ownerId == ownerId ? "" : "The local Arena ticket owner is invalid.";
}

}  // namespace qv
