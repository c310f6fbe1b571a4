// The keys of the reward icons, item frames and result decorations that several screens share.
#pragma once

#include <string_view>

#include "engine/render/sprite.h"

// The full key of a sprite of the interface pack, as a literal.
#define QV_PACK_SPRITE(rest) "Assets/Layer Lab/GUI Pro-FantasyRPG/ResourcesData/Sprites/" rest

namespace qv::RewardIcons {

// The four bases end in a slash and are prefixes for a file name added at run time. QV_PACK_SPRITE
// joins literals at compile time and can't take these constants, so the full keys below repeat the
// folder: changing a base doesn't move them.
inline constexpr const char* ICON_BASE = QV_PACK_SPRITE("Component/Icon_ItemIcons/NoShadow/128/");
inline constexpr const char* FRAME_BASE = QV_PACK_SPRITE("Component/Frame/");
inline constexpr const char* LABEL_BASE = QV_PACK_SPRITE("Component/Label-Title/");
inline constexpr const char* DEMO_IMAGE_BASE = QV_PACK_SPRITE("Demo/Demo_Image/");

inline constexpr const char* ICON_GOLD = QV_PACK_SPRITE("Component/Icon_ItemIcons/NoShadow/128/icon_coins.png");
// Not the gem that reward tiles show: those use Resource_Icon_Gem.png, named in reward_box_ui.cpp.
inline constexpr const char* ICON_GEM = QV_PACK_SPRITE("Component/Icon_ItemIcons/NoShadow/128/icon_gem_1_blue.png");
inline constexpr const char* ICON_XP = QV_PACK_SPRITE("Component/Icon_ItemIcons/NoShadow/128/icon_potion_green.png");
inline constexpr const char* ICON_TOME_COMMON = QV_PACK_SPRITE("Component/Icon_ItemIcons/NoShadow/128/icon_book_0.png");
inline constexpr const char* ICON_TOME_RARE = QV_PACK_SPRITE("Component/Icon_ItemIcons/NoShadow/128/icon_book_1.png");
inline constexpr const char* ICON_GEAR = QV_PACK_SPRITE("Component/Icon_ItemIcons/NoShadow/128/icon_chest.png");
// Shown on reward tiles for shard keys that name a rarity instead of a hero.
inline constexpr const char* ICON_SHARD =
    QV_PACK_SPRITE("Component/Icon_ItemIcons/NoShadow/128/icon_gemstone_rune.png");
inline constexpr const char* ICON_KEY = QV_PACK_SPRITE("Component/Icon_ItemIcons/NoShadow/128/icon_key_3.png");
// This one lies in UI_Etc, outside ICON_BASE, so it can't be reached by adding a file name to that
// base.
inline constexpr const char* ICON_ENERGY = QV_PACK_SPRITE("Component/UI_Etc/Resource_Icon_Energy.png");

// Reward tiles use these five for the rarities: brown for Common, green for Uncommon, blue for
// Rare, purple for Epic and red for Legendary. Brown is also the fallback, so it should exist
// whenever the others do.
inline constexpr const char* FRAME_BROWN = QV_PACK_SPRITE("Component/Frame/ItemFrame_02_Bg_Single_Brown.png");
inline constexpr const char* FRAME_GREEN = QV_PACK_SPRITE("Component/Frame/ItemFrame_02_Bg_Single_Green.png");
inline constexpr const char* FRAME_BLUE = QV_PACK_SPRITE("Component/Frame/ItemFrame_02_Bg_Single_Blue.png");
inline constexpr const char* FRAME_PURPLE = QV_PACK_SPRITE("Component/Frame/ItemFrame_02_Bg_Single_Purple.png");
inline constexpr const char* FRAME_RED = QV_PACK_SPRITE("Component/Frame/ItemFrame_02_Bg_Single_Red.png");
// It has no FrameColor value, so GetFrameSprite can't answer it; load it by key.
inline constexpr const char* FRAME_GLOW = QV_PACK_SPRITE("Component/Frame/ItemFrame_02_Glow.png");

inline constexpr const char* RESULT_RIBBON_PURPLE = QV_PACK_SPRITE("Component/Label-Title/Title_Ribbon_01_Purple.png");
inline constexpr const char* RESULT_BG_GLOW = QV_PACK_SPRITE("Demo/Demo_Image/Image_Glow_Oval_01.png");
inline constexpr const char* RESULT_STAR_DARK = QV_PACK_SPRITE("Component/IconMisc/Icon_Star_Result_d.png");
inline constexpr const char* RESULT_STAR_GOLD = QV_PACK_SPRITE("Component/IconMisc/Icon_Star_Result_n.png");

// A new colour also needs a case in GetFrameSprite, or it will show as brown.
enum class FrameColor { Brown, Green, Blue, Purple, Red };

Sprite Load(std::string_view path);
Sprite GetFrameSprite(FrameColor frameColor);

}  // namespace qv::RewardIcons
