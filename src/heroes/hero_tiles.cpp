/*
 * Builds hero portrait tiles and maps a rarity to its sprites and colour. CreateTile lays down the
 * shared frame, the clipped head and, if asked, the name plate; the three public creators call it
 * first and then add what sets their kind of tile apart. Later steps reach back into the tile by
 * child name, and nothing is kept between calls.
 */
#include "heroes/hero_tiles.h"

#include <algorithm>
#include <cmath>

#include "base/log.h"
#include "base/math.h"
#include "base/strings.h"
#include "core/definitions/owned_hero.h"
#include "engine/ui/mask.h"
#include "ui/common/element_badge.h"
#include "ui/common/hero_thumbnail.h"

namespace qv::HeroTiles {
namespace {

constexpr Color kInk = Color::Hex(0x1A1026);
constexpr Color kLevelGold{1, 0.86f, 0.28f, 1};

// Keeps a NaN or infinite number in hero data out of the layout; it counts as 0.
float FiniteOrZero(float value) { return std::isfinite(value) ? value : 0; }

Widget CreateTile(const HeroData& hero, const Widget& parent, std::string_view name, bool showName) {
    Widget tile = parent.Add(name).Centered(kSize).Sliced(RaritySprite("ui/slot_", hero.rarity));
    tile.Shadow({0, 0, 0, 0.36f}, {3, -5});
    // Without a name below it, the figure has the whole tile.
    Widget mask = tile.Add("HeadMask").Stretch({6, 6, 6, showName ? 56 : 6}).Clip();
    // A strip of tiles, each clipped apart, would take a draw call or more for each.
    mask.With<RectMask>().SetCutsTriangles(true);
    // The head is framed relative to Window, the strip 112 high at the top of the mask, not to the
    // tile. Its name and its parents' names are the path that ShowShardProgress looks up.
    Widget head = mask.Add("Window").AlongTop(112).Add("Head").Icon(HeroThumbnail(hero));
    ApplyCollectionPortraitFraming(head, &hero);
    if (!showName) return tile;

    mask.Add("Shade").AlongBottom(26).Image("ui/fade_up", kInk.WithAlpha(0.92f));
    tile.Add("Plate").AlongBottom(50, 6, 6).Image(kInk.WithAlpha(0.92f));
    tile.Add("Name")
        .Top({110, 24}, {0, -120})
        .Text(hero.heroName, {.size = 18, .bold = true, .minSize = 12, .wrap = false});
    return tile;
}

Widget AttachGem(const Widget& tile, const HeroData& hero) {
    return ElementBadge::Attach(tile, hero.element, 28, {17, -17}, {0, 1}, true);
}

void BuildStripStars(const Widget& tile, int filled) {
    Widget row = tile.Add("Stars").Bottom({98, 18}, {0, 12});
    // Steps of 17 from -42.5 centre a row of six: star 0 sits at -42.5 and star 5 at 42.5. For n
    // stars the start would be -17 * (n - 1) / 2.
    for (int i = 0; i < HeroData::MAX_STARS; ++i)
        row.Add("Star").Centered({17, 17}, {17.0f * i - 42.5f, 0}).Icon(i < filled ? "icon/star" : "icon/star_empty");
}

void ShowShardProgress(const Widget& tile, int shards, int required) {
    tile.Tint({0.62f, 0.62f, 0.68f, 1});
    tile["HeadMask/Window/Head"].Tint({0.42f, 0.43f, 0.54f, 1});
    tile.Add("LockWash").Stretch(2).Sliced("ui/fill", {0, 0, 0, 0.28f});
    tile.Add("Lock").TopRight({24, 24}, {-8, -8}).Icon("icon/lock");
    // A negative count reads as 0 and a requirement below 1 as 1, so -2 of 0 shows "0 / 1".
    tile.Add("ShardProgress")
        .Bottom({96, 20}, {0, 11})
        .Text(fmt::format("{} / {}", std::max(0, shards), std::max(1, required)),
              {.size = 16, .bold = true, .color = {1, 0.86f, 0.42f, 1}, .wrap = false});
}

void ShowReady(const Widget& tile) {
    tile.Outline({0.3f, 1, 0.42f, 0.85f}, {3, 3});
    tile.Add("ActivatePill")
        .Bottom({114, 30}, {0, 4})
        .Sliced("ui/bar_green")
        .Add("ActivateLabel")
        .Stretch()
        .Text("ACTIVATE", {.size = 15, .bold = true, .wrap = false});
}

}  // namespace

Widget CreateHeroTileNoStats(const HeroData* hero, const Widget& parent, bool showName) {
    return hero && parent ? CreateTile(*hero, parent, "HeroTile", showName) : Widget();
}

Widget CreateOwnedTile(const OwnedHero& hero, const Widget& parent) {
    Widget tile = CreateTile(*hero.data, parent, "PortraitTile", true);
    Widget badge = tile.Add("LevelBadge").TopRight({34, 26}, {-5, -5}).Sliced("ui/fill_small", kInk);
    badge.Outline(kLevelGold, {1, -1});
    badge.Add("Level").Stretch().Text(std::to_string(hero.level),
                                      {.size = 17, .bold = true, .color = kLevelGold, .minSize = 12, .wrap = false});
    BuildStripStars(tile, Clamp(hero.stars, 1, HeroData::MAX_STARS));
    AttachGem(tile, *hero.data);
    return tile;
}

Widget CreateLockedTile(const HeroData& hero, int shards, int required, const Widget& parent) {
    Widget tile = CreateTile(hero, parent, "LockedPortraitTile", true);
    // A requirement below 1 counts as locked; without that test 0 of 0 would light up as ready.
    // With 30 required, 29 shards show the count and 30 show ACTIVATE.
    if (required < 1 || shards < required) {
        ShowShardProgress(tile, shards, required);
    } else {
        ShowReady(tile);
    }
    // The gem is dimmed on a ready tile too; the test skips it when AttachGem gives back no
    // widget.
    if (Widget gem = AttachGem(tile, hero)) gem.Tint({0.78f, 0.78f, 0.84f, 0.92f});
    return tile;
}

void ApplyCollectionPortraitFraming(const Widget& portrait, const HeroData* hero) {
    if (!portrait) return;
    // No hero means scale 1, and so does an authored scale that is zero, negative or not finite.
    // Others are held to 0.65 to 1.25: 0.5 gives a side of 178 * 0.65 = 115.7, and 2 gives 222.5.
    const float authored = hero ? FiniteOrZero(hero->collectionCardPortraitScale) : 1;
    const float side = STRIP_PORTRAIT_SIZE * (authored > 0 ? Clamp(authored, 0.65f, 1.25f) : 1);
    const Vec2 offset = hero ? hero->collectionCardPortraitOffset : Vec2{};
    portrait.Centered({side, side}, StripPortraitBaseOffset + Vec2{FiniteOrZero(offset.x), FiniteOrZero(offset.y)});
}

std::string RaritySprite(std::string_view prefix, Rarity rarity) {
    return std::string(prefix) + ToLower(ToString(IsDefined(rarity) ? rarity : Rarity::Common));
}

std::string RarityBanner(Rarity rarity) {
    switch (rarity) {
        case Rarity::Rare: return "ui/banner_blue";
        case Rarity::Epic: return "ui/banner_purple";
        case Rarity::Legendary: return "ui/banner_yellow";
        // Common and Uncommon share the green banner; RarityColor does tell them apart.
        default: return "ui/banner_green";
    }
}

Color RarityColor(Rarity rarity) {
    switch (rarity) {
        case Rarity::Rare: return {0.35f, 0.72f, 1, 1};
        case Rarity::Epic: return {0.82f, 0.42f, 1, 1};
        case Rarity::Legendary: return {1, 0.70f, 0.18f, 1};
        case Rarity::Uncommon: return {0.38f, 0.95f, 0.45f, 1};
        default: return {0.90f, 0.90f, 0.95f, 1};
    }
}

}  // namespace qv::HeroTiles
