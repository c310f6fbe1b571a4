/*
 * Puts a player on the arena ladder and turns ladder slots into the rows the game displays.
 * EnterArena works on the caller's profile and the shared ladder: it resets the day's attempts,
 * joins, may store a first defence through FreezeDefense, then settles rewards and rank. ShownRow
 * reads a slot back, filling in the account's name, the stored defence and, on the caller's own
 * row, the profile's arena state. Ladder positions count from 0, while ranks shown or stored in
 * the profile count from 1.
 */
#include "service/functions/arena_rows.h"

#include "arena/rules/arena_combat_snapshot_contract.h"
#include "arena/rules/arena_match_rules.h"
#include "arena/rules/arena_ticket_codec.h"
#include "arena/rules/ladder_reward_accrual.h"
#include "arena/rules/pvp_rules.h"
#include "base/collections.h"
#include "core/definitions/hero_database.h"
#include "core/profile/player_profile.h"
#include "service/functions/function.h"
#include "service/store/store.h"

namespace qv::service {
namespace {

using Contract = ArenaCombatSnapshotContract;

// Keeps the order in which ResolveOwnedHeroes lists the roster. Unsupported heroes are skipped
// without using up a place, so a later supported one can still fill the team.
std::vector<std::string> FirstHeroes(const PlayerProfile& profile) {
    std::vector<std::string> heroes;
    for (const OwnedHero& owned : HeroDatabase::ResolveOwnedHeroes(profile)) {
        if (heroes.size() < Contract::MaxHeroesPerTeam && Contract::SupportsHero(owned.data->name))
            AddUnique(heroes, owned.data->name);
    }
    return heroes;
}

std::string ShownName(FunctionCall& call, const std::string& playerId, const std::string& fallback) {
    const std::optional<AccountRecord> account = call.store.FindAccount(playerId);
    return account && !account->displayName.empty() ? account->displayName : fallback;
}

}  // namespace

void ShowDefense(LadderEntry& row, const ArenaTeamCombatSnapshot& team) {
    // The row may be a copy of a stored slot that already has lists, so they are emptied first.
    // Each hero then adds one entry to all four, keeping an index on the same hero throughout.
    row.defenseHeroIds.clear();
    row.defenseHeroLevels.clear();
    row.defenseHeroStars.clear();
    row.defenseGearBonuses.clear();
    for (const ArenaHeroCombatSnapshot& hero : team.heroes) {
        row.defenseHeroIds.push_back(hero.heroId);
        row.defenseHeroLevels.push_back(hero.level);
        row.defenseHeroStars.push_back(hero.stars);
        row.defenseGearBonuses.push_back(ArenaTicketCodec::GearBonusOf(hero));
    }
    row.teamPower = team.teamPower;
}

namespace {

void ShowArenaState(LadderEntry& row, const PlayerProfile& profile) {
    row.isYou = true;
    row.arenaStateVersion = 1;
    row.attemptsRemaining = std::max(0, profile.pvpDailyAttacks);
    row.maxDailyAttempts = PvPRules::MAX_DAILY_ATTACKS;
    row.arenaRefillsToday = std::max(0, profile.arenaRefillsToday);
    row.wins = profile.pvpWins;
    row.losses = profile.pvpLosses;
    row.rating = profile.pvpRating;
}

}  // namespace

// Returns the refusal text of FreezeOwnedTeam; an empty string means success. The defence is
// overwritten before the freeze, so after a refusal the caller must not store it.
std::string FreezeDefense(const PlayerProfile& profile, const std::string& playerId, std::vector<std::string> heroIds,
                          ArenaDefense& defense) {
    if (heroIds.empty()) heroIds = FirstHeroes(profile);
    defense = {.heroIds = heroIds, .team = {.ownerId = playerId, .role = Contract::DefenderRole}};
    return ArenaMatchRules::FreezeOwnedTeam(defense.team, profile, heroIds);
}

int EnterArena(FunctionCall& call, ArenaLadder& ladder) {
    PlayerProfile& profile = call.profile;
    PvPRules::ResetDailyAttacksIfNewDay(profile, call.now);
    // Read before Join, which gives the caller a position and would hide whether this is a first
    // entry.
    const std::optional<int> known = ladder.PositionOf(call.playerId);
    const int position = ladder.Join(call.playerId, {.displayName = ShownName(call, call.playerId, profile.displayName),
                                                     .rating = profile.pvpRating});
    // A refused freeze stores nothing and leaves pvpDefenseTeam as it was. On success the profile
    // takes the ids actually frozen, including those picked by FirstHeroes.
    if (!known && !ladder.DefenseOf(call.playerId)) {
        ArenaDefense defense;
        if (FreezeDefense(profile, call.playerId, profile.pvpDefenseTeam, defense).empty()) {
            ladder.SaveDefense(call.playerId, defense);
            profile.pvpDefenseTeam = defense.heroIds;
        }
    }
    LadderRewardAccrual::AccrueIfNeeded(profile, position + 1, call.now);
    profile.ladderRank = position + 1;
    // A best rank of 0 or less means none is recorded. With a best of 12, position 8 gives rank 9
    // and replaces it; position 14 gives rank 15 and leaves it.
    if (profile.ladderBestRank <= 0 || position + 1 < profile.ladderBestRank) profile.ladderBestRank = position + 1;
    return position;
}

std::shared_ptr<LadderEntry> ShownRow(FunctionCall& call, ArenaLadder& ladder, int position) {
    std::optional<LadderSlot> slot = ladder.At(position);
    if (!slot) return nullptr;
    auto row = std::make_shared<LadderEntry>(slot->row);
    row->playerId = slot->playerId;
    row->rank = position + 1;
    // Generated slots have no account or defence looked up and keep the name and team in their
    // stored row.
    if (!slot->generated) {
        row->displayName = ShownName(call, slot->playerId, row->displayName);
        if (const std::optional<ArenaDefense> defense = ladder.DefenseOf(slot->playerId))
            ShowDefense(*row, defense->team);
    }
    // Runs last, so the caller's rating comes from the live profile instead of the slot's stored
    // row.
    if (slot->playerId == call.playerId) ShowArenaState(*row, call.profile);
    return row;
}

}  // namespace qv::service
