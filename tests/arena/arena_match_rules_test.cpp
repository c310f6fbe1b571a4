/*
 * Checks the rules that decide a ladder match: how a result moves players, how both teams are
 * frozen into a ticket, and when a claimed win counts. The movement tests work on plain lists of
 * names. The MatchRules tests build a ticket with Issue and then change one thing in it, or in the
 * numbers passed along with it, to find the exact point where a rule turns.
 */
#include <gtest/gtest.h>

#include "arena/rules/arena_combat_snapshot_contract.h"
#include "arena/rules/arena_ladder_moves.h"
#include "arena/rules/arena_match_rules.h"
#include "arena/rules/arena_ticket_codec.h"
#include "arena/rules/local_ladder_opponents.h"
#include "core/profile/player_profile.h"
#include "support/offline_game.h"

namespace qv {
namespace {

using Contract = ArenaCombatSnapshotContract;

// Plays one result on a ladder of six. Both positions are indexes from 0, so you = 4 is "e" and
// target = 1 is "b".
std::vector<std::string> Moved(int you, int target, bool won, const char* mode) {
    std::vector<std::string> rows = {"a", "b", "c", "d", "e", "f"};
    ArenaLadderMoves::Apply(ArenaLadderMoves::Plan(you, target, won), mode, rows);
    return rows;
}

TEST(LadderMoves, SwapOrInsertOnlyOnAWonClimb) {
    // A swap exchanges "e" and "b" and leaves those between them alone. An insert puts "e" in the
    // place of "b" and pushes "b", "c" and "d" down by one.
    EXPECT_EQ(Moved(4, 1, true, Contract::SwapMovementMode), (std::vector<std::string>{"a", "e", "c", "d", "b", "f"}));
    EXPECT_EQ(Moved(4, 1, true, Contract::InsertMovementMode),
              (std::vector<std::string>{"a", "e", "b", "c", "d", "f"}));
    EXPECT_EQ(Moved(4, 1, false, Contract::InsertMovementMode),
              (std::vector<std::string>{"a", "b", "c", "d", "e", "f"}));
    // A win over a player below keeps both where they are.
    EXPECT_EQ(Moved(1, 4, true, Contract::SwapMovementMode), (std::vector<std::string>{"a", "b", "c", "d", "e", "f"}));

    // Plan takes indexes but reports ranks counted from 1, so index 4 climbing to index 1 reads as
    // rank 5 to rank 2. When nothing moves, the new rank equals the old one.
    const LadderMove climb = ArenaLadderMoves::Plan(4, 1, true);
    EXPECT_EQ(std::tuple(climb.oldRank, climb.newRank, climb.positionsSwapped), std::tuple(5, 2, true));
    const LadderMove hold = ArenaLadderMoves::Plan(1, 4, true);
    EXPECT_EQ(std::tuple(hold.oldRank, hold.newRank, hold.positionsSwapped), std::tuple(2, 2, false));
}

TEST(LadderMoves, ApplyToAWindowOfTheLadder) {
    // Positions 3 to 5 of a longer ladder.
    std::vector<std::string> window = {"d", "e", "f"};
    // The last argument is the ladder position of the window's first row. With 3 taken off,
    // position 5 is index 2 and position 3 is index 0, so "f" moves to the front and the other two
    // slide down.
    ArenaLadderMoves::Apply(ArenaLadderMoves::Plan(5, 3, true), Contract::InsertMovementMode, window, 3);
    EXPECT_EQ(window, (std::vector<std::string>{"f", "d", "e"}));
}

class MatchRules : public testing::Test {
protected:
    // Freezes the attacker from the profile and the squad, the defender from the ladder row, and
    // moves both into the ticket. An empty string from a freeze means success; a failure is
    // recorded by EXPECT_EQ, but the ticket is still built.
    ArenaMatchTicketSnapshot Issue(const LadderEntry& target, int playerRank = 20) {
        ArenaTeamCombatSnapshot attacker{.ownerId = game.profile->playerId, .role = Contract::AttackerRole};
        EXPECT_EQ(ArenaMatchRules::FreezeOwnedTeam(attacker, *game.profile, game.squad), "");
        ArenaTeamCombatSnapshot defender{.ownerId = target.playerId, .role = Contract::DefenderRole};
        EXPECT_EQ(ArenaMatchRules::FreezeRowTeam(defender, target), "");
        return ArenaMatchRules::BuildTicket({.ticketId = "t1",
                                             .stageId = "PvP_" + target.playerId,
                                             .rulesVersion = 2,
                                             .playerRank = playerRank,
                                             .utcNow = DateTime(2026, 12, 28, 12)},
                                            target, std::move(attacker), std::move(defender));
    }

