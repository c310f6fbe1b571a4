/*
 * Checks a match ticket and its two teams field by field and reports the first broken rule as
 * text. TryValidateMatch runs the header, then the challenge rules, then both teams, and each team
 * check goes on to its lineup and heroes. The order matters, since later checks read fields that
 * earlier ones have proved usable. An empty message means that all rules hold, so no check may
 * fail with an empty text. The same hero rules also serve callers that only want to know who may
 * enter the arena.
 */
#include "arena/rules/arena_combat_snapshot_contract.h"

#include "arena/rules/arena_challenge_rules.h"
#include "base/collections.h"
#include "base/strings.h"
#include "core/heroes/hero_shard_economy.h"
#include "core/records/arena_records.h"
#include "core/records/battle_records.h"

namespace qv {
namespace {

using Contract = ArenaCombatSnapshotContract;
using HeroIds = Contract::HeroIds;
// The first broken rule in words; empty when all hold.
using Fault = std::string;

// Ids are compared exactly, including case. A hero that is listed here fails in both teams of a
// ticket, since HeroFault asks SupportsHero for each slot.
constexpr std::string_view kRefusedHeroes[] = {"Ysolde", "Vaelith", "Morgrim", "Skarn", "Vespera", "Torvald",
                                               "Runa",   "Corvin",  "Zure",    "Seren", "Ignaris"};

bool Within(int value, int lowest, int highest) { return value >= lowest && value <= highest; }
// A blank expectation accepts any value, which lets callers check a ticket without knowing its
// stage, opponent or role.
bool Differs(std::string_view actual, std::string_view expected) { return !IsBlank(expected) && actual != expected; }
bool ValidAbilityLevel(int level) { return Within(level, 1, Contract::kMaxAbilityLevel); }

// Blank ids are caught before the support check, so that they get their own message instead of one
// about an unavailable hero.
Fault HeroFault(const ArenaHeroCombatSnapshot& hero) {
    if (IsBlank(hero.heroId)) return "Arena hero snapshot is missing its identity.";
    if (!Contract::SupportsHero(hero.heroId)) return Contract::UnsupportedHeroMessage({hero.heroId}, false);
    if (!Within(hero.level, 1, Contract::kMaxHeroLevel)) return "Arena hero level is outside the supported range.";
    if (!Within(hero.stars, 1, Contract::kMaxHeroStars)) return "Arena hero stars are outside the supported range.";
    const std::array bonuses = {hero.hpBonusBp, hero.attackBonusBp, hero.defenseBonusBp, hero.speedBonusBp};
    if (!AllOf(bonuses, Contract::ValidGearBp)) return "Arena hero gear bonuses are outside the supported range.";
    // The count has to be checked apart from the levels, because a check over all elements passes
    // on an empty list. HashFrozenBuild later reads levels 0 to 2 and relies on this.
    if (Count(hero.skillLevels) != Contract::SkillsPerHero) {
        return "Arena hero skill snapshot must contain exactly three levels.";
    }
    if (!AllOf(hero.skillLevels, ValidAbilityLevel)) return "Arena hero skill level is outside the supported range.";
    if (!ValidAbilityLevel(hero.leaderLevel)) return "Arena hero leader level is outside the supported range.";
    return {};
}

// Compares by slot and not as a set: if the player chose A, B and the ticket holds B, A, the first
// slot already fails.
Fault LineupFault(const std::vector<ArenaHeroCombatSnapshot>& heroes, const HeroIds* expected) {
    // Equal sizes are what make the index into `expected` in the loop valid.
    if (expected && expected->size() != heroes.size()) return "Arena attacker team size changed after selection.";
    HeroIds seen;
    for (size_t slot = 0; slot < heroes.size(); ++slot) {
        if (Fault fault = HeroFault(heroes[slot]); !fault.empty()) return fault;
        // AddUnique refuses an id that is already in `seen`. The hero itself was checked just
        // before, so a blank id is never reported as a duplicate.
        if (!AddUnique(seen, heroes[slot].heroId)) return "Arena team contains a duplicate hero.";
        if (expected && (*expected)[slot] != heroes[slot].heroId) {
            return "Arena attacker order changed after selection.";
        }
    }
    return {};
}

// A null `expected` skips the comparison with a chosen lineup, but the heroes themselves are still
// checked.
Fault TeamFault(const ArenaTeamCombatSnapshot* team, std::string_view role, const HeroIds* expected) {
    if (!team) return "Arena team snapshot is missing.";
    if (team->schemaVersion != Contract::TicketSchemaVersion) return "Arena team schema is incompatible.";
    // Revisions must match the build's text exactly; there is no notion of an older but compatible
    // one.
    if (team->snapshotRevision != Contract::SnapshotRevision) return "Arena team snapshot revision is incompatible.";
    if (team->combatRevision != Contract::CombatRevision) return "Arena team combat revision is incompatible.";
    if (IsBlank(team->ownerId) || IsBlank(team->role) || IsBlank(team->snapshotHash)) {
        return "Arena team identity is incomplete.";
    }
    if (Differs(team->role, role)) return "Arena team role is invalid.";
    // The stated count must agree with the list and lie between 1 and 3. This also proves that the
    // list is not empty, which the call to front() below needs.
    if (team->heroCount != Count(team->heroes) || !Within(team->heroCount, 1, Contract::MaxHeroesPerTeam)) {
        return "Arena team hero count is invalid.";
    }
    if (team->teamPower < 1) return "Arena team power is invalid.";
    // The leader is the hero in the first slot, so a ticket that names another member as leader is
    // refused.
    if (IsBlank(team->leaderHeroId) || team->leaderHeroId != team->heroes.front().heroId) {
        return "Arena team leader is inconsistent.";
    }
    return LineupFault(team->heroes, expected);
}

Fault HeaderFault(const ArenaMatchTicketSnapshot& match, std::string_view stageId, std::string_view targetId) {
    if (match.schemaVersion != Contract::TicketSchemaVersion) return "Arena ticket schema is incompatible.";
    if (match.snapshotRevision != Contract::SnapshotRevision) return "Arena snapshot revision is incompatible.";
    if (match.combatRevision != Contract::CombatRevision) return "Arena combat revision is incompatible.";
    if (IsBlank(match.ticket) || IsBlank(match.stageId) || IsBlank(match.targetPlayerId) || IsBlank(match.matchHash)) {
        return "Arena ticket identity is incomplete.";
    }
    if (Differs(match.stageId, stageId)) return "Arena ticket stage does not match the requested battle.";
    if (Differs(match.targetPlayerId, targetId)) return "Arena ticket opponent does not match the selected opponent.";
    // Both times are positive and in order after this line, so the subtraction in the next check
    // gives a positive lifetime without overflow.
    if (match.issuedAtMs < 1 || match.expiresAtMs <= match.issuedAtMs) return "Arena ticket lifetime is invalid.";
    // A win cannot be required to be older than the ticket can get: with a lifetime of 60000 ms, a
    // minimum age of 60000 passes and 60001 fails.
    if (match.minWinAgeMs < 0 || match.minWinAgeMs > match.expiresAtMs - match.issuedAtMs) {
        return "Arena ticket minimum result age is invalid.";
    }
    if (match.attackerRankAtStart < 1 || match.opponentRankAtStart < 1) return "Arena ticket ranks are invalid.";
    if (IsBlank(match.challengeKind) || match.arenaEventScoringVersion < 1 || match.arenaEventBountyPoints < 0) {
        return "Arena ticket ladder metadata is invalid.";
    }
    return {};
}

// Rules versions 0 and 1 may leave the movement mode blank or name the swap, and their ranks are
// not checked here. Version 2 must name a mode, and both its ranks and its mode have to agree with
// ArenaChallengeRules.
Fault ChallengeFault(const ArenaMatchTicketSnapshot& match) {
    const int rules = match.arenaChallengeRulesVersion;
    const std::string& mode = match.arenaMovementMode;
    const bool inserts = mode == Contract::InsertMovementMode;
    if (!Within(rules, 0, Contract::ChallengeRulesVersion)) return "Arena challenge rules are incompatible.";
    if (!IsBlank(mode) && mode != Contract::SwapMovementMode && !inserts) return "Arena movement mode is incompatible.";
    // Everything below applies to version 2 only. An older ticket ends here and passes unless it
    // asks for an insertion.
    if (rules != Contract::ChallengeRulesVersion) return inserts ? "Arena insertion requires challenge rules v2." : "";

    const int from = match.attackerRankAtStart;
    const int to = match.opponentRankAtStart;
    if (IsBlank(mode)) return "Arena challenge rules v2 require a movement mode.";
    // Uses the ranks frozen in the ticket, so the answer does not change when the ladder moves
    // during the battle.
    if (!ArenaChallengeRules::IsOpponentRankChallengeableForRules(from, to, match.arenaEventScoringVersion, rules)) {
        return "Arena challenge ranks are outside the v2 allow-set.";
    }
    // The mode is derived again from the ranks: 100 against 80 must say insert_v2, and 100 against
    // 97 must say swap_v1.
    if (mode != ArenaChallengeRules::MovementModeForChallenge(from, to, rules)) {
        return "Arena movement mode does not match its frozen ranks.";
    }
    return {};
}

Fault TeamsFault(const ArenaMatchTicketSnapshot& match, const HeroIds* attackerIds) {
    // A missing team is passed on as null, so that TeamFault words that case too. The defender is
    // looked at only once the attacker has passed, and no lineup is expected of it.
    Fault fault = TeamFault(match.attacker ? &*match.attacker : nullptr, Contract::AttackerRole, attackerIds);
    if (fault.empty()) fault = TeamFault(match.defender ? &*match.defender : nullptr, Contract::DefenderRole, nullptr);
    if (!fault.empty()) return fault;
    // A missing team is a fault, so both are there from here on.
    // NOLINTBEGIN(bugprone-unchecked-optional-access)
    if (match.defender->ownerId != match.targetPlayerId) return "Arena defender owner does not match the target.";
    // The ticket and each team carry the hash separately; a difference means that the team does
    // not belong to this ticket.
    if (match.attackerSnapshotHash != match.attacker->snapshotHash) {
        return "Arena attacker snapshot hash is inconsistent.";
    }
    if (match.defenderSnapshotHash != match.defender->snapshotHash) {
        return "Arena defender snapshot hash is inconsistent.";
    }
    return {};
    // NOLINTEND(bugprone-unchecked-optional-access)
}

}  // namespace

bool Contract::SupportsHero(std::string_view heroAssetId) {
    return !heroAssetId.empty() && !Contains(kRefusedHeroes, heroAssetId);
}

// Keeps the order of the input and names each refused hero once. An empty id is not listed here,
// although SupportsHero refuses it.
HeroIds Contract::UnsupportedHeroIds(const HeroIds& heroAssetIds) {
    HeroIds refused;
    for (const std::string& id : heroAssetIds) {
        if (Contains(kRefusedHeroes, id)) AddUnique(refused, id);
    }
    return refused;
}

// With no refused hero in the list the text falls back to "That hero is", so it stays a whole
// sentence. Two or more names take "are".
std::string Contract::UnsupportedHeroMessage(const HeroIds& heroAssetIds, bool defense) {
    const HeroIds refused = UnsupportedHeroIds(heroAssetIds);
    // One such hero is enough to give the narrower wording to the whole list.
    const bool pveOnly = AnyOf(refused, [](const std::string& id) {
        return HeroShardEconomy::IsReleaseGated(id) || HeroShardEconomy::IsReferralExclusive(id);
    });
    return OrElse(JoinNames(refused), "That hero") + (refused.size() < 2 ? " is" : " are") +
           (pveOnly ? " currently available in PvE only. Choose another hero for "
                    : " currently available in PvE and Faction Campaigns only. Choose another hero for ") +
           (defense ? "Arena defense." : "Arena.");
}

// Two names read "A and B", three read "A, B, and C". The early return also guarantees that there
// is a last element to split off.
std::string Contract::JoinNames(const std::vector<std::string>& names) {
    if (names.size() < 3) return Join(names, " and ");
    return Join({names.begin(), names.end() - 1}, ", ") + ", and " + names.back();
}

// These are the constants that the checks above compare with, so a change to one alters both what
// the build announces and what it accepts.
void Contract::PopulateCapabilities(BattleSubmission& submission) {
    submission.arenaTicketSchemaVersion = TicketSchemaVersion;
    submission.arenaSnapshotRevision = SnapshotRevision;
    submission.arenaCombatRevision = CombatRevision;
    submission.arenaChallengeRulesVersion = ChallengeRulesVersion;
}

bool Contract::TryValidateMatch(const ArenaMatchTicketSnapshot* match, std::string_view expectedStageId,
                                std::string_view expectedTargetPlayerId, const HeroIds* expectedAttackerHeroIds,
                                std::string& error) {
    if (!match) {
        error = "Arena ticket is missing.";
        return false;
    }
    // Assigning first clears any text left from an earlier call. Each later stage runs only while
    // the message is empty, so a rank below 1 is reported as an invalid rank and not as a
    // forbidden challenge.
    error = HeaderFault(*match, expectedStageId, expectedTargetPlayerId);
    if (error.empty()) error = ChallengeFault(*match);
    if (error.empty()) error = TeamsFault(*match, expectedAttackerHeroIds);
    return error.empty();
}

bool Contract::TryValidateTeam(const ArenaTeamCombatSnapshot* team, std::string_view expectedRole,
                               const HeroIds* expectedHeroIds, std::string& error) {
    error = TeamFault(team, expectedRole, expectedHeroIds);
    return error.empty();
}

// Covers one hero on its own; duplicates and slot order are seen only when a whole team is
// checked.
bool Contract::TryValidateHero(const ArenaHeroCombatSnapshot& hero, std::string& error) {
    error = HeroFault(hero);
    return error.empty();
}

bool Contract::ValidGearBp(int value) { return Within(value, 0, MaxGearBonusBp); }

// Keeps the slot order, so the result can serve as the expected lineup that LineupFault compares
// slot by slot.
HeroIds Contract::HeroIdsOf(const ArenaTeamCombatSnapshot& team) {
    HeroIds ids;
    for (const ArenaHeroCombatSnapshot& hero : team.heroes) ids.push_back(hero.heroId);
    return ids;
}

}  // namespace qv
