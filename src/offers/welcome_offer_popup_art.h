// The art of the offer popup and the small builders that all its texts and images are made with.
#pragma once

#include <string_view>

#include "engine/ui/widget.h"

namespace qv::WelcomeOfferPopupArt {

inline constexpr const char* PathPanelBg =
    "Assets/Layer Lab/GUI Pro-FantasyRPG/ResourcesData/Sprites/Component/Frame/PanelFrame_01_Bg.png";
inline constexpr const char* PathPopupFrame =
    "Assets/Layer Lab/GUI Pro-FantasyRPG/ResourcesData/Sprites/Component/Popup/Popup_01_Border.png";
inline constexpr const char* PathPanelDeco =
    "Assets/Layer Lab/GUI Pro-FantasyRPG/ResourcesData/Sprites/Component/Frame/PanelFrame_02_Deco.png";
inline constexpr const char* PathBuyButton =
    "Assets/Layer Lab/GUI Pro-FantasyRPG/ResourcesData/Sprites/Component/Button/Button_Rectangle_03_Green.png";
inline constexpr const char* PathEpicBuyButton =
    "Assets/Layer Lab/GUI Pro-FantasyRPG/ResourcesData/Sprites/Component/Button/Button_Rectangle_01_Convex_Green.Png";
inline constexpr const char* PathCancelButton =
    "Assets/Layer Lab/GUI "
    "Pro-FantasyRPG/ResourcesData/Sprites/Component/Button/Button_Rectangle_01_Convex_Bluegray.Png";
inline constexpr const char* PathChoiceButtonNormal =
    "Assets/Layer Lab/GUI Pro-FantasyRPG/ResourcesData/Sprites/Component/Button/Button_Rectangle_01_Convex_Dark.Png";
inline constexpr const char* PathChoiceButtonSelected =
    "Assets/Layer Lab/GUI Pro-FantasyRPG/ResourcesData/Sprites/Component/Button/Button_Rectangle_01_Convex_Blue.Png";
inline constexpr const char* PathChoiceButtonEpic =
    "Assets/Layer Lab/GUI Pro-FantasyRPG/ResourcesData/Sprites/Component/Button/Button_Rectangle_01_Convex_Purple.Png";
inline constexpr const char* PathChoiceButtonDisabled =
    "Assets/Layer Lab/GUI Pro-FantasyRPG/ResourcesData/Sprites/Component/Button/Button_Rectangle_01_Convex_Gray.Png";
inline constexpr const char* PathEpicPortraitBg =
    "Assets/Layer Lab/GUI Pro-FantasyRPG/ResourcesData/Sprites/Component/Frame/ItemFrame_02_Bg_Single_Purple.png";
inline constexpr const char* PathEpicPortraitBorder =
    "Assets/Layer Lab/GUI Pro-FantasyRPG/ResourcesData/Sprites/Component/Frame/ItemFrame_01_Border_Purple.png";
inline constexpr const char* PathStarOn =
    "Assets/Layer Lab/GUI Pro-FantasyRPG/ResourcesData/Sprites/Component/IconMisc/Icon_Star_Grade_On.png";
inline constexpr const char* PathGlowOval =
    "Assets/Layer Lab/GUI Pro-FantasyRPG/ResourcesData/Sprites/Demo/Demo_Image/Image_Glow_Oval_02.png";
inline constexpr const char* PathFontRegular = "Assets/Art/Fonts/Cinzel-Regular SDF.asset";
inline constexpr const char* PathFontBold = "Assets/Art/Fonts/Cinzel-Bold SDF.asset";
inline constexpr const char* PathFontBody =
    "Assets/Layer Lab/GUI Pro-FantasyHero/ResourcesData/Fonts/AfacadFlux-ExtraBold SDF.asset";

// One line with an ellipsis, in the bold or the regular title font, or with `body` in the body font. Of the style
// only its sizing and spacing count.
Widget PopupText(const Widget& parent, std::string_view name, std::string_view text, float size, Color color, bool bold,
                 TextStyle style = {}, bool body = false);
// Sized to fit between the two, on one line.
void SingleLineFit(const Widget& text, float minSize, float maxSize);
// An image that catches no taps; without its sprite it is plain colour.
Widget PopupImage(const Widget& parent, std::string_view name, std::string_view spritePath, Color color);

}  // namespace qv::WelcomeOfferPopupArt
