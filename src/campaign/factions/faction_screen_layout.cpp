#include "campaign/factions/faction_screen_layout.h"

#include "campaign/factions/faction_screen_fit.h"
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
    _lastSize = {-1, -1};
}

void FactionScreenLayout::LateUpdate() {
    const Vec2 size = GetNode().Size();
    if (size == _lastSize || size.x < 1 || size.y < 1) return;
    _lastSize = size;
    FitTopBar(size.x);
    if (_content) {
        _content.Anchors({0, 0}, {1, 1},
                         {kContentSide, Fit::TopBarHeight + kContentBelowTopBar, kContentSide, kContentBottom});
    }
    Layout::Update();
    FitCardRow();
}

void FactionScreenLayout::FitTopBar(float width) const {
    if (!_topBar) return;
    const Widget resources = _topBar.Find("ResourceBar");
    const float resourceWidth = resources ? Layout::PreferredWidth(*resources) : 0;
    const Fit::TopBarPlan plan = Fit::PlanTopBar(width, resourceWidth);
    if (const Widget home = _topBar.Find("Button_Home")) home.Anchors({1, 1}, {1, 1}).Position({-120, -65});
    if (const Widget back = _topBar.Find("Button_Back")) {
        back.Anchors({0, 0.5f}, {0, 0.5f})
            .Pivot({0.5f, 0.5f})
            .Size({plan.backWidth, Fit::BackButtonHeight})
            .Position({plan.backWidth * 0.5f, 0});
        if (const Widget glow = back.Find("BackGlow")) glow.Active(false);
        if (const Widget title = back.Find("Text_Title")) FitTitle(title, plan);
    }
    if (resources) {
        resources.Anchors({1, 1}, {1, 1})
            .Pivot({1, 0.5f})
            .Position({-Fit::TopBarResourceRightInset, -63.1f})
            .Scale(plan.resourceScale);
    }
}

void FactionScreenLayout::FitCardRow() const {
    if (!_cardRow || !_content) return;
    _cardRow.Position({}).Size({1904, 700}).Scale(Fit::CardRowScale(_content->Size()));
}

}  // namespace qv
