/*
 * Takes over the scene's canvas for the forge and supplies the pieces that a layout then places
 * and paints. PrepareFrame must succeed first: it finds the canvas and both panels and gathers the
 * panels under a safe root, to which the chrome and the top bar are added as well. The handles are
 * kept in ForgeView, where a filled one tells the one-time steps that their work is done.
 * AddRelicViewport has no such guard and relies on being called only when CreateChromeRoot answers
 * true. Taps go to the view's UpgradeSceneController.
 */
#include "gear/forge/forge_frame.h"

#include "base/log.h"
#include "engine/ui/ui.h"
#include "gear/forge/forge_style.h"
#include "gear/forge/upgrade_scene_controller.h"
#include "gear/forge/zeduv_udezi_background_fitter.h"
#include "gear/forge/zeduv_udezi_safe_area_fitter.h"
#include "ui/common/top_bar.h"

namespace qv::Forge {
namespace {

void ConfigureReferenceCanvas(Canvas& canvas) {
    canvas.SetScaling(1, ZeduvUdeziSafeAreaFitter::ReferenceSize);
    Canvas::FitAllToScreen();
}

// Can be repeated: the root is made once, its fitter is configured anew, and a panel that already
// hangs under it is not moved again.
void EnsureReferenceSafeRoot(ForgeView& view) {
    if (!view.safeRoot) view.safeRoot = view.canvas.Add("ZeduvUdeziSafeRoot");
    view.safeRoot.With<ZeduvUdeziSafeAreaFitter>().Configure(view.safeRoot, view.canvas);
    for (const Widget& panel : {view.leftPanel, view.rightPanel}) {
        if (panel.Parent() != view.safeRoot) panel->SetParent(view.safeRoot.Get());
    }
}

// Climbs to the ancestor that is a direct child of root: from canvas/A/B/content it answers A. If
// root is not above the widget, the climb ends at the topmost ancestor.
Widget AncestorUnder(Widget widget, const Widget& root) {
    while (widget.Parent() && widget.Parent() != root) widget = widget.Parent();
    return widget;
}

void RetireSceneChrome(const ForgeView& view) {
    // The new name keeps later searches for "TopBar" from finding the retired bar.
    if (const Widget old = view.canvas.Find("TopBar")) old.Named("TopBar_LegacyUpgrade").Hidden();
    Widget(view.screen.backButton).Hidden();
    view.canvas.Find("Button_Home").Hidden();
}

}  // namespace

bool PrepareFrame(ForgeView& view) {
    const UpgradeSceneController& screen = view.screen;
    if (!screen.gearListContent || !screen.selectedPanelRoot) return false;
    Canvas* canvas = Canvas::RootOf(*screen.gearListContent);
    if (!canvas) return false;
    view.canvas = canvas;
    // Searched for just once. After the first pass the panel sits under the safe root, so the same
    // climb would answer the safe root instead. It needs view.canvas, which is why that is set
    // above.
    if (!view.leftPanel) view.leftPanel = AncestorUnder(screen.gearListContent, view.canvas);
    view.rightPanel = screen.selectedPanelRoot;
    ConfigureReferenceCanvas(*canvas);
    EnsureReferenceSafeRoot(view);
    return true;
}

Widget ApplyBackdrop(const ForgeView& view, const Sprite& picture) {
    const Widget background = view.canvas.Find("Background");
    // Also covers a background that has no image: an empty widget is answered and nothing is
    // changed.
    if (!Ref<Image>(background)) return {};
    background.Image(picture).ToBack().With<ZeduvUdeziBackgroundFitter>().Configure(background, view.canvas);
    return background;
}

Widget DisableLegacyPanelDecoration(const Widget& panel) {
    panel.Find("DecoLine").Hidden();
    panel.Find("Text").Hidden();
    const Widget ground = panel.Find("Bg");
    // Where the panel has a "Bg" child, that child carries the picture and is stretched to follow
    // the panel's new box; otherwise the panel carries it itself.
    return ground ? ground.Stretch() : panel;
}

bool CreateChromeRoot(ForgeView& view) {
    if (view.chromeRoot) return false;
    view.chromeRoot = view.safeRoot.Add("ZeduvUdeziChrome").Stretch();
    return true;
}

void MakeSortTab(ForgeView& view, const Widget& tab, size_t index) {
    UpgradeSceneController* screen = &view.screen;
    // The handler runs long after this call, so it captures the controller's pointer and the index
    // by value and not the references passed in.
    view.tabs[index] = tab.Button(screen, [screen, index] { screen->SortBy(static_cast<SortMode>(index)); })
                           .Tints(ReferenceButtonColors);
}

// The list's content belongs to the scene and is moved into the new window, not rebuilt. It starts
// with a height of 0 and grows through FitHeight in SetRelicGrid.
Widget AddRelicViewport(ForgeView& view) {
    const Widget viewport = view.leftPanel.Add("ReferenceRelicScroll").CatchTaps().Clip();
    const Widget content = view.screen.gearListContent;
    content->SetParent(viewport.Get());
    content.AlongTop(0);
    view.relicScroll = viewport.With<ScrollView>();
    view.relicScroll->SetContent(content);
    // Assigns the whole settings object, so whatever is not named here goes back to its default.
    view.relicScroll->Edit() = {.elasticity = 0.08f, .sensitivity = 34};
    return viewport;
}

// False means either that the bar was there already or that its template could not be added. In
// the second case the handle stays empty, so the next call tries again.
bool AddSharedTopBar(ForgeView& view) {
    if (view.sharedTopBar) return false;
    UpgradeSceneController* screen = &view.screen;
    view.sharedTopBar = view.safeRoot.AddTemplate(screen->sharedTopBarTemplate);
    if (!view.sharedTopBar) {
        Log::Error(
            "[ZeduvUdezi] Shared top bar prefab missing at Assets/Quorvane/GameModesPro/Prefabs/QV_TopBar.prefab");
        return false;
    }
    // Waits until the new bar exists, so that the scene keeps its own bar and back button if the
    // template is missing.
    RetireSceneChrome(view);
    const Action back = [screen] { screen->OnBack(); };
    TopBar::Wire(view.sharedTopBar, "RELIC FORGE", screen, back, back);
    view.sharedTopBar.Find("ResourceBar/Key").Hidden();
    // The bar ends with the safe root, short of the screen's edges, where its shade would show as a box.
    view.sharedTopBar.Find("Shade").Hidden();
    return true;
}

// The top bar goes last and so ends up above the chrome.
void BringChromeToFront(const ForgeView& view) {
    view.chromeRoot.ToFront();
    if (view.sharedTopBar) view.sharedTopBar.ToFront();
}

void SetRelicGrid(const Widget& content, Vec2 cell, float spacing, float bottomPadding) {
    // The scene's line layout has to go first, or two layouts would arrange the same children.
    if (auto* line = content->GetComponent<LineLayout>()) line->Destroy();
    content
        .Grid({.cell = cell,
               .spacing = {0, spacing},
               .columns = 1,
               .align = Align::Top,
               .padding = {0, 0, 0, bottomPadding}})
        .FitHeight();
}

Widget AddRelicRow(ForgeView& view, const HeroRelicRow& row) {
    UpgradeSceneController* screen = &view.screen;
    const Widget root = screen->gearListContent.Add("RelicRow_" + row.heroId)
                            .Image(kWhite)
                            .Button(screen, [screen, heroId = row.heroId] { screen->OnHeroSelected(heroId); })
                            .Tints(ReferenceButtonColors);
    // Stored by hero id, so a rebuilt row replaces the entry of the one before it.
    view.rowGlows[row.heroId] = root.Add("Selected").Stretch().Hidden();
    return root;
}

}  // namespace qv::Forge
