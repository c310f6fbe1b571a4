// The portrait tile of a hero, as the collection lists it and as other screens fill their hero slots.
#pragma once

#include <string>

#include "core/enums.h"
#include "engine/ui/widget.h"

namespace qv {

struct HeroData;
struct OwnedHero;

namespace HeroTiles {

inline constexpr Vec2 kSize{126, 178};
inline constexpr Vec2 StripPortraitBaseOffset{0, -36};
inline constexpr float STRIP_PORTRAIT_SIZE = 178;

// Each is kSize, centred in its parent, and catches no taps.
// "HeroTile": frame, head and perhaps the name. False without a hero or a parent.
Widget CreateHeroTileNoStats(const HeroData* hero, const Widget& parent, bool showName);
// "PortraitTile": with level, stars and element.
Widget CreateOwnedTile(const OwnedHero& hero, const Widget& parent);
// "LockedPortraitTile": dimmed with its shard count, or lit with ACTIVATE.
Widget CreateLockedTile(const HeroData& hero, int shards, int required, const Widget& parent);

// Sizes and moves a whole-figure portrait so that the head is in the middle of its parent.
void ApplyCollectionPortraitFraming(const Widget& portrait, const HeroData* hero);
// The key of a piece of the kit in a rarity's colour:  RaritySprite("ui/slot_", Rarity::Epic)
std::string RaritySprite(std::string_view prefix, Rarity rarity);
std::string RarityBanner(Rarity rarity);
Color RarityColor(Rarity rarity);

}  // namespace HeroTiles
}  // namespace qv
