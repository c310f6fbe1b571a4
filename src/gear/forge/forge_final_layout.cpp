// The frame and the relic list.
#include "gear/forge/forge_final_layout.h"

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

namespace qv::Forge {
namespace {

using GearUpgradeManager::MAX_GEAR_LEVEL;

// Runs on each pass through EnsureForgeFinalLayout. The vignette is looked up inside the
// background that ApplyBackdrop answers.
void ApplyForgeFinalBackdrop(const ForgeView& view) {
    ApplyBackdrop(view, ForgeFinalSprite("forge_bg.png")).Find("ZeduvUdeziVignette").Hidden();
}

// The two boxes leave a gap of 22: the left panel ends at 38 + 601 = 639 and the right one starts
// at 661.
void PlaceForgeFinalPanels(const ForgeView& view) {
    DisableLegacyPanelDecoration(view.leftPanel.Box(38, 133, 601, 774)).Image(ForgeFinalSprite("forge_panel_left.png"));
    // The right panel itself is drawn clear, because the stage and the info panel inside it bring
    // their own pictures.
    DisableLegacyPanelDecoration(view.rightPanel.Box(661, 133, 1224, 774)).Image(Sprite(), kClear);
}

// A tab's index is cast straight to SortMode, here and in MakeSortTab, so the order of kSortTabs
// must follow the values of that enum.
void ApplyForgeFinalTabVisuals(ForgeView& view) {
    for (size_t i = 0; i < view.tabs.size(); ++i) {
        const bool selected = static_cast<SortMode>(i) == view.screen.CurrentSortMode();
        view.tabs[i].Image(ForgeFinalSprite(selected ? "forge_tab_selected.png" : "forge_tab_unselected.png"));
        view.tabs[i]["Text"].Tint(selected ? kWhite : ForgeFinalPale);
    }
}

// Nothing in here checks for an earlier header. The caller runs it just once, when
// CreateChromeRoot answers true; a second run would add every widget to the left panel again.
void BuildForgeFinalCollectionHeader(ForgeView& view) {
    const Widget panel = view.leftPanel;
    const TextStyle heading{
        .size = 34, .bold = true, .color = ForgeFinalPale, .align = Align::Left, .minSize = kSmallestTextSize};
    AddForgeFinalText(panel, "ReferenceYourRelics", "YOUR RELICS", heading).Box(24, 22, 240, 48);
    view.relicCountText = AddForgeFinalText(panel, "ReferenceRelicCount", "", heading).Box(283, 22, 200, 48);
    panel.Add("ReferenceDivider").Box(20, 82, 561, 3).Image(ForgeFinalSprite("forge_divider_horizontal.png"));
    for (size_t i = 0; i < kSortTabs.size(); ++i) {
        // Tabs are 136 wide at a pitch of 146, which leaves 10 between them: the first three start
        // at 16, 162 and 308.
        const Widget tab =
            panel.Add(fmt::format("ReferenceTab_{}", kSortTabs[i])).Box(16 + 146.0f * i, 101, 136, 46).Image(kWhite);
        AddForgeFinalText(tab, "Text", kSortTabs[i], {.size = kSmallestTextSize, .bold = true}).Stretch();
        MakeSortTab(view, tab, i);
    }
    // The tabs were made with a plain white image, so they get their real pictures and text
    // colours here. It has to follow the loop, since MakeSortTab is what fills view.tabs.
    ApplyForgeFinalTabVisuals(view);
}

// Can be called again: the backdrop and the panel boxes are simply set anew, while the header, the
// viewport and the top bar are added once. If PrepareFrame fails, nothing is built and
// forgeFinalLayoutActive is left as it was.
void EnsureForgeFinalLayout(ForgeView& view) {
    if (!PrepareFrame(view)) return;
    ApplyForgeFinalBackdrop(view);
    PlaceForgeFinalPanels(view);
    if (CreateChromeRoot(view)) {
        BuildForgeFinalCollectionHeader(view);
        AddRelicViewport(view).Box(16, 167, 569, 596);
    }
    AddSharedTopBar(view);
    view.forgeFinalLayoutActive = true;
    // Comes last, so that it also lifts a top bar added just above.
    BringChromeToFront(view);
}

// The cell is as wide as the viewport, 569. With 162 + 16 = 178 per row, the window of 596 shows
// three rows and the top 62 of a fourth.
void EnsureForgeFinalRelicListLayout(const Widget& content) { SetRelicGrid(content, {569, 162}, 16, 8); }

// The rarity colour is mixed into the blue at 22 percent, so bars of different rarities stay
// alike. Progress outside 0 to 1 is clamped.
void BuildForgeFinalMiniProgress(const Widget& track, float progress, Color color) {
    track.Image(ForgeFinalSprite("forge_progress_track.png"))
        .Add("Fill")
        .Stretch()
        .Image(ForgeFinalSprite("forge_progress_fill.png"), Lerp(ReferenceBlue, color, 0.22f))
        .Filled(FillMethod::LeftToRight, Clamp01(progress));
}

// The pill is as wide as its caption needs.
void AddRelicStanding(const Widget& root, const OwnedGearData& relic, Color color) {
    const Widget pill = root.Add("RarityPill").Image(ForgeFinalSprite("forge_rarity_small.png"));
    const Widget caption = AddForgeFinalText(pill, "Text", RarityCaption(relic.rarity),
                                             {.size = kSmallestTextSize, .bold = true, .color = color})
                               .Stretch({12, 0});
    // The 24 pays for the caption's inset of 12 on either side. A caption 150 wide gives a pill of
    // 174, while one of 80 gets the minimum of 120. The caption must exist before it can be
    // measured, so the pill is placed last.
    pill.Box(168, 96, std::max(120.0f, caption.With<Text>().PreferredWidth() + 24), 38);
    AddForgeFinalText(root, "Level", fmt::format("Level {}/{}", relic.level, MAX_GEAR_LEVEL),
                      {.size = kSmallestTextSize, .color = ForgeFinalPale, .align = Align::Right})
        .Box(369, 96, 180, 38);
    // The 1.0f comes first to make the division a floating-point one; dividing two integers would
    // give 0 at every level below the maximum.
    BuildForgeFinalMiniProgress(root.Add("Progress").Box(170, 141, 125, 7), 1.0f * relic.level / MAX_GEAR_LEVEL, color);
}

void BuildForgeFinalRelicRow(ForgeView& view, const HeroRelicRow& row) {
    const Widget root = AddRelicRow(view, row).Image(ForgeFinalSprite("forge_row_unselected.png"));
    // AddRelicRow has already made this child, hidden; here it just gets its picture.
    root["Selected"].Image(ForgeFinalSprite("forge_row_selected.png"));
    root.Add("PortraitFrame").Box(14, 12, 138, 138).Sliced(ForgeFinalSprite("forge_portrait_unselected.png"));
    // Inset by 13 on each side of the frame: 14 + 13 = 27, and 13 + 112 + 13 = 138.
    root.Add("Portrait").Box(27, 25, 112, 112).Icon(RowPortrait(*row.data));
    AddForgeFinalText(root, "HeroName", ToUpper(row.data->heroName),
                      {.size = 32,
                       .bold = true,
                       .color = ForgeFinalNameGold,
                       .align = Align::Left,
                       .minSize = kSmallestTextSize,
                       .overflow = TextOverflow::Ellipsis})
        .Box(170, 14, 380, 42);
    AddForgeFinalText(root, "RelicName",
                      row.relic ? TemplateResolver::Resolve(row.relic->templateName).displayName : "No relic yet",
                      {.size = kSmallestTextSize,
                       .bold = true,
                       .color = row.relic ? ForgeFinalPale : ForgeFinalMuted,
                       .align = Align::Left,
                       .overflow = TextOverflow::Ellipsis})
        .Box(170, 56, 380, 34);
    // A hero may have no relic. Such a row keeps the muted "No relic yet" and gets no pill, level
    // or bar.
    if (row.relic) AddRelicStanding(root, *row.relic, view.screen.RarityColor(row.relic->rarity));
}

}  // namespace

// The functions are matched to ForgeLayout's members by position, so a new or moved member there
// needs the same change here. The table is static, which keeps the returned reference valid for
// the whole run.
const ForgeLayout& ForgeFinalLayout() {
    static constexpr ForgeLayout kLayout{EnsureForgeFinalLayout,          ApplyForgeFinalTabVisuals,
                                         EnsureForgeFinalRelicListLayout, BuildForgeFinalRelicRow,
                                         EnsureForgeFinalPremiumPanel,    RefreshForgeFinalPremiumPanel};
    return kLayout;
}

}  // namespace qv::Forge
