// The art of the offer banners.
#pragma once

#include "base/color.h"

namespace qv::legacy::OfferBannerArt {

inline constexpr const char* PathBackground =
    "Assets/Layer Lab/GUI Pro-FantasyRPG/ResourcesData/Sprites/Component/Frame/BasicFrame_Gradient.png";
// Shares the frame of PathBackground, so changing that path alters both banners; each gives it a
// tint of its own.
inline constexpr const char* PathPackageBg = PathBackground;
// The banners swap this border with the purple one while running, so both have to fit the same
// card.
inline constexpr const char* PathBorderRare =
    "Assets/Layer Lab/GUI Pro-FantasyRPG/ResourcesData/Sprites/Component/Frame/ItemFrame_01_Border_Blue.png";
inline constexpr const char* PathBorderEpic =
    "Assets/Layer Lab/GUI Pro-FantasyRPG/ResourcesData/Sprites/Component/Frame/ItemFrame_01_Border_Purple.png";
inline constexpr const char* PathGlow =
    "Assets/Layer Lab/GUI Pro-FantasyRPG/ResourcesData/Sprites/Demo/Demo_Image/Image_Glow_Oval_02.png";
// First icon of both cards, which stays unless the offer names an icon of its own that loads.
inline constexpr const char* PathPackageIcon =
    "Assets/Layer Lab/GUI Pro-FantasyRPG/ResourcesData/Sprites/Component/IconMisc/IconSet_Menu_02_Gems_Shadow.png";
inline constexpr const char* PathAlertBorder =
    "Assets/Layer Lab/GUI Pro-FantasyRPG/ResourcesData/Sprites/Component/UI_Etc/Alert_Diamond_Border.png";
inline constexpr const char* PathAlertBg =
    "Assets/Layer Lab/GUI Pro-FantasyRPG/ResourcesData/Sprites/Component/UI_Etc/Alert_Diamond_Bg.png";
// BannerText checks that this asset exists before using it.
inline constexpr const char* PathFontBold = "Assets/Art/Fonts/Cinzel-Bold SDF.asset";
inline constexpr const char* PathFontBody =
    "Assets/Layer Lab/GUI Pro-FantasyRPG/ResourcesData/Fonts/Alata-Regular SDF.asset";

// In both banners' RefreshVisibility the blue glow goes with the blue border and the purple glow
// with the purple one. Change them as pairs.
inline constexpr Color kBlueGlow{0.12f, 0.58f, 1, 0.48f};
inline constexpr Color kPurpleGlow{0.64f, 0.28f, 1, 0.42f};

}  // namespace qv::legacy::OfferBannerArt
