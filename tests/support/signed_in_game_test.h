// A GameTest with a player signed in to a scripted backend (support/signed_in.h).
#pragma once

#include "support/game_test.h"
#include "support/signed_in.h"

namespace qv::test {

using SignedInGameTest = SignedIn<GameTest>;

}  // namespace qv::test