    // Members are built in the order they are declared, so the offline game is already running
    // when the opponents for target are generated. Keep it first.
    test::OfflineGame game;
    LadderEntry target = LocalLadderOpponents::Generate(12).back();
};

TEST_F(MatchRules, FrozenTeamsAreBoundByTheirHashes) {
    // Rank 12 lies above the default player rank of 20, which makes the challenge a "climb".
    target.rank = 12;
    ArenaMatchTicketSnapshot ticket = Issue(target);
    EXPECT_TRUE(ArenaMatchRules::HasTrueHashes(ticket));
    EXPECT_TRUE(ArenaMatchRules::HasExpectedMovement(ticket));
    EXPECT_EQ(ticket.challengeKind, "climb");
    EXPECT_EQ(ticket.expiresAtMs - ticket.issuedAtMs, ArenaTicketCodec::TicketLifetimeMs);

    // A stronger attacker than the one frozen, or another defender, no longer matches the ticket.
    ArenaMatchTicketSnapshot altered = ticket;
    altered.attacker->heroes[0].level += 1;
    EXPECT_FALSE(ArenaMatchRules::HasTrueHashes(altered));
    altered = ticket;
    altered.targetPlayerId = "someone_else";
    EXPECT_FALSE(ArenaMatchRules::HasTrueHashes(altered));
}

TEST_F(MatchRules, RefuseTeamsThatNobodyOwns) {
    ArenaTeamCombatSnapshot team{.ownerId = "p", .role = Contract::AttackerRole};
    EXPECT_EQ(ArenaMatchRules::FreezeOwnedTeam(team, *game.profile, {"Ada_01", "Ada_01"}),
              "The selected Arena team contains an unknown or duplicate hero.");
    // The snapshot is emptied within the call, so nothing from the refused attempt before it
    // carries over. An empty team has a message of its own, apart from the one for unknown or
    // duplicate heroes.
    EXPECT_EQ(ArenaMatchRules::FreezeOwnedTeam(team = {}, *game.profile, {}), "The selected Arena team is invalid.");
    LadderEntry empty = target;
    empty.defenseHeroIds.clear();
    EXPECT_EQ(ArenaMatchRules::FreezeRowTeam(team = {}, empty), "The opponent defense is invalid.");
}

TEST_F(MatchRules, AWinStandsFromSixtyFivePercentOfTheDefendersPower) {
    ArenaMatchTicketSnapshot ticket = Issue(target);
    // The limit itself is enough: 65 against 100 is exactly 6500 basis points and stands, while 64
    // gives 6400 and does not.
    ticket.attacker->teamPower = 65;
    ticket.defender->teamPower = 100;
    EXPECT_TRUE(ArenaMatchRules::WinStands(ticket));
    ticket.attacker->teamPower = 64;
    EXPECT_FALSE(ArenaMatchRules::WinStands(ticket));

    // Called with true on a result whose attackerWon is false, AddTicketFacts marks the result as
    // adjusted and gives the reason. It also copies in both powers and the required ratio, so the
    // decision can be explained from the result alone.
    LadderAttackResult result{.success = true, .attackerWon = false};
    ArenaMatchRules::AddTicketFacts(result, ticket, true);
    EXPECT_TRUE(result.resultAdjusted);
    EXPECT_EQ(result.resultAdjustmentReason, "power_integrity_guard");
    EXPECT_EQ(std::tuple(result.attackerPower, result.defenderPower, result.minimumWinRatioBp),
              std::tuple(64, 100, 6500));
}

TEST_F(MatchRules, AnEarlyWinWaitsUnlessTheAttackerIsFarStronger) {
    const ArenaMatchTicketSnapshot ticket = Issue(target);
    const int64_t fiveSeconds = ticket.issuedAtMs + 5000;
    // Five seconds after issue another 5000 ms remain, so a win is expected to take at least 10
    // seconds. A power of 1400 against 1000 has to wait, 1500 does not, and a negative power earns
    // no exemption. After 12 seconds the wait is 0 and not negative.
    EXPECT_EQ(ArenaMatchRules::EarlyWinWaitMs(ticket, 1400, 1000, fiveSeconds), 5000);
    EXPECT_EQ(ArenaMatchRules::EarlyWinWaitMs(ticket, 1500, 1000, fiveSeconds), 0);
    EXPECT_EQ(ArenaMatchRules::EarlyWinWaitMs(ticket, -1, 1000, fiveSeconds), 5000);
    EXPECT_EQ(ArenaMatchRules::EarlyWinWaitMs(ticket, 1400, 1000, ticket.issuedAtMs + 12000), 0);
    // Counters stop at both ends: 10 - 16 gives 0, and adding to the largest int32 leaves it there
    // instead of overflowing.
    EXPECT_EQ(ArenaMatchRules::AddToCounter(10, -16), 0);
    EXPECT_EQ(ArenaMatchRules::AddToCounter(INT32_MAX, 1), INT32_MAX);
}

}  // namespace
}  // namespace qv
