/*
 * Builds the strip's frame and sort bar once, on the first call of BuildHeroStrip, and the tiles
 * anew on each call. Owned heroes come first in the caller's order, then the locked ones. Taps
 * leave as events: the index of an owned hero, or the data of a locked hero that has enough
 * shards. A sort button stores the choice and raises SortChanged; the tiles are not reordered
 * here, so the listener has to build the strip again.
 */
#include "heroes/collection/hero_strip.h"

#include <algorithm>

#include "base/collections.h"
#include "base/log.h"
#include "core/profile/player_profile.h"
#include "engine/scene_file/component_type.h"
#include "engine/ui/screen.h"
#include "heroes/collection/hero_sort.h"
#include "heroes/hero_tiles.h"
#include "ui/common/toast.h"

namespace qv {
namespace {

constexpr float STRIP_WIDTH = 548;
constexpr float STRIP_LEFT_MARGIN = 12;
constexpr float STRIP_TOP_MARGIN = 150;
constexpr float STRIP_BOTTOM_MARGIN = 12;
constexpr float STRIP_CARD_ZOOM = 1.28f;
constexpr float SortCaptionHeight = 22;
constexpr float SortButtonRowHeight = 50;
constexpr float SortBarInnerGap = 4;
constexpr float SortBarStripGap = 12;
constexpr float kSortBarHeight = SortCaptionHeight + SortBarInnerGap + SortButtonRowHeight;
// The caption, gap and buttons make 22 + 4 + 50 = 76, and the gap to the list brings it to 88.
constexpr float SortBarReserved = kSortBarHeight + SortBarStripGap;

float GetHeroStripSafeLeftInset(const Node& canvas) {
    // Converts the safe area's left edge from screen to canvas units: 100 of 2400 pixels on a
    // canvas 1920 wide is 80. A screen without width gives 0 instead of a division by zero.
    return Screen::Width() > 0 ? canvas.Size().x * Screen::SafeArea().Min().x / Screen::Width() : 0;
}

// Looks at the height alone and forgives one unit, so that rounding after a scroll does not count
// as hidden.
bool Encloses(Rect outer, Rect inner) {
    return inner.Min().y >= outer.Min().y - 1 && inner.Max().y <= outer.Max().y + 1;
}

}  // namespace

QV_COMPONENT(HeroStrip);

void HeroStrip::BuildHeroStrip(const std::vector<OwnedHero>& owned, std::vector<const HeroData*> locked,
                               const PlayerProfile& profile) {
    if (!_content) BuildFrame();
    RefreshSortBarVisuals();
    _content->DestroyChildren();
    _heroIds.clear();
    _tiles.clear();

    for (const OwnedHero& hero : owned) {
        _tiles[hero.data->name] = HeroTiles::CreateOwnedTile(hero, _content.Add("HeroCell"))
                                      .Scale(STRIP_CARD_ZOOM)
                                      .Button(this, [this, index = Count(_heroIds)] { _heroTapped.Raise(index); });
        _heroIds.push_back(hero.data->name);
    }
    HeroSort::SortLockedHeroes(locked);
    for (const HeroData* hero : locked) BuildStripLockedCard(hero, profile.GetShardCount(hero->heroName));
    // The selection frame was a child of an old tile and went with it, so it is put on the new
    // one.
    MarkSelected(_selected);
}

void HeroStrip::BuildStripLockedCard(const HeroData* hero, int shards) {
    const int required = HeroData::GetUnlockShardsCost(hero->rarity);
    HeroTiles::CreateLockedTile(*hero, shards, required, _content.Add("HeroCellLocked"))
        .Scale(STRIP_CARD_ZOOM)
        .Button(this, [this, hero, missing = required - shards] {
            if (missing > 0) return Toast::Show(fmt::format("Need {} more shards", missing));
            _activateTapped.Raise(hero);
        });
}

void HeroStrip::BuildFrame() {
    const Widget root(this);
    // The first 34 units of the inset are ignored: an inset of 80 puts the edge at 46 + 12 = 58,
    // one of 20 leaves it at 12.
    const float left = std::max(0.0f, GetHeroStripSafeLeftInset(*root.RootCanvas()) - 34) + STRIP_LEFT_MARGIN;
    root.Anchors({0, 0}, {0, 1}).Offsets({left, STRIP_BOTTOM_MARGIN}, {left + STRIP_WIDTH, -STRIP_TOP_MARGIN});
    root.Add("Plate").Stretch({0, -12, 0, 0}).Sliced("ui/panel_glass").CatchTaps();
    BuildSortBar();

    const Widget list = root.Add("List").Stretch({0, SortBarReserved - 4, 0, 5});
    // Three cells of 166, two gaps of 11 and a padding of 12 on both sides take 544 of the strip's
    // 548.
    _content = list.ScrollContent({.elastic = false, .sensitivity = 28})
                   .Grid({.cell = {166, 232}, .spacing = {11, 10}, .columns = 3, .align = Align::Top, .padding = 12})
                   .FitHeight();
    _scroll = list;
}

void HeroStrip::BuildSortBar() {
    const Widget bar = Widget(this).Add("HeroSortBar").AlongTop(kSortBarHeight, 0, 14);
    bar.Add("Caption")
        .AlongTop(SortCaptionHeight, 0, 6)
        .Text("SORT BY:", {.size = 19, .bold = true, .color = {0.72f, 0.75f, 0.86f, 1}, .align = Align::Left});
    // (548 - 28 - 12) / 4 makes each button 127 wide; the fourth starts at 393 and ends at 520,
    // the width left between the margins.
    const float width = (STRIP_WIDTH - 28 - 3 * SortBarInnerGap) / 4;
    for (int key = 0; key < Count(_sortButtons); ++key) {
        // The choice is stored before the event, so that a listener sorts by the new key. The
        // scroll comes last because a rebuild keeps the old position.
        const auto choose = [this, key] {
            HeroSort::Choose(static_cast<HeroSort::Key>(key));
            _sortChanged.Raise();
            _scroll->ScrollToStart();
        };
        _sortButtons[key] = bar.Add(fmt::format("Sort_{}", HeroSort::SortLabels[key]))
                                .BottomLeft({width, SortButtonRowHeight}, {(width + SortBarInnerGap) * key, 0})
                                .Button("ui/button_bluegray", this, choose)
                                .Label("", {.size = 19, .bold = true, .minSize = 19, .wrap = false}, 7);
    }
}

void HeroStrip::RefreshSortBarVisuals() {
    for (int key = 0; key < Count(_sortButtons); ++key) {
        const bool active = key == HeroSort::SortKey();
        const char* arrow = !active ? "" : HeroSort::SortAsc() ? " ▲" : " ▼";
        _sortButtons[key].Sliced(active ? "ui/button_yellow" : "ui/button_bluegray");
        Text& label = _sortButtons[key]["Label"].With<Text>();
        label.SetText(fmt::format("{}{}", HeroSort::SortLabels[key], arrow));
        label.SetColor(active ? Color{0.24f, 0.13f, 0.02f, 1} : Color{0.82f, 0.85f, 0.92f, 1});
    }
}

void HeroStrip::MarkSelected(const HeroData* hero) {
    // Remembered even when no tile is found, so a later rebuild can mark it. Locked heroes are not
    // in _tiles and get no frame.
    _selected = hero;
    _selection.Destroy();
    const Widget tile = hero ? TileOf(hero->name) : Widget();
    if (!tile) return;
    _selection = tile.Add("Selected").Stretch(-3).Sliced("ui/frame_gold");
    _selection.Add("Glow").Stretch(-10).Sliced("ui/glow_frame", Color::Hex(0xFFD870, 0.7f)).Additive();
    // Under the badges.
    _selection->SetSiblingIndex(tile["Name"]->SiblingIndex());
}

Widget HeroStrip::TileOf(const std::string& heroId) const {
    const Widget* tile = Lookup(_tiles, heroId);
    return tile ? *tile : Widget();
}

bool HeroStrip::EnsureVisible(const Widget& tile) {
    if (!tile) return false;
    // Tiles that were just built have no valid rectangles until the layout has run.
    Layout::Update();
    const auto isVisible = [&] { return Encloses(_scroll->Viewport().WorldRect(), tile->WorldRect()); };
    if (!isVisible()) _scroll->ScrollTo(*tile);
    return isVisible();
}

}  // namespace qv
