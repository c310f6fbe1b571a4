// The day's login reward popups, as a player claims them from the main menu.
#pragma once

#include <string>

#include "drive/driver.h"

namespace qv::test::LoginRewards {

// Today's reward of a track, from its popup once it is open.
inline void ClaimTheTrack(Driver& game, const std::string& title) {
    game.UntilText(title, 5);
    game.Tap("Claim");
    game.Wait(1);
}

// The 7-day track's and then the 30-day track's, which opens once the first closes.
inline void ClaimBothTracks(Driver& game) {
    ClaimTheTrack(game, "7-Day Login Rewards");
    ClaimTheTrack(game, "Monthly Login Rewards");
}

}  // namespace qv::test::LoginRewards
