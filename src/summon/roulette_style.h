// The Orrery's art and text styles, shared by every region of the screen.
#pragma once

#include <functional>
#include <string>

#include "engine/ui/widget.h"

namespace qv::RouletteStyle {

inline constexpr const char* kPanelInset = "Assets/Art/UI/Theme/Panel_Inset.png";
inline constexpr const char* kButtonPrimary = "Assets/Art/UI/Theme/Button_Primary.png";
inline constexpr const char* kButtonSecondary = "Assets/Art/UI/Theme/Button_Secondary.png";
#define QV_ORRERY_KIT(rest) "Assets/Layer Lab/GUI Pro-FantasyRPG/ResourcesData/Sprites/" rest
inline constexpr const char* kButtonRectYellow =
    QV_ORRERY_KIT("Component/Button/Button_Rectangle_01_Convex_Yellow.Png");
inline constexpr const char* kButtonRectBluegray =
    QV_ORRERY_KIT("Component/Button/Button_Rectangle_01_Convex_Bluegray.Png");
inline constexpr const char* kCircleYellow = QV_ORRERY_KIT("Component/Button/Button_Circle_01_Yellow.Png");
inline constexpr const char* kCircleGray = QV_ORRERY_KIT("Component/Button/Button_Circle_01_Gray.Png");
// The SUMMON label's ink, top to bottom, on the gold face and on the gray one.
inline constexpr Color kSpinInk[2] = {Color::Hex(0xA32412), Color::Hex(0x5E0D08)};
inline constexpr Color kSpinInkLocked[2] = {Color::Hex(0x4A4A56), Color::Hex(0x2E2E38)};
inline constexpr const char* kCircleWhiteBg = QV_ORRERY_KIT("Component/Button/Button_Circle_01_White_Bg.png");
inline constexpr const char* kCircleWhiteBorder = QV_ORRERY_KIT("Component/Button/Button_Circle_01_White_Border.png");
inline constexpr const char* kCircleGlow = QV_ORRERY_KIT("Demo/Demo_Image/Image_Glow_Circle_01.png");
inline constexpr const char* kOvalGlow = QV_ORRERY_KIT("Demo/Demo_Image/Image_Glow_Oval_02.png");
inline constexpr const char* kGemIcon = QV_ORRERY_KIT("Component/UI_Etc/Resource_Icon_Gem.png");
inline constexpr const char* kSigilIcon =
    "Assets/Layer Lab/GUI Pro-FantasyHero/ResourcesData/Sptites/Components/Icon_ItemIcons/256/ItemIcon_Ticket_Gold.png";
inline constexpr const char* kPanelFrame = "Assets/Art/Roulette/PanelFrame.png";
inline constexpr const char* kOptionSelected = "Assets/Art/Roulette/OptionBg_Selected.png";
inline constexpr const char* kOptionNormal = "Assets/Art/Roulette/OptionBg_Normal.png";
inline constexpr const char* kItemFrameBg = QV_ORRERY_KIT("Component/Frame/ItemFrame_01_Bg.png");
inline constexpr const char* kItemBorderGreen = QV_ORRERY_KIT("Component/Frame/ItemFrame_01_Border_Green.png");
inline constexpr const char* kItemBorderBlue = QV_ORRERY_KIT("Component/Frame/ItemFrame_01_Border_Blue.png");
inline constexpr const char* kItemBorderPurple = QV_ORRERY_KIT("Component/Frame/ItemFrame_01_Border_Purple.png");
inline constexpr const char* kItemBorderYellow = QV_ORRERY_KIT("Component/Frame/ItemFrame_01_Border_Yellow.png");
inline constexpr const char* kItemBorderWhite = QV_ORRERY_KIT("Component/Frame/ItemFrame_01_Border_White.png");
inline constexpr const char* kFrameGlow = QV_ORRERY_KIT("Component/Frame/ItemFrame_02_Glow.png");
inline constexpr const char* kSquareBg = QV_ORRERY_KIT("Component/Frame/BorderFrame_Square01_Bg.png");
inline constexpr const char* kSquareBorder = QV_ORRERY_KIT("Component/Frame/BorderFrame_Square01_Border.png");
inline constexpr const char* kCardGradient = QV_ORRERY_KIT("Component/Frame/CardFrame_02_BgGradient.png");
inline constexpr const char* kDiamondPlate = QV_ORRERY_KIT("Component/Frame/BasicFrame_Diamond_80_Bg.png");
inline constexpr const char* kGoldDecoRim =
    QV_ORRERY_KIT("Component/Button/Button_Rectangle_05_Deco_Single_Yellow.png");
#undef QV_ORRERY_KIT
inline constexpr const char* kBackground = "Assets/Art/Roulette/Orrery/Orrery_Background.png";
inline constexpr const char* kWheelFrame = "Assets/Art/Roulette/WheelBackground.png";
inline constexpr const char* kBarTrack = "Assets/Art/Roulette/PityBarBackground.png";
inline constexpr const char* kSegmentBackground = "Assets/Art/Roulette/SegmentBackground.png";
inline constexpr const char* kIgnarisPortrait = "Assets/Art/Heroes/Ignarisportrait..png";
inline constexpr const char* kReadableFont =
    "Assets/Layer Lab/GUI Pro-FantasyRPG/ResourcesData/Fonts/Alata-Regular SDF.asset";

// The cards right of the wheel and the chips under the panel. The cards shrink to the room beside the wheel, so
// their lines run over two rows where one would have to be set too small to read in a small window.
inline constexpr Vec2 kPityCardSize{228, 262};
inline constexpr Vec2 kRosterCardSize{228, 258};
// The chips keep to 76 high, so that they hang clear of the panel's bottom edge in a wide window, and are wide enough
// for each of their lines on one row; they stand side by side under the panel, no wider than it.
inline constexpr Vec2 kChipSize{290, 76};
inline constexpr float kChipOffsetX = 152;
inline constexpr float kChipClearance = 4;  // between a chip and the panel's bottom edge
// The smallest size of a line that a card or the stake row may shrink to.
inline constexpr float kCardTextSize = 22;
inline constexpr float kRowTextSize = 19;

// Title or body text, no wrapping, in the Orrery's pale white.
TextStyle Title(float size, bool bold = false, Align align = Align::Center);
TextStyle Body(float size, bool bold = false, Align align = Align::Center);
// The readable body font, for the numbers and lines that matter most.
TextStyle Readable(float size, bool bold = false, Align align = Align::Center);
// The spin button's words: "SUMMON" in the title font; the longer words of a spin under way ("SUMMONING...",
// "PREPARING...") in the game's narrow heavy font, since the title font cannot set them inside the hub's ring at a
// size that reads in a small window.
TextStyle SpinLabel(std::string_view label);
// A line with bullets that does not fit on one row breaks at its bullets, each giving way to the break, so that no row
// begins or ends with one: "NEXT ROSTER • 5D 11H" becomes "NEXT ROSTER" over "5D 11H".
std::string BreakAtBullets(std::string_view text, const std::function<bool(std::string_view)>& fitsOneRow);
// Sets a card's line broken at its bullets where the text's box is too narrow for it.
void SetBrokenAtBullets(const Widget& text, std::string_view line);
Widget Words(const Widget& parent, const std::string& name, const std::string& text, const TextStyle& style);
// A white text with a vertical gold gradient.
Widget GoldGradient(const Widget& text);
Widget Effects(const Widget& text, Color shadow, bool outline);

}  // namespace qv::RouletteStyle
