#include "heroes/hero_unlock_popup.h"

namespace qv {

bool HeroUnlockPopup::IsOpen() { return false; }
void HeroUnlockPopup::Show(const Widget&, const HeroData*, Action) {}

}  // namespace qv
