#include "heroes/hero_collection_screen.h"
#include "heroes/hero_unlock_popup.h"

namespace qv {

bool HeroUnlockPopup::IsOpen() { return false; }
void HeroUnlockPopup::Show(const Widget&, const HeroData*, Action) {}

void HeroCollectionScreen::QueueDefeatRescueUpgrade(std::string, std::string, std::string, std::string) {}

}  // namespace qv
