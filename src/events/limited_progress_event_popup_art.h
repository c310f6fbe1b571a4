// The art of the limited progress event screen, by asset path, and the builders of its texts.
#pragma once

#include <string_view>

#include "engine/ui/widget.h"

namespace qv::LimitedProgressEventPopupArt {

// Given to the overlay when the popup is created. It ranks the popup against other overlays, so
// changing it can move the popup above or below them.
inline constexpr int kSortingOrder = 5860;
// A macro because adjacent string literals are joined at compile time, which a constexpr pointer
// could not do. It is undefined again below, so it does not reach the files that include this
// header.
#define QV_RPG "Assets/Layer Lab/GUI Pro-FantasyRPG/ResourcesData/Sprites/"
// The title font draws the large score, the display font the timer and button labels, and the body
// font the instruction, capacity and status lines.
inline constexpr const char* TitleFontPath = "Assets/Art/Fonts/Cinzel-Black SDF.asset";
inline constexpr const char* DisplayFontPath = "Assets/Art/Fonts/Cinzel-Bold SDF.asset";
inline constexpr const char* BodyFontPath =
    "Assets/Layer Lab/GUI Pro-FantasyHero/ResourcesData/Fonts/AfacadFlux-ExtraBold SDF.asset";
inline constexpr const char* BgPath = QV_RPG "Component/Frame/CardFrame_02_Bg.png";
inline constexpr const char* BorderPath = QV_RPG "Component/Frame/CardFrame_02_Border.png";
// Paths are looked up as written, so the spelling has to match the asset's folders letter for
// letter. If this one is not found, Build hides the glow.
inline constexpr const char* PanelInnerGlowPath =
    "Assets/Layer Lab/GUI Pro-FantasyHero/ResourcesData/Sptites/Demo/Demo_Background/Panel_InnerGlow.png";
// Drawn twice in the same place: tinted blue as the empty frame, and untinted as the fill that
// grows from left to right.
inline constexpr const char* TrackFramePath = "Assets/Quorvane/GameModesPro/Art/war_orders_frame_premium_v1.png";
inline constexpr const char* TrackBgPath = "Assets/Art/UI/ZeduvUdeziFinal/forge_progress_track.png";
// Sits inside the track background, inset by 2 on each side.
inline constexpr const char* TrackFillPath = "Assets/Art/UI/ZeduvUdeziFinal/forge_progress_fill.png";
// Tinted dark by the popup, so a replacement sprite appears darker than its own colours.
inline constexpr const char* CapacityPlatePath = QV_RPG "Component/Slider/Slider_Level_Slider_Bg.png";
// Shared by the claim button and the energy pack button.
inline constexpr const char* GreenButtonPath = "Assets/Art/GuildUI/ActionButtonBg_Green.png";
// Also the plate behind the countdown, so a new sprite has to suit both a button and a 342 x 50
// plate.
inline constexpr const char* GrayButtonPath = "Assets/Art/GuildUI/ActionButtonBg_Gray.png";
inline constexpr const char* RedButtonPath = "Assets/Art/GuildUI/ActionButtonBg_Red.png";
inline constexpr const char* TileLockedPath = QV_RPG "Component/Frame/StageFrame_01_Single_Defalut.png";
inline constexpr const char* TileReachedPath = QV_RPG "Component/Frame/StageFrame_01_Single_Select.png";
inline constexpr const char* TileClaimedPath = QV_RPG "Component/Frame/StageFrame_01_Single_Complete.png";
// Also borders the event's emblem in the header, so replacing it changes more than the track.
inline constexpr const char* TileBorderReachedPath = QV_RPG "Component/Frame/ItemFrame_01_Border_Yellow.png";
inline constexpr const char* TileFocusGlowPath = QV_RPG "Component/Frame/ItemFrame_01_Focus_White_BorderGlow.png";
inline constexpr const char* HeaderAscensionPath = "Assets/Art/Generated/ArenaUI/Production/rank_shield_badge.png";
inline constexpr const char* HeaderExpeditionPath = QV_RPG "Component/Frame/ItemFrame_02_Bg_Single_Blue.png";
// Used at two very different sizes, 250 behind the emblem and 22 as the countdown's status pip.
inline constexpr const char* GlowPath = QV_RPG "Demo/Demo_Image/Image_Glow_Circle_01.png";
inline constexpr const char* CloseButtonPath = QV_RPG "Component/Button/Button_Rectangle_04_Gray.png";
inline constexpr const char* CloseIconPath = QV_RPG "Component/IconMisc/Icon_Close.png";
inline constexpr const char* ClaimedCheckPath =
    "Assets/Layer Lab/GUI Pro-FantasyHero/ResourcesData/Sptites/Components/Icon_PictoIcons/128/PictoIcon_Check.Png";
inline constexpr const char* ChestPath = QV_RPG "Component/Icon_ItemIcons/NoShadow/128/icon_chest_special.png";
inline constexpr const char* CoinsPath = QV_RPG "Component/Icon_ItemIcons/NoShadow/128/icon_coins.png";
inline constexpr const char* GemPath = QV_RPG "Component/Icon_ItemIcons/NoShadow/128/icon_gem_1_blue.png";
inline constexpr const char* EnergyPath = QV_RPG "Component/UI_Etc/Resource_Icon_Energy.png";
inline constexpr const char* XpPath = QV_RPG "Component/Icon_ItemIcons/NoShadow/128/icon_potion_green.png";
#undef QV_RPG

// Absent when the build lacks it.
Sprite Art(std::string_view path);
// Gives the default font source when the build lacks the asset, so texts can still be built.
FontSource LoadFont(std::string_view path);
// One line that shrinks to fit, down to `minSize`.
Widget AddText(const Widget& parent, std::string_view name, std::string_view text, float size, Color color, Align align,
               const FontSource& font, float minSize = 0);

}  // namespace qv::LimitedProgressEventPopupArt
