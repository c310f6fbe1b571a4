/*
 * Gives the hero panel, the unlock popup and the defeat-rescue hook bodies that do nothing: there
 * is no panel instance, and the popup always reports itself closed.
 */
#include "heroes/hero_collection_screen.h"
#include "heroes/hero_detail_panel.h"
#include "heroes/hero_unlock_popup.h"

namespace qv {

HeroDetailPanel* HeroDetailPanel::Instance() { return nullptr; }
void HeroDetailPanel::Hide() {}
void HeroDetailPanel::ShowOrRefresh() {}
void HeroDetailPanel::Refresh() {}

bool HeroUnlockPopup::IsOpen() { return false; }
void HeroUnlockPopup::Show(const Widget&, const HeroData*, Action) {}

void HeroCollectionScreen::QueueDefeatRescueUpgrade(std::string, std::string, std::string, std::string) {}

}  // namespace qv
