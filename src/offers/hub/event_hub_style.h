// The art and the small builders that the event hub, its popup and the relic forge share.
#pragma once

#include <string>
#include <string_view>

#include "engine/ui/widget.h"

namespace qv::EventHubStyle {

inline constexpr const char* FontPath = "Assets/Art/Fonts/Cinzel-Bold SDF.asset";
inline constexpr const char* OffersIconPath =
    "Assets/Layer Lab/GUI Pro-FantasyRPG/ResourcesData/Sprites/Component/IconMisc/IconSet_Menu_02_Gems_Shadow.png";
inline constexpr const char* NewsIconPath =
    "Assets/Layer Lab/GUI Pro-FantasyRPG/ResourcesData/Sprites/Component/IconMisc/IconSet_Menu_01_Scroll.png";
inline constexpr const char* EventsIconPath =
    "Assets/Layer Lab/GUI Pro-FantasyRPG/ResourcesData/Sprites/Component/IconMisc/IconSet_Menu_01_Calendar.png";
inline constexpr const char* TournamentsIconPath = "Assets/Art/Generated/ArenaUI/Production/icon_swords.png";

// Absent when the build lacks it.
Sprite LoadSprite(std::string_view path);
// The display font, or none while it cannot be loaded.
FontSource UiFont();
// A graphic that catches taps, as a row's or a card's ground does.
Widget AddImage(const Widget& parent, std::string_view name, const Sprite& sprite, Color color);
// The style's own fields stand, but for its size, colour, alignment and font.
Widget AddText(const Widget& parent, std::string_view name, std::string_view text, float size, Color color, Align align,
               TextStyle style = {});

// A list of items between bullets, set so that it wraps only after a bullet: each item's words are held together and
// each bullet stays with the item before it, so "Vazada shards (star milestones)" never parts in the middle.
std::string KeepItemsWhole(std::string_view list);

}  // namespace qv::EventHubStyle
