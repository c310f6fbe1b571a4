// The relic forge's palette, art and type.
#pragma once

#include <string>
#include <string_view>

#include "core/enums.h"
#include "engine/ui/widget.h"

namespace qv {

struct HeroData;

namespace Forge {

inline constexpr Color ReferenceGold = Color::Hex(0xF3CF72);
inline constexpr Color ReferenceGoldHot = Color::Hex(0xFFEC98);
inline constexpr Color ReferenceBlue = Color::Hex(0x3AA7F4);
inline constexpr Color ReferenceBlueHot = Color::Hex(0x73D9FF);
inline constexpr Color ReferenceMuted = Color::Hex(0xB8D1E8);
inline constexpr Color ReferencePanelInk = Color::Hex(0x050A13, 0.95f);
inline constexpr Color ReferenceGreen = Color::Hex(0x68E39A);
inline constexpr Color ReferenceRed = Color::Hex(0xFF6B73);
inline constexpr Color ForgeFinalPale = Color::Hex(0xDFEBFF);
inline constexpr Color ForgeFinalNameGold = Color::Hex(0xEAA940);
inline constexpr Color ForgeFinalDelta = Color::Hex(0xAFFF77);
inline constexpr Color ForgeFinalCostRed = Color::Hex(0xF9182C);
inline constexpr Color ForgeFinalMuted = Color::Hex(0xC2D1EB);

// In the canvas's units: 18 pixels on a 1280 × 720 screen, the least that stays readable there.
inline constexpr float kSmallestTextSize = 27;

inline constexpr ButtonTints ReferenceButtonColors{.highlighted = kWhite,
                                                   .pressed = {0.78f, 0.88f, 1, 1},
                                                   .disabled = {0.72f, 0.75f, 0.80f, 0.92f},
                                                   .fadeSeconds = 0.08f};

// Pieces of the interface pack, for PackSprite.
inline constexpr const char* ReferenceChipBgPath = "Component/Frame/ItemFrame_01_Bg.png";
inline constexpr const char* ReferencePanelPath = "Component/Popup/Popup_02_Single.png";
inline constexpr const char* ReferenceAccessoryBorderPath = "Component/Frame/ItemFrame_01_Border_Blue.png";
inline constexpr const char* kAuraPath = "Demo/Demo_Image/Image_Glow_Circle_02.png";
std::string ReferenceItemFrameBorderPath(Rarity rarity);

inline constexpr const char* ReferenceDarkButtonPath = "Assets/Art/Generated/ArenaUI/Polished/button_dark_soft.png";

Sprite PackSprite(std::string_view path);
// A file of the forge's own art set.
Sprite ForgeFinalSprite(std::string_view file);
// Head and shoulders where the hero has such a picture, since a whole figure is lost in a row.
Sprite RowPortrait(const HeroData& hero);
// One icon for each stat, on every screen of the forge.
Sprite ReferenceStatIcon(GearStatType stat);

enum class Typeface { Ui, Display, DisplayBlack };

// Both add one unwrapped line, and choose its font by whether the style is bold.
Widget AddReferenceText(const Widget& parent, std::string_view name, std::string_view text, TextStyle style,
                        Typeface face = Typeface::Ui);
Widget AddForgeFinalText(const Widget& parent, std::string_view name, std::string_view text, TextStyle style);
// The same for a text that exists.
void UseForgeFinalFont(const Widget& text, bool bold);
Widget Wrapping(const Widget& text);

}  // namespace Forge
}  // namespace qv
