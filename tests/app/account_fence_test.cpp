/*
 * Checks when a captured fence stops being current, which a new sign-in causes even for the same
 * player, and when it owns the profile, which takes matching, non-empty player ids. A default
 * fence is neither.
 */
#include <gtest/gtest.h>

#include "app/game_services.h"
#include "support/signed_in_test.h"

namespace qv {
namespace {

using AccountFenceTest = test::SignedInTest;

TEST_F(AccountFenceTest, AnotherAccountOrAnotherProfileObjectEndsIt) {
    const AccountFence first = AccountFence::Capture();
    EXPECT_TRUE(first.IsCurrent());
    EXPECT_TRUE(first.OwnsProfile());

    SwitchAccount("player-2");
    EXPECT_FALSE(first.IsCurrent());
    EXPECT_TRUE(AccountFence::Capture().IsCurrent());

    // The same player again is still a new sign-in.
    const AccountFence second = AccountFence::Capture();
    SwitchAccount("player-2");
    EXPECT_FALSE(second.IsCurrent());
}

TEST_F(AccountFenceTest, AProfileOwnsNothingButTheSignedInPlayersData) {
    profile->playerId = "someone-else";
    const AccountFence foreign = AccountFence::Capture();
    EXPECT_TRUE(foreign.IsCurrent());
    EXPECT_FALSE(foreign.OwnsProfile());

    // The ids are equal here but empty, and two missing ids must not count as a match.
    backend->playerId = profile->playerId = "";
    EXPECT_FALSE(AccountFence::Capture().OwnsProfile());
    EXPECT_FALSE(AccountFence{}.OwnsProfile());
    EXPECT_FALSE(AccountFence{}.IsCurrent());
}

}  // namespace
}  // namespace qv
