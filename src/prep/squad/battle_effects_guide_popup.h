// The "EFFECTS" button, and the guide to the buffs and debuffs of battle that it opens.
#pragma once

namespace qv {

class Widget;

namespace BattleEffectsGuidePopup {

inline constexpr const char* ButtonName = "AAA_BattleEffectsGuideButton";
inline constexpr const char* PopupName = "AAA_BattleEffectsGuidePopup";

void EnsureButton(const Widget& canvasRoot);
// Replaces a guide that is open.
void Show(const Widget& canvasRoot);

}  // namespace BattleEffectsGuidePopup
}  // namespace qv
