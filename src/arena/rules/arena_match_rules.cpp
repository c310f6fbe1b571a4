/*
 * Freezes teams, issues match tickets and judges the results reported against them. Both freezing
 * methods turn hero ids into snapshots and end in Seal, which stamps the revisions, power and hash
 * that BuildTicket then copies into the ticket. The ticket's own hash comes last, over the
 * finished header and both team hashes. Later checks work from the frozen ticket, except that the
 * early-win wait also looks at current row powers. No state is kept between calls; the team,
 * profile, time and result all come from the caller.
 */
#include "arena/rules/arena_match_rules.h"

#include "arena/rules/arena_challenge_rules.h"
#include "arena/rules/arena_combat_snapshot_contract.h"
#include "arena/rules/arena_ticket_codec.h"
#include "arena/rules/pvp_rules.h"
#include "base/collections.h"
#include "base/math.h"
#include "base/strings.h"
#include "core/definitions/hero_database.h"
#include "core/power/arena_power_model_v2.h"
#include "core/profile/player_profile.h"
#include "events/weekly_arena_event_schedule.h"

namespace qv {
namespace {

using Contract = ArenaCombatSnapshotContract;
using Team = ArenaTeamCombatSnapshot;

// An empty hero database fails here too, so the caller reports an invalid team and not an unknown
// hero.
bool IsTeamSized(const Contract::HeroIds& heroIds) {
    return !heroIds.empty() && Count(heroIds) <= Contract::MaxHeroesPerTeam && !HeroDatabase::AllHeroes().empty();
}

// Null for an unknown hero, and for one that the team has already.
const HeroData* ResolveNewcomer(const Team& team, const std::string& heroId) {
    // The search uses the resolved name, which is what Freeze stores, so two ids that resolve to
    // one hero count as a duplicate.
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

// Needs at least one hero, and the role already set by the caller. The power is part of the hashed
// text, so it must be computed before the hash, and any field changed after that makes the hash
// false.
std::string Seal(Team& team, const Contract::HeroIds& heroIds) {
    team.schemaVersion = Contract::TicketSchemaVersion;
    team.snapshotRevision = Contract::SnapshotRevision;
    team.combatRevision = Contract::CombatRevision;
    team.heroCount = Count(team.heroes);
    team.leaderHeroId = team.heroes.front().heroId;
    team.teamPower = ArenaTicketCodec::ComputeTeamPower(team);
    team.snapshotHash = ArenaTicketCodec::ComputeTeamHash(team);
    std::string error;
    // The outcome is taken from the error text alone; callers read an empty one as success.
    Contract::TryValidateTeam(&team, team.role, &heroIds, error);
    return error;
}

template <class T>
T AtOr(const std::vector<T>& values, size_t index, T fallback) {
    // A row may list fewer levels, stars or gear bonuses than heroes: with three heroes and two
    // levels, the third hero gets level 1.
    return index < values.size() ? values[index] : fallback;
}

bool ReachesRatio(int power, int opposingPower, int ratioBp) {
    // Compares by multiplying, so nothing is rounded, and in 64 bits, as int would overflow above
    // a power of about 214,000. At a ratio of 15000, 1500 against 1000 just passes and 1499 fails.
    return int64_t{power} * 10000 >= int64_t{opposingPower} * ratioBp;
}

}  // namespace

// The team must arrive without heroes, since any already there would count as duplicates, and with
// its owner and role set, since the hash covers both. After an error it may be left partly filled.
std::string ArenaMatchRules::FreezeOwnedTeam(Team& team, const PlayerProfile& profile,
                                             const std::vector<std::string>& heroIds) {
    if (!IsTeamSized(heroIds)) return "The selected Arena team is invalid.";
    const std::vector<OwnedHero> collection = HeroDatabase::ResolveOwnedHeroes(profile);
    for (const std::string& heroId : heroIds) {
        const HeroData* hero = ResolveNewcomer(team, heroId);
        if (!hero) return "The selected Arena team contains an unknown or duplicate hero.";
        // Ownership is matched by the definition's pointer, not by the id text.
        const OwnedHero* owned = FindBy(collection, &OwnedHero::data, hero);
        if (!owned) return "The selected Arena hero is not owned.";
        ArenaHeroCombatSnapshot frozen =
            Freeze(*hero, owned->level, owned->stars, PvPRules::BuildGearBonusSnapshot(profile, hero->name));
        // Freeze has set every ability to level 1; the profile's real levels replace them before
        // Seal computes the power.
        for (int skill = 0; skill < Contract::SkillsPerHero; ++skill) {
            frozen.skillLevels[skill] = profile.GetSkillLevel(hero->name, skill);
        }
        frozen.leaderLevel = profile.GetLeaderAbilityLevel(hero->name);
        team.heroes.push_back(std::move(frozen));
    }
    return Seal(team, heroIds);
}

std::string ArenaMatchRules::FreezeRowTeam(Team& team, const LadderEntry& row) {
    if (!IsTeamSized(row.defenseHeroIds)) return "The opponent defense is invalid.";
    for (size_t slot = 0; slot < row.defenseHeroIds.size(); ++slot) {
        const HeroData* hero = ResolveNewcomer(team, row.defenseHeroIds[slot]);
        if (!hero) return "The opponent defense contains an unknown or duplicate hero.";
        team.heroes.push_back(Freeze(*hero, AtOr(row.defenseHeroLevels, slot, 1), AtOr(row.defenseHeroStars, slot, 1),
                                     AtOr(row.defenseGearBonuses, slot, {})));
    }
    return Seal(team, row.defenseHeroIds);
}

ArenaMatchTicketSnapshot ArenaMatchRules::BuildTicket(const Terms& terms, const LadderEntry& target, Team attacker,
                                                      Team defender) {
    using Schedule = WeeklyArenaEventSchedule;
    // Event, scoring version and issue time all come from the same instant, so they agree even
    // when an event turns over.
    const WeeklyEventWindow event = Schedule::Current(terms.utcNow);
    const int scoringVersion = Schedule::ActiveScoringVersion(terms.utcNow);
    const bool hasBounty = scoringVersion >= Schedule::kBountyScoringVersion;
    const int rulesVersion = ArenaChallengeRules::NormalizeChallengeRulesVersion(terms.rulesVersion);
    const int64_t nowMs = terms.utcNow.UnixMilliseconds();
    // A smaller rank is higher: rank 8 against 3 is a climb, while 3 against 8, or equal ranks, is
    // a hold. The event id is empty outside an active event, but the scoring version is still
    // written.
    ArenaMatchTicketSnapshot ticket{
        .schemaVersion = Contract::TicketSchemaVersion,
        .snapshotRevision = Contract::SnapshotRevision,
        .combatRevision = Contract::CombatRevision,
        .ticket = terms.ticketId,
        .stageId = terms.stageId,
        .targetPlayerId = target.playerId,
        .issuedAtMs = nowMs,
        .expiresAtMs = nowMs + ArenaTicketCodec::TicketLifetimeMs,
        .minWinAgeMs = ArenaTicketCodec::MinimumWinAgeMs,
        .attackerRankAtStart = terms.playerRank,
        .opponentRankAtStart = target.rank,
        .challengeKind =
            target.rank < terms.playerRank ? ArenaTicketCodec::kClimbChallenge : ArenaTicketCodec::kHoldChallenge,
        .arenaEventId = event.isActive ? event.eventId : "",
        .arenaEventScoringVersion = scoringVersion,
        .arenaEventBountyPoints = hasBounty ? Schedule::BountyPointsForOpponentRank(target.rank) : 0,
        .arenaChallengeRulesVersion = rulesVersion,
        .arenaMovementMode = ArenaChallengeRules::MovementModeForChallenge(terms.playerRank, target.rank, rulesVersion),
        .attackerSnapshotHash = attacker.snapshotHash,
        .defenderSnapshotHash = defender.snapshotHash,
    };
    // The team hashes were copied into the ticket above, before these moves empty the parameters.
    ticket.attacker = std::move(attacker);
    ticket.defender = std::move(defender);
    ticket.matchHash = ArenaTicketCodec::ComputeMatchHash(ticket);
    return ticket;
}

bool ArenaMatchRules::HasExpectedMovement(const ArenaMatchTicketSnapshot& ticket) {
    // A ticket without a movement mode is judged as a swap.
    return OrElse(ticket.arenaMovementMode, Contract::SwapMovementMode) ==
           ArenaChallengeRules::MovementModeForChallenge(ticket.attackerRankAtStart, ticket.opponentRankAtStart,
                                                         ticket.arenaChallengeRulesVersion);
}

bool ArenaMatchRules::HasTrueHashes(const ArenaMatchTicketSnapshot& ticket) {
    // The teams are tested first because they are dereferenced next. The match hash covers the
    // team hashes and not the lineups, so all three comparisons are needed to bind the contents.
    return ticket.attacker && ticket.defender &&
           ArenaTicketCodec::ComputeTeamHash(*ticket.attacker) == ticket.attackerSnapshotHash &&
           ArenaTicketCodec::ComputeTeamHash(*ticket.defender) == ticket.defenderSnapshotHash &&
           ArenaTicketCodec::ComputeMatchHash(ticket) == ticket.matchHash;
}

bool ArenaMatchRules::WinStands(const ArenaMatchTicketSnapshot& ticket) {
    return ReachesRatio(ticket.AttackerPower(), ticket.DefenderPower(), ArenaPowerModelV2::MinimumWinRatioBp);
}

int ArenaMatchRules::EarlyWinWaitMs(const ArenaMatchTicketSnapshot& ticket, int attackerRowPower, int targetRowPower,
                                    int64_t nowMs) {
    // A target power of 0 must not count, as any attacker would reach the ratio against it.
    if (attackerRowPower >= 0 && targetRowPower >= 1 &&
        ReachesRatio(attackerRowPower, targetRowPower, kEarlyWinPowerRatioBp)) {
        return 0;
    }
    // A clock behind the issue time counts as age 0, so the wait never exceeds the minimum age.
    // With a minimum of 10000, an age of 4000 leaves 6000 and an age of 12000 leaves 0.
    const int64_t age = std::max<int64_t>(0, nowMs - ticket.issuedAtMs);
    return std::max(0, SaturateToInt(ticket.minWinAgeMs - age));
}

void ArenaMatchRules::AddTicketFacts(LadderAttackResult& result, const ArenaMatchTicketSnapshot& ticket,
                                     bool reportedWin) {
    result.alreadyProcessed = false;
    // Reads attackerWon, so the outcome must be settled before this call. A reported loss is never
    // marked as adjusted.
    result.resultAdjusted = reportedWin && !result.attackerWon;
    result.resultAdjustmentReason = result.resultAdjusted ? kPowerGuardReason : "";
    result.matchHash = ticket.matchHash;
    result.arenaTicketSchemaVersion = Contract::TicketSchemaVersion;
    result.attackerPower = ticket.AttackerPower();
    result.defenderPower = ticket.DefenderPower();
    result.powerModelVersion = ArenaPowerModelV2::Version;
    result.minimumWinRatioBp = ArenaPowerModelV2::MinimumWinRatioBp;
    result.arenaEventOpponentRank = ticket.opponentRankAtStart;
}

int ArenaMatchRules::AddToCounter(int counter, int change) {
    // A negative counter is lifted to 0 before the change: -3 plus 2 gives 2, and 1 minus 5 gives
    // 0.
    return std::max(0, SaturatingAdd(std::max(0, counter), change));
}

}  // namespace qv
