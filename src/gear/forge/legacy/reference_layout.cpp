// The frame and the relic list.
#include "gear/forge/legacy/reference_layout.h"

#include "base/math.h"
#include "base/strings.h"
#include "core/definitions/hero_data.h"
#include "core/definitions/template_resolver.h"
#include "economy/gear_upgrade_manager.h"
#include "engine/ui/ui.h"
#include "gear/forge/forge_frame.h"
#include "gear/forge/forge_style.h"
#include "gear/forge/forge_texts.h"
#include "gear/forge/upgrade_scene_controller.h"

namespace qv::legacy {

using namespace Forge;

namespace {

using GearUpgradeManager::MAX_GEAR_LEVEL;

constexpr const char* ReferenceBackgroundPath = "Assets/Art/Backgrounds/ZeduvUdezi_ArcaneHall.png";
constexpr Vec2 kHairline{1, -1};

void ApplyReferenceBackdrop(const ForgeView& view) {
    const Widget background = ApplyBackdrop(view, SpriteSource(ReferenceBackgroundPath));
    // The vignette darkens the picture by 19%. It hangs off the backdrop, so it is skipped when
    // ApplyBackdrop returns no widget.
    if (background) background.Ensure("ZeduvUdeziVignette").Stretch().Image(Color::Hex(0x010307, 0.19f));
}

// The left panel ends at 54 + 510 = 564, which leaves a gap of 24 before the right one. The list's
// cell width and the detail panel's columns are worked out from these widths, so change them
// together.
void ApplyReferencePanelGeometry(const ForgeView& view) {
    view.leftPanel.Box(54, 132, 510, 906);
    view.rightPanel.Box(588, 132, 1278, 906);
}

void ApplyReferencePanelSkin(const Widget& panel) {
    DisableLegacyPanelDecoration(panel).Sliced(PackSprite(ReferencePanelPath));
}

// Only recolours tabs that exist already, so it can run again whenever the sort mode changes. The
// tab's index is cast to SortMode, so kSortTabs must keep the order of that enum.
void ApplyReferenceTabVisuals(ForgeView& view) {
    for (size_t i = 0; i < view.tabs.size(); ++i) {
        const bool selected = static_cast<SortMode>(i) == view.screen.CurrentSortMode();
        view.tabs[i]
            .Tint(selected ? Color::Hex(0x1A5E9E, 0.98f) : Color::Hex(0x050A14, 0.96f))
            .Outline(selected ? Color::Hex(0x5CC7FF, 0.72f) : Color::Hex(0x6B87A3, 0.24f), kHairline);
    }
}

void BuildReferenceCollectionHeader(ForgeView& view) {
    const Widget panel = view.leftPanel;
    AddReferenceText(panel, "ReferenceYourRelics", "YOUR RELICS",
                     {.size = 26, .color = Color::Hex(0xFFF3C7), .align = Align::Left, .spacing = 1}, Typeface::Display)
        .Box(28, 25, 210, 40);
    view.relicCountText =
        AddReferenceText(panel, "ReferenceRelicCount", "",
                         {.size = 19, .bold = true, .color = ReferenceMuted, .align = Align::Left, .spacing = 0.5f})
            .Box(244, 25, 140, 40);
    panel.Add("ReferenceGoldRule").AlongTop(2, -73, 28).Image(Color::Hex(0xF2C44C, 0.68f));

    // One width for each entry of kSortTabs, in the same order. An entry added there without a
    // width here would get a tab of width 0.
    constexpr std::array<float, kSortTabs.size()> kTabWidths{58, 86, 73};
    // With gaps of 9 the tabs start at 28, 95 and 190, and the last ends at 263, well inside the
    // panel's 510.
    float x = 28;
    for (size_t i = 0; i < kSortTabs.size(); ++i) {
        const Widget tab = panel.Add(fmt::format("ReferenceTab_{}", kSortTabs[i]))
                               .Box(x, 91, kTabWidths[i], 36)
                               .Sliced(PackSprite(ReferenceChipBgPath));
        AddReferenceText(tab, "Text", kSortTabs[i], {.size = 18, .bold = true, .spacing = 0.5f}).Stretch();
        MakeSortTab(view, tab, i);
        x += kTabWidths[i] + 9;
    }
    // Comes after the loop because it paints the tabs which the loop has just made.
    ApplyReferenceTabVisuals(view);
}

void BuildSharedTopBar(ForgeView& view) {
    if (!AddSharedTopBar(view)) return;
    view.sharedTopBar["Button_Back"].TopLeft({420, 76}, {28, -18});
    view.sharedTopBar["ResourceBar"].TopRight({700, 76}, {-132, -18});
    view.sharedTopBar["Button_Home"].TopRight({70, 70}, {-26, -20});
}

// Nothing is touched unless PrepareFrame agrees. Backdrop, geometry and skin are then applied on
// each pass, while the header and the list viewport are added only when CreateChromeRoot returns
// true, which keeps a repeated call from adding them twice. The chrome is brought to the front
// last, once everything it has to cover is in place.
void EnsureReferenceForgeLayout(ForgeView& view) {
    if (!PrepareFrame(view)) return;
    ApplyReferenceBackdrop(view);
    ApplyReferencePanelGeometry(view);
    ApplyReferencePanelSkin(view.leftPanel);
    ApplyReferencePanelSkin(view.rightPanel);
    if (CreateChromeRoot(view)) {
        BuildReferenceCollectionHeader(view);
        // The top inset of 142 clears the tabs, which end at 91 + 36 = 127.
        AddRelicViewport(view).Stretch({28, 142, 28, 24});
    }
    BuildSharedTopBar(view);
    BringChromeToFront(view);
}

// The cell width of 454 is the left panel's 510 less the viewport's inset of 28 on either side, so
// one cell fills the width.
void EnsureReferenceRelicListLayout(const Widget& content) { SetRelicGrid(content, {454, 186}, 14, 10); }

// The fill's right anchor is the progress itself. The lower clamp keeps a sliver visible at the
// start: at 0 the fill still spans 2.5% of the track, and anything above 1 stops at the full
// width. The colour is the forge's blue, moved 26% towards the given one.
void BuildReferenceMiniProgress(const Widget& track, float progress, Color color) {
    track.Image(kBlack.WithAlpha(0.58f))
        .Add("Fill")
        .Anchors({0, 0}, {Clamp(progress, 0.025f, 1.0f), 1}, 1)
        .Image(Lerp(ReferenceBlue, color, 0.26f));
}

void AddRelicStanding(const Widget& root, const OwnedGearData& relic, Color color) {
    // The level text starts 12 to the right of the pill, so it moves with this width: at 292 after
    // a pill of 120, and at 338 after one of 166. The wider case ends at 448, just inside the
    // cell's 454.
    const float pillWidth = relic.rarity == Rarity::Uncommon ? 166 : 120;
    const Widget pill = root.Add("RarityPill").Box(160, 102, pillWidth, 34);
    PaintRarityPill(pill, color, 0.18f, 1);
    // The leading spaces help to keep the caption clear of the diamond that PaintRarityPill puts
    // near the left edge.
    AddReferenceText(pill, "Text", "   " + RarityCaption(relic.rarity),
                     {.size = 16, .bold = true, .color = color, .minSize = 11})
        .Stretch({14, 0, 6, 0});
    AddReferenceText(root, "Level", fmt::format("LV. {} / {}", relic.level, MAX_GEAR_LEVEL),
                     {.size = 18, .bold = true, .color = ReferenceMuted, .align = Align::Left})
        .Box(172 + pillWidth, 102, 110, 34);
    // The 1.0f factor makes this a floating-point division. Dividing whole numbers would give 0 at
    // every level below the maximum.
    BuildReferenceMiniProgress(root.Add("Progress").Box(160, 150, 118, 8), 1.0f * relic.level / MAX_GEAR_LEVEL, color);
}

// row.data must be set, as it is read without a check. row.relic may be null for a hero who has no
// relic: the row then says "No relic yet" in a dimmer colour and gets no pill, level or progress
// bar.
void BuildReferenceRelicRow(ForgeView& view, const HeroRelicRow& row) {
    const Sprite ground = PackSprite(ReferenceChipBgPath);
    const Widget root = AddRelicRow(view, row)
                            .Sliced(ground, Color::Hex(0x030911, 0.96f))
                            .Shadow(kBlack.WithAlpha(0.4f))
                            .Outline(ReferenceBlue.WithAlpha(0.2f), kHairline);
    root["Selected"]
        .Sliced(ground, Color::Hex(0x000306, 0.9f))
        .Outline(ReferenceBlueHot, kHairline)
        .Add("Accent")
        .AlongLeft(4, 2, 12)
        .Image(ReferenceBlueHot);
    // The frame is 130 wide and the portrait 150, so the clip trims 10 from each side of the
    // picture and none of its height.
    root.Add("PortraitFrame")
        .Left({130, 150}, {16, 0})
        .Image(Color::Hex(0x05111B))
        .Clip()
        .Add("Portrait")
        .Centered({150, 150})
        .Icon(RowPortrait(*row.data));
    AddReferenceText(root, "HeroName", ToUpper(row.data->heroName),
                     {.size = 26, .color = Color::Hex(0xFFF2C2), .align = Align::Left, .minSize = 16},
                     Typeface::Display)
        .Box(160, 22, 280, 36);
    AddReferenceText(
        root, "RelicName", row.relic ? TemplateResolver::Resolve(row.relic->templateName).displayName : "No relic yet",
        {.size = 21, .color = Color::Hex(row.relic ? 0xCCDEF0 : 0x7A91A8), .align = Align::Left, .minSize = 14})
        .Box(160, 60, 280, 30);
    if (row.relic) AddRelicStanding(root, *row.relic, view.screen.RarityColor(row.relic->rarity));
}

}  // namespace

void PaintRarityPill(const Widget& pill, Color color, float shade, float outlineAlpha) {
    // Blue keeps a fixed 22% whatever the shade, so a low shade gives a dark, cooler version of
    // the colour. With shade 0.16, the colour (1, 0.5, 0.5) becomes (0.16, 0.08, 0.11).
    pill.Sliced(PackSprite(ReferenceChipBgPath), {color.r * shade, color.g * shade, color.b * 0.22f, 0.98f})
        .Outline(color.WithAlpha(outlineAlpha), kHairline);
    // Ensure rather than Add, because the detail panel repaints the same pill on every refresh and
    // must not collect a new diamond each time.
    pill.Ensure("Diamond").Place({0, 0.5f}, {9, 9}, {15, 0}).Rotation(45).Image(color);
}

// The entries are matched to ForgeLayout's fields by position. Three of them share the signature
// void(ForgeView&), so the compiler would not notice if those were swapped. The table is static,
// so the returned reference stays valid.
const ForgeLayout& ReferenceForgeLayout() {
    static constexpr ForgeLayout kLayout{EnsureReferenceForgeLayout,     ApplyReferenceTabVisuals,
                                         EnsureReferenceRelicListLayout, BuildReferenceRelicRow,
                                         EnsureReferencePremiumPanel,    RefreshReferencePremiumPanel};
    return kLayout;
}

}  // namespace qv::legacy
