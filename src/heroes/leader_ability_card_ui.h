// The compact card that tells what a hero does for the squad while it leads.
#pragma once

#include <string>

namespace qv {

class Font;
class Widget;
struct LeaderAbility;

namespace LeaderAbilityCardUI {

// 500 × 184; the caller places and destroys it. False for an ability with no bonus.
Widget Build(const Widget& parent, const LeaderAbility& ability, const Font& font, int level);
// "Other allies gain +13% Attack and +10% Speed."
std::string BuildBonusText(const LeaderAbility& ability, int level);
// A bonus at a leader level, in whole percent.
int DisplayedBonus(float fraction, int level);

}  // namespace LeaderAbilityCardUI
}  // namespace qv
