/*
 * Lays out the popup that explains the element advantages: a triangle of gems and arrows on the
 * left, two rule blocks on the right. ShowFrom finds the root canvas and hands over to Show, which
 * refuses a second popup, adds a full-size root and puts the singleton component on it before
 * Build fills it. The highlighted group travels down through Build, where it picks the gem to
 * enlarge and the wording of the counter rule. The backdrop, both buttons and the back key all
 * destroy that same root.
 */
#include "ui/common/element_triangle_popup.h"

#include "ui/common/popup_frame.h"

#include "app/audio_manager.h"
#include "base/strings.h"
#include "battle/rules/element_matrix.h"
#include "engine/ui/ui.h"
#include "tutorial/tutorial_popup.h"
#include "ui/common/back_key.h"
#include "ui/common/element_badge.h"

namespace qv {
namespace {

// The popup scales with the screen's width: 19 units still read at 10 pixels in a window 1024 wide.
constexpr float kSmallestText = 19;

constexpr Color kQuiet{0.72f, 0.69f, 0.80f, 1};
constexpr Vec2 kTopLeft{0, 1};

// Each corner beats the next.
struct Corner {
    Element element;
    float shareOfWidth;
    float y;
};
// The order carries the meaning, because arrows run from each corner to the following one and from
// the last back to the first. The x is a share of the triangle's width, while y is a fixed
// distance down from its top.
constexpr Corner kCorners[] = {{Element::Water, 0.5f, -88}, {Element::Fire, 0.22f, -320}, {Element::Wind, 0.78f, -320}};

struct Rule {
    Element element;
    std::string title;
    const char* description;
    Color accent;
    std::string explanation;
    bool highlighted;
};

std::string NameOf(Element element) { return ToUpper(ElementMatrix::GetDisplayName(element)); }

void AddGem(const Widget& parent, Element element, float size, Vec2 position, bool highlighted) {
    // Attached without a tap action, since the popup that a tap would open is this one. The result
    // is empty for an element that has no gem, hence the test below.
    const Widget gem = ElementBadge::Attach(parent, element, size, position, kTopLeft);
    if (gem && highlighted) gem.Scale(1.18f).Outline({1, 0.92f, 0.55f, 0.98f}, {4, -4});
}

void BuildTriangle(const Widget& triangle, ElementGroup highlight) {
    // Everything is placed from this width, so the triangle must have its size before it is passed
    // in.
    const float width = triangle->Size().x;
    const auto placeOf = [width](const Corner& corner) { return Vec2{width * corner.shareOfWidth, corner.y}; };
    for (size_t i = 0; i < std::size(kCorners); ++i) {
        // The arrow sits halfway between two corners and is turned along the line from winner to
        // loser. At a width of 600, Water is at (300, -88) and Fire at (132, -320), so their arrow
        // is centred on (216, -204).
        const Vec2 from = placeOf(kCorners[i]);
        const Vec2 to = placeOf(kCorners[(i + 1) % std::size(kCorners)]);
        triangle.Add("AdvantageArrow")
            .Place(kTopLeft, {82, 82}, (from + to) / 2)
            .Rotation((to - from).Angle())
            .Icon("Elements/arrow_beats", {0.75f, 0.69f, 0.86f, 0.96f});
    }
    // A second loop, so that the gems and names are added after all the arrows and lie over them.
    for (const Corner& corner : kCorners) {
        AddGem(triangle, corner.element, 76, placeOf(corner), ElementMatrix::GetGroup(corner.element) == highlight);
        const std::string name = NameOf(corner.element);
        // The name's box begins 47 below the gem's centre (62 - 15). A plain gem reaches down 38
        // and a highlighted one about 45, so both stay clear of it.
        triangle.Add("Label_" + name)
            .Place(kTopLeft, {150, 30}, placeOf(corner) + Vec2{0, -62})
            .Text(name, {.size = 21, .bold = true, .color = ElementMatrix::GetGroupColor(corner.element)});
    }
    triangle.Add("CycleLabel")
        .Place(kTopLeft, {320, 26}, {width / 2, -262})
        .Text("ARROWS SHOW ADVANTAGE", {.size = kSmallestText, .bold = true, .color = {0.67f, 0.63f, 0.75f, 1}});
}

// Starts from a general rule with a Water gem, which stays when the highlight counters none of the
// three corners, as with no highlight at all.
Rule CounterRule(ElementGroup highlight) {
    Rule rule{Element::Water,
              "COUNTER HERO",
              "+25% final damage\n-15% damage taken",
              {0.45f, 0.90f, 0.78f, 1},
              "Matches the boss weakness",
              false};
    for (const Corner& beaten : kCorners) {
        // Looks for the corner that the highlighted group counters. If Flame's counter is the
        // highlighted Frost, the rule shows Water as the hero and names Fire as the boss it
        // counters.
        if (ElementMatrix::GetCounterOf(ElementMatrix::GetGroup(beaten.element)) != highlight) continue;
        rule.element = ElementBadge::GroupToRepresentativeElement(highlight);
        rule.title = NameOf(rule.element) + " HERO";
        rule.explanation = "Counters " + NameOf(beaten.element) + " bosses";
        rule.highlighted = true;
    }
    return rule;
}

void BuildRuleBlock(const Widget& rules, float y, const Rule& rule) {
    const float width = rules->Size().x - 26;
    // The title without its spaces names the node. The blocks are 166 high and start at 16 and 188
    // from the top, which leaves 6 units between them.
    const Widget block = rules.Add(Replace(rule.title, " ", "") + "Block").Top({width, 166}, {0, y - 16});
    AddGem(block, rule.element, 66, {44, -56}, rule.highlighted);
    block.Add("Title")
        .Box(96, 18, width - 100, 30)
        .Text(rule.title, {.size = 20, .bold = true, .color = rule.accent, .align = Align::Left, .wrap = false});
    block.Add("Description")
        .Box(96, 52, width - 102, 66)
        .Text(rule.description, {.size = 20, .bold = true, .align = Align::TopLeft, .minSize = kSmallestText});
    block.Add("Explanation")
        .Box(16, 118, width - 24, 26)
        .Text(rule.explanation,
              {.size = kSmallestText, .color = kQuiet, .align = Align::Left, .minSize = kSmallestText, .wrap = false});
}

void BuildRules(const Widget& rules, ElementGroup highlight) {
    BuildRuleBlock(rules, 0, CounterRule(highlight));
    // The gloam rule is always shown and is only emphasised when its own group is the highlight.
    BuildRuleBlock(rules, -172,
                   {Element::Light, "GLOAM HERO", "+10% final damage\n-5% damage taken",
                    ElementMatrix::GetGroupColor(Element::Light), "Flexible against every elemental boss",
                    highlight == ElementGroup::Gloam});
    rules.Add("Scope")
        .AlongBottom(48, 14, 12)
        .Text("Bonuses apply after Defense.\nOther matchups are unchanged.", {.size = kSmallestText, .color = kQuiet});
}

void Build(const Widget& root, ElementGroup highlight) {
    const Owner owner = root.AsOwner();
    root.Add("Backdrop").Stretch().Image(kBlack.WithAlpha(0.84f)).TapArea(owner, ElementTrianglePopup::Close);
    // The panel follows the root's size within limits. A root of 1920 by 1080 gives 1080 by 650,
    // the upper limits; one of 1000 by 600 gives 900 by 530, where the height is held at its lower
    // limit.
    const float width = Clamp(root->Size().x - 100, 780.0f, 1080.0f);
    const float height = Clamp(root->Size().y - 90, 530.0f, 650.0f);
    const Widget panel = PopupFrame::Dress(root.Add("Panel").Centered({width, height}));
    PopupFrame::TitleBand(panel, "ELEMENT ADVANTAGE", 620);
    panel.Add("Subtitle")
        .Top({width - 180, 32}, {0, -78})
        .Text("Build your team around the relic boss weakness", {.size = 20, .color = {0.78f, 0.75f, 0.84f, 1}});
    // The shares of the width have to fit together. In a panel 1080 wide the triangle spans 34 to
    // about 639, the divider stands near 637 and the rules fill 662 to 1040.
    BuildTriangle(panel.Add("CounterTriangle").TopLeft({width * 0.56f, height - 190}, {34, -108}), highlight);
    panel.Add("Divider").Place({0.59f, 0.5f}, {2, height - 240}, {0, -8}).Image({0.45f, 0.38f, 0.58f, 0.52f});
    BuildRules(panel.Add("Rules").TopRight({width * 0.35f, height - 215}, {-40, -118}).Sliced("ui/inset"), highlight);

    panel.Add("OkButton")
        .Bottom({230, 60}, {0, 28})
        .Button("ui/button_green", owner, ElementTrianglePopup::Close)
        .Label("GOT IT", {.size = 23, .bold = true});
    PopupFrame::CloseButton(panel, ElementTrianglePopup::Close).Named("CloseButton");
    // The close button clicks by itself, and so does the key.
    BackKey::Join(root, [root] { root.Destroy(); });
}

}  // namespace

void ElementTrianglePopup::ShowFrom(const Widget& context, std::optional<Element> highlight) {
    if (context) Show(Canvas::RootOf(*context), highlight);
}

void ElementTrianglePopup::Show(const Widget& canvasRoot, std::optional<Element> highlight) {
    // While a popup is open a further call does nothing: it neither changes the highlight nor
    // clicks.
    if (!canvasRoot || IsOpen()) return;
    const Widget root = canvasRoot.Add("ElementTrianglePopup").Stretch();
    // Creating the component claims the instance, which is what IsOpen and Close go by.
    root.With<ElementTrianglePopup>();
    // Without an element the neutral group is passed on, which emphasises no gem and keeps the
    // general counter rule.
    Build(root, highlight ? ElementMatrix::GetGroup(*highlight) : ElementGroup::Neutral);
    // Reached only when a popup has really been opened, so a refused call is not reported to the
    // tutorial.
    TutorialPopup::NotifyAction("element_popup_open");
    AudioManager::PlayButtonClick();
}

void ElementTrianglePopup::Close() {
    AudioManager::PlayButtonClick();
    // The component sits on the popup's root, so destroying its node takes the backdrop and the
    // panel along.
    Widget(Instance()).Destroy();
}

}  // namespace qv
