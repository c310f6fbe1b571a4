/*
 * Refits the top bar and card row whenever the node's size or the top bar's scale changes. Setup
 * stores the widgets and forces a fit on the next late update. Each pass sizes the top bar, then
 * the content under it, then runs the layout, and scales the card row last, because that scale
 * depends on the content's resulting size.
 */
#include "campaign/factions/faction_screen_layout.h"

#include <algorithm>

#include "campaign/factions/faction_screen_fit.h"
#include "engine/ui/canvas.h"
#include "engine/ui/screen.h"
#include "engine/ui/ui.h"
#include "ui/common/top_bar.h"

namespace qv {

namespace Fit = FactionScreenFit;

namespace {

constexpr const char* kTitle = "CHOOSE A FACTION";
constexpr const char* kTwoLineTitle = "CHOOSE A\nFACTION";
constexpr float kContentSide = 18;
constexpr float kContentBottom = 16;
constexpr float kContentBelowTopBar = 8;
constexpr float kShadeHeight = 150;

void FitTitle(const Widget& title, const Fit::TopBarPlan& plan) {
    title.Active(plan.titleShown);
    Text& text = title.With<Text>();
    text.SetText(plan.titleOnTwoLines ? kTwoLineTitle : kTitle);
    text.Edit().size = plan.titleOnTwoLines ? 34 : 44;
    text.Edit().maxSize = 0;
    text.Edit().minSize = plan.titleOnTwoLines ? 24 : 26;
    text.Edit().lineSpacing = plan.titleOnTwoLines ? -8 : 0;
    text.Edit().overflow = TextOverflow::Truncate;
    title.Position({Fit::TopBarTitleLeft, title->Position().y})
        .Size({plan.titleWidth, plan.titleOnTwoLines ? 104 : 82});
}

}  // namespace

QV_COMPONENT(FactionScreenLayout);

void FactionScreenLayout::Setup(Widget topBar, Widget content, Widget cardRow) {
    _topBar = topBar;
    _content = content;
    _cardRow = cardRow;
    if (_topBar) TopBar::TakeOverLayout(_topBar);
    // No real size is negative, so the next late update cannot take the layout for unchanged.
    _lastSize = {-1, -1};
}

void FactionScreenLayout::LateUpdate() {
    const Vec2 size = GetNode().Size();
    const float scale = TopBarScale();
    if (size == _lastSize && scale == _lastTopBarScale) return;
    // Returns before the size is recorded, so a node that has no size yet is tried again on the
    // next frame.
    if (size.x < 1 || size.y < 1) return;
    _lastSize = size;
    _lastTopBarScale = scale;
    // Dividing by the scale turns canvas units into those of a screen 1080 high, which PlanTopBar
    // works in.
    FitTopBar(size.x / scale, scale);
    if (_content) {
        _content.Anchors({0, 0}, {1, 1},
                         {kContentSide, Fit::TopBarHeight * scale + kContentBelowTopBar, kContentSide, kContentBottom});
    }
    // The content's anchors have just changed; FitCardRow reads its size, so the layout has to run
    // first.
    Layout::Update();
    FitCardRow();
}

float FactionScreenLayout::TopBarScale() const {
    const Canvas* canvas = Canvas::RootOf(GetNode());
    const float units = canvas ? canvas->ScaleFactor() : 1;
    // A screen 1440 high with a canvas factor of 1 gives 1440 / 1080, about 1.33. Without a usable
    // screen height the canvas factor stands in, and the result is 1.
    const float height = Screen::Height() >= 1 ? Screen::Height() / 1080.0f : units;
    return height / std::max(units, 0.0001f);
}

void FactionScreenLayout::FitTopBar(float width, float scale) const {
    if (!_topBar) return;
    _topBar.AlongTop(Fit::TopBarHeight * scale);
    if (const Widget shade = _topBar.Find("Shade")) shade.AlongTop(kShadeHeight * scale);
    const Widget resources = _topBar.Find("ResourceBar");
    // Zero makes PlanTopBar assume the resource bar's design width.
    const float resourceWidth = resources ? Layout::PreferredWidth(*resources) : 0;
    const Fit::TopBarPlan plan = Fit::PlanTopBar(width, resourceWidth);
    if (const Widget home = _topBar.Find("Button_Home")) {
        home.Anchors({1, 1}, {1, 1}).Position(Vec2{-120, -65} * scale).Scale(scale);
    }
    if (const Widget back = _topBar.Find("Button_Back")) {
        // The pivot is the centre, so x is half the scaled width, which puts the left edge at 0:
        // width 400 at scale 1.5 is centred at 300.
        back.Anchors({0, 0.5f}, {0, 0.5f})
            .Pivot({0.5f, 0.5f})
            .Size({plan.backWidth, Fit::BackButtonHeight})
            .Position({plan.backWidth * 0.5f * scale, 0})
            .Scale(scale);
        if (const Widget glow = back.Find("BackGlow")) glow.Active(false);
        if (const Widget title = back.Find("Text_Title")) FitTitle(title, plan);
    }
    if (resources) {
        // Pivoting on the right edge makes the bar shrink towards it, so the inset on the right
        // holds at any resource scale.
        resources.Anchors({1, 1}, {1, 1})
            .Pivot({1, 0.5f})
            .Position(Vec2{-Fit::TopBarResourceRightInset, -63.1f} * scale)
            .Scale(plan.resourceScale * scale);
    }
}

void FactionScreenLayout::FitCardRow() const {
    if (!_cardRow || !_content) return;
    _cardRow.Position({}).Size({1904, 700}).Scale(Fit::CardRowScale(_content->Size()));
}

}  // namespace qv
