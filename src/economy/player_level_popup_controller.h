// Shows the level-up popups at a fitting moment.
#pragma once

namespace qv {

namespace PlayerLevelPopupController {

void EnsureExists();
void ResetForAccountChange();

}  // namespace PlayerLevelPopupController
}  // namespace qv
