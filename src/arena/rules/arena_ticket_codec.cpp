// The canonical texts. The server builds the same bytes, so nothing here may change without a new revision.
#include "arena/rules/arena_ticket_codec.h"

#include "base/hash.h"
#include "core/power/arena_power_model_v2.h"

namespace qv {

// The first test keeps the addition in the second from overflowing. The expiry must match to the
// millisecond: issued at 1000 means expiring at 1801000.
bool ArenaTicketCodec::HasStandardLifetime(const ArenaMatchTicketSnapshot& match) {
    return match.issuedAtMs <= INT64_MAX - TicketLifetimeMs &&
           match.expiresAtMs == match.issuedAtMs + TicketLifetimeMs && match.minWinAgeMs == MinimumWinAgeMs;
}

bool ArenaTicketCodec::HasKnownChallengeKind(const ArenaMatchTicketSnapshot& match) {
    return match.challengeKind == kClimbChallenge || match.challengeKind == kHoldChallenge;
}

// Field order, labels and separators are all part of the hash. Owner and role are included, so the
// same lineup hashes differently for another player or side. The team's own snapshotHash is left
// out, being the result.
std::string ArenaTicketCodec::ComputeTeamHash(const ArenaTeamCombatSnapshot& team) {
    std::string text = fmt::format("arena-team-v2|schema={}|snapshot={}|combat={}|owner={}|role={}|count={}|leader={}"
                                   "|power={}",
                                   team.schemaVersion, team.snapshotRevision, team.combatRevision, team.ownerId,
                                   team.role, team.heroCount, team.leaderHeroId, team.teamPower);
    for (size_t slot = 0; slot < team.heroes.size(); ++slot) {
        const ArenaHeroCombatSnapshot& hero = team.heroes[slot];
        // A hero in slot 0 adds a block such as "|h0=Ada,10,3,500,0,0,0,1,1,1,1": id, level,
        // stars, four gear bonuses, three skills, leader level.
        text += fmt::format("|h{}={},{},{},{},{},{},{},{},{},{},{}", slot, hero.heroId, hero.level, hero.stars,
                            hero.hpBonusBp, hero.attackBonusBp, hero.defenseBonusBp, hero.speedBonusBp,
                            hero.skillLevels.at(0), hero.skillLevels.at(1), hero.skillLevels.at(2), hero.leaderLevel);
    }
    return HashCanonical(text);
}

// The teams enter only through their hashes at the end, so those must be set in the match before
// this is called.
std::string ArenaTicketCodec::ComputeMatchHash(const ArenaMatchTicketSnapshot& match) {
    std::string text = fmt::format(
        "arena-match-v2|schema={}|snapshot={}|combat={}|ticket={}|stage={}|target={}|issued={}|expires={}|minWin={}"
        "|attackerRank={}|opponentRank={}|challenge={}|event={}|eventScoring={}|bounty={}",
        match.schemaVersion, match.snapshotRevision, match.combatRevision, match.ticket, match.stageId,
        match.targetPlayerId, match.issuedAtMs, match.expiresAtMs, match.minWinAgeMs, match.attackerRankAtStart,
        match.opponentRankAtStart, match.challengeKind, match.arenaEventId, match.arenaEventScoringVersion,
        match.arenaEventBountyPoints);
    // A version 1 text has neither of these fields; adding them there would change the hash of
    // every version 1 ticket.
    if (match.arenaChallengeRulesVersion == 2) text += "|challengeRules=2|movement=" + match.arenaMovementMode;
    text += fmt::format("|attacker={}|defender={}", match.attackerSnapshotHash, match.defenderSnapshotHash);
    return HashCanonical(text);
}

std::string ArenaTicketCodec::HashCanonical(std::string_view canonical) { return "sha256:" + Sha256Hex(canonical); }

// The four lists run parallel to the hero ids, so each hero must add one entry to each. The stored
// teamPower is not read, which lets a caller compare it with this result.
int ArenaTicketCodec::ComputeTeamPower(const ArenaTeamCombatSnapshot& team) {
    std::vector<int> levels;
    std::vector<int> stars;
    std::vector<HeroGearBonusSnapshot> gear;
    std::vector<HeroAbilityLevelSnapshot> abilities;
    for (const ArenaHeroCombatSnapshot& hero : team.heroes) {
        levels.push_back(hero.level);
        stars.push_back(hero.stars);
        gear.push_back(GearBonusOf(hero));
        abilities.push_back({hero.skillLevels, hero.leaderLevel});
    }
    return ArenaPowerModelV2::ComputeSnapshotTeamPower(ArenaCombatSnapshotContract::HeroIdsOf(team), levels, stars,
                                                       gear, abilities);
}

HeroGearBonusSnapshot ArenaTicketCodec::GearBonusOf(const ArenaHeroCombatSnapshot& hero) {
    // 1250 basis points become 0.125. The power is computed from these rounded values and not from
    // the original gear, so whoever holds the snapshot can compute it again.
    const auto fraction = [](int basisPoints) { return static_cast<float>(basisPoints) / 10000.0f; };
    return {.hpPct = fraction(hero.hpBonusBp),
            .atkPct = fraction(hero.attackBonusBp),
            .defPct = fraction(hero.defenseBonusBp),
            .spdPct = fraction(hero.speedBonusBp)};
}

}  // namespace qv
