// A fixture with a player signed in to a scripted backend (support/signed_in.h).
#pragma once

#include <gtest/gtest.h>

#include "support/signed_in.h"

namespace qv::test {

using SignedInTest = SignedIn<testing::Test>;

}  // namespace qv::test
