/*
 * Plays faction wins against a clock that the tests move by hand, and checks the tokens paid and
 * the war orders left.
 */
#include "campaign/rules/war_orders.h"

#include <gtest/gtest.h>

#include "campaign/factions/faction_status.h"
#include "core/profile/player_profile.h"
#include "core/records/battle_records.h"

namespace qv {
namespace {

class OfflineFactionWins : public testing::Test {
protected:
    int TokensFor(StagePosition won) {
        BattleResult result;
        WarOrders::SettleVictory(profile, won, now, result);
        return result.factionTokensEarned;
    }

    // Moves the clock, lets the orders catch up, then reads them; negative hours turn the clock
    // back.
    std::string OrdersAfter(int hours) {
        now = now.AddHours(hours);
        WarOrders::CatchUp(profile, now);
        const FactionStatus::WarOrders orders = FactionStatus::WarOrdersOf(&profile, now);
        return std::to_string(orders.current) + " " + orders.status;
    }

    PlayerProfile profile;
    DateTime now{2026, 12, 26, 12};  // a Saturday
};

TEST_F(OfflineFactionWins, OrdersAreSpentOnWinsAndReturnOneByOne) {
    EXPECT_EQ(OrdersAfter(0), "4 FULL");
    for (const int tokens : {1, 0, 0, 1, 0, 0, 0, 0}) EXPECT_EQ(TokensFor({21, 1}), tokens);
    EXPECT_EQ(profile.GetItemCount("FactionTokenValorMark"), 2);
    // An order takes six hours, so after one hour five remain. Twelve hours later, at hour 13, two
    // have returned and the third is due at 18.
    EXPECT_EQ(OrdersAfter(1), "0 NEXT ORDER IN 05:00:00");
    EXPECT_EQ(OrdersAfter(12), "2 NEXT ORDER IN 05:00:00");
    // Turning the clock back keeps the two orders and starts a full six hours again.
    EXPECT_EQ(OrdersAfter(-1000), "2 NEXT ORDER IN 06:00:00");
    EXPECT_EQ(OrdersAfter(1000), "4 FULL");
}

TEST_F(OfflineFactionWins, TheLastStagePaysOnceAWeekAndAscendantStagesEverySecondWin) {
    // Rules out the first-victory token, which would blur the counts.
    profile.factionFirstVictoryTokenClaimed = true;
    EXPECT_EQ(TokensFor({23, 10}), 1);
    EXPECT_EQ(TokensFor({27, 10}), 0);
    // Midnight on Monday starts a new week. The 2 below are the week's token and the one for the
    // second Ascendant win.
    now = DateTime(2026, 12, 28, 0);
    EXPECT_EQ(TokensFor({27, 10}), 2);
    EXPECT_EQ(profile.GetItemCount("FactionTokenExaltedDawnSeed"), 2);
}

}  // namespace
}  // namespace qv
