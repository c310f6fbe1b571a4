// The screen for inviting friends.
#pragma once

namespace qv {

class ReferralPopup {
public:
    static void Show();
};

}  // namespace qv
