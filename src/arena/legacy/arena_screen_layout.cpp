/*
 * Places and styles the hub's elements in code, from the canvas size and the safe area.
 * EnsurePolishedRuntimeLayout runs the passes from the outside in: top bar, main panels, panel
 * contents, then text. The main panels must come before the opponents panel, whose rows take their
 * width from the size just set. Positions and sizes are set outright and not added to, so the
 * passes can be repeated freely.
 */
#include "arena/legacy/arena_screen_layout.h"

#include <algorithm>

#include "arena/legacy/arena_screen_controller.h"
#include "base/format.h"
#include "engine/ui/screen.h"
#include "ui/common/safe_area.h"

namespace qv::legacy {
namespace ArenaScreenLayout {
namespace {

// Anchor and pivot share one point, so the position is the offset from that point of the parent to
// the same point of the element. Negative y goes down from a top edge and positive y goes up from
// a bottom one. As the anchors do not stretch, the size delta is the actual size.
void Place(const Widget& element, Vec2 point, Vec2 position, Vec2 size) {
    if (!element) return;
    element->SetAnchor(point);
    element->SetPivot(point);
    element->SetPosition(position);
    element->SetSizeDelta(size);
}

}  // namespace

void PlaceTopCenter(const Widget& e, Vec2 p, Vec2 s) { Place(e, {0.5f, 1}, p, s); }
void PlaceTopLeft(const Widget& e, Vec2 p, Vec2 s) { Place(e, {0, 1}, p, s); }
// The right-hand variants negate x, so callers pass the distance from the right edge as a positive
// number: 34 leaves a gap of 34.
void PlaceTopRight(const Widget& e, Vec2 p, Vec2 s) { Place(e, {1, 1}, {-p.x, p.y}, s); }
void PlaceLeftMiddle(const Widget& e, Vec2 p, Vec2 s) { Place(e, {0, 0.5f}, p, s); }
void PlaceRightMiddle(const Widget& e, Vec2 p, Vec2 s) { Place(e, {1, 0.5f}, {-p.x, p.y}, s); }
void PlaceBottomLeft(const Widget& e, Vec2 p, Vec2 s) { Place(e, {0, 0}, p, s); }
void PlaceBottomCenter(const Widget& e, Vec2 p, Vec2 s) { Place(e, {0.5f, 0}, p, s); }
void PlaceBottomRight(const Widget& e, Vec2 p, Vec2 s) { Place(e, {1, 0}, {-p.x, p.y}, s); }

// An inset of up to 0.5 counts as none and gets no padding. An inset of 20 becomes 34.
float PadSafeInset(float value) { return value > 0.5f ? value + 14 : 0; }

// Converts the safe area from screen pixels to canvas units, with y measured from the bottom. On a
// canvas 1920 wide and a screen 2400 wide, a safe area starting at x 100 gives 1920 * 100 / 2400 =
// 80, padded to 94. The screen size must not be zero.
ArenaSafeInsets GetSafeInsets(Vec2 canvas, Rect safe, Vec2 screen) {
    return {.left = PadSafeInset(canvas.x * safe.x / screen.x),
            .right = PadSafeInset(canvas.x * (screen.x - (safe.width + safe.x)) / screen.x),
            .top = PadSafeInset(canvas.y * (screen.y - (safe.height + safe.y)) / screen.y),
            .bottom = PadSafeInset(canvas.y * safe.y / screen.y)};
}

}  // namespace ArenaScreenLayout

using namespace ArenaScreenLayout;
using Controller = ArenaScreenController;

void Controller::EnsurePolishedRuntimeLayout() {
    const Widget canvas(this);
    const Vec2 screen = Screen::Size();
    // GetSafeInsets divides by the screen size, so a screen without one is left for a later pass.
    if (!canvas || screen.x <= 0 || screen.y <= 0) return;
    const ArenaSafeInsets insets = GetSafeInsets(canvas->Size(), SafeAreaPolicy::EffectiveSafeArea(), screen);
    // Noting the fitted state here stops CheckLayoutChange from starting another pass until the
    // screen or safe area changes again.
    _fitted.Refit(SafeAreaPolicy::EffectiveSafeArea(), screen);
    LayoutTopBar(insets);
    LayoutMainPanels(insets);
    LayoutDefensePanel();
    LayoutOpponentsPanel();
    StyleReadableText();
}

void Controller::CheckLayoutChange() {
    if (!_fitted.Differs(SafeAreaPolicy::EffectiveSafeArea(), Screen::Size())) return;
    // The canvas takes its new size after this frame's components, so the pass runs again once it has.
    EnsurePolishedRuntimeLayout();
    StartRoutine(RelayoutNextFrame());
}

void Controller::LayoutTopBar(const ArenaSafeInsets& insets) {
    const Widget bar = Widget(this).Find("TopBar");
    if (!bar) return;
    bar->SetAnchors({0, 1}, {1, 1});
    bar->SetPivot({0.5f, 1});
    // The bar stretches with the canvas between the side insets and keeps a height of 120 below
    // the top inset.
    bar->SetOffsets({insets.left, -insets.top - 120}, {-insets.right, -insets.top});
}

void Controller::LayoutMainPanels(const ArenaSafeInsets& insets) {
    const Widget root(this);
    const Vec2 size = root->Size();
    const float b = insets.bottom + 76, l = insets.left + 44, r = insets.right + 54;
    // The panels take the height left between the bottom margin and the rank area, held between
    // 650 and 700. Without insets, a canvas 1080 high gives 1080 - 76 - 318 = 686, and one 1200
    // high gives 806, cut to 700.
    const float ph = std::clamp(size.y - b - 318 - insets.top, 650.0f, 700.0f);
    PlaceTopCenter(root.Find("RankPanel"), {0, -130 - insets.top}, {std::min(size.x - l - r, 1840.0f), 174});
    PlaceBottomLeft(root.Find("DefensePanel"), {l, b}, {380, ph});
    const float x = l + 380 + 32;
    // The opponents panel takes the width right of the defence panel. On a canvas 1920 wide
    // without insets, x is 44 + 380 + 32 = 456 and the width is 1920 - 456 - 54 = 1410.
    PlaceBottomLeft(root.Find("OpponentsPanel"), {x, b}, {std::max(size.x - x - r, 1040.0f), ph});
}

void Controller::LayoutDefensePanel() {
    const Widget panel = Widget(this).Find("DefensePanel");
    if (!panel) return;
    PlaceTopCenter(panel.Find("DefenseRibbon"), {0, -18}, {292, 62});
    PlaceTopCenter(panel.Find("Hint"), {0, -100}, {300, 30});
    // The three slots sit at x -118, 0 and 118, so slots 98 wide have gaps of 20 between them.
    for (int n = 1; n <= 3; ++n)
        PlaceTopCenter(panel.Find(fmt::format("DefenseSlot{}", n)), {118.0f * (n - 2), -188}, {98, 98});
    PlaceTopCenter(panel.Find("EditTeamButton"), {0, -360}, {300, 76});
    PlaceBottomCenter(panel.Find("TeamPowerBox"), {0, 66}, {300, 94});
}

void Controller::LayoutOpponentsPanel() {
    const Widget panel = Widget(this).Find("OpponentsPanel");
    if (!panel) return;
    // Reads the width that LayoutMainPanels set: a panel of 1410 gives rows of 1326. At the
    // smallest panel, 1040, the result would be 956, so the minimum of 980 applies.
    const float rw = std::max(panel->SizeDelta().x - 84, 980.0f);
    PlaceTopCenter(panel.Find("OpponentsRibbon"), {0, -4}, {360, 66});
    PlaceTopRight(panel.Find("RefreshButton"), {34, -24}, {168, 52});
    PlaceTopRight(panel.Find("RefreshTimer"), {34, -78}, {220, 28});
    // The rows start at -112, -260 and -408. Each is 128 high, which leaves 20 between them.
    for (int n = 1; n <= 3; ++n)
        LayoutOpponentRow(panel.Find(fmt::format("OpponentRow_0{}", n)), -112.0f - 148.0f * (n - 1), rw);
    const Widget reward = panel.Find("DailyRewardPanel");
    // The rest of the method belongs to the reward strip, so placement of other elements has to go
    // above this check.
    if (!reward) return;
    PlaceBottomCenter(reward, {0, 26}, {rw, 104});
    PlaceTopLeft(reward.Find("RewardTitle"), {72, -16}, {520, 30});
    PlaceTopLeft(reward.Find("Rewards"), {72, -52}, {520, 30});
    PlaceLeftMiddle(reward.Find("RewardTrophyIcon"), {30, 22}, {36, 36});
    PlaceLeftMiddle(reward.Find("RewardGemIcon"), {34, -20}, {26, 26});
    PlaceRightMiddle(reward.Find("ViewTiersButton"), {30, 4}, {214, 56});
    PlaceBottomRight(reward.Find("GrantedTimer"), {34, 10}, {260, 22});
}

void Controller::LayoutOpponentRow(const Widget& row, float topY, float rowWidth) {
    if (!row) return;
    PlaceTopCenter(row, {0, topY}, {rowWidth, 128});
    PlaceLeftMiddle(row.Find("RankShield"), {34, 0}, {72, 72});
    PlaceTopLeft(row.Find("NameText"), {118, -20}, {270, 38});
    // The slots start at 400, 512 and 624. The last one ends at 718, just before the power text at
    // 736.
    for (int i = 0; i < 3; ++i)
        PlaceLeftMiddle(row.Find(fmt::format("HeroSlot_0{}", i + 1)), {400.0f + 112.0f * i, 0}, {94, 94});
    PlaceLeftMiddle(row.Find("PowerText"), {736, -10}, {168, 42});
    PlaceRightMiddle(row.Find("AttackButton"), {38, -18}, {204, 72});
    PlaceRightMiddle(row.Find("DifficultyLabel"), {42, 46}, {194, 28});
    // Measured from the right edge, the pips sit at 130, 104 and 78, so pip 0 is the leftmost.
    for (int j = 0; j < 3; ++j)
        PlaceRightMiddle(row.Find(fmt::format("DifficultyPip_{}", j)), {130.0f - 26.0f * j, 27}, {16, 16});
    if (Image* image = row->GetComponent<Image>()) image->SetColor({0.09f, 0.07f, 0.13f, 0.95f});
}

// Lets the font size vary between the two limits and keeps the text on one line. Text that is
// still too long is cut with an ellipsis or runs past its box, as the flag says. A missing element
// or one without a Text is skipped.
void Controller::SetTextStyle(std::string_view path, float minSize, float maxSize, Align align, bool ellipsis) {
    const Widget element = Widget(this).Find(path);
    Text* text = element ? element->GetComponent<Text>() : nullptr;
    if (!text) return;
    text->SetAutoSize(minSize, maxSize);
    TextStyle& style = text->Edit();
    style.align = align;
    style.wrap = false;
    style.overflow = ellipsis ? TextOverflow::Ellipsis : TextOverflow::Overflow;
}

void Controller::StyleReadableText() {
    const struct {
        const char* path;
        float min, max;
        Align align;
    } styles[] = {
        {"RankPanel/RankForegroundText", 42, 56, Align::Center},
        {"RankPanel/RankContextText", 18, 24, Align::Center},
        {"DefensePanel/Hint", 15, 18, Align::Center},
        {"DefensePanel/EditTeamButton/Label", 22, 28, Align::Center},
        {"DefensePanel/TeamPowerBox/TeamPowerLabel", 16, 19, Align::Center},
        {"DefensePanel/TeamPowerBox/TeamPowerText", 34, 42, Align::Center},
        {"OpponentsPanel/OpponentsRibbon/Label", 28, 34, Align::Center},
        {"OpponentsPanel/RefreshButton/Label", 19, 23, Align::Center},
        {"OpponentsPanel/RefreshTimer", 15, 18, Align::Center},
        {"OpponentsPanel/DailyRewardPanel/RewardTitle", 20, 24, Align::Left},
        {"OpponentsPanel/DailyRewardPanel/Rewards", 18, 21, Align::Left},
        {"OpponentsPanel/DailyRewardPanel/ViewTiersButton/Label", 18, 22, Align::Center},
        {"OpponentsPanel/DailyRewardPanel/GrantedTimer", 14, 16, Align::Right},
    };
    for (const auto& s : styles) SetTextStyle(s.path, s.min, s.max, s.align, false);
    for (int n = 1; n <= 3; ++n) {
        const std::string row = fmt::format("OpponentsPanel/OpponentRow_0{}/", n);
        SetTextStyle(row + "RankShield/RankText", 23, 28, Align::Center, false);
        // Only the name gets an ellipsis. Its box ends at 118 + 270 = 388 and the first hero slot
        // starts at 400, so a long name would run into the slots.
        SetTextStyle(row + "NameText", 21, 26, Align::Left, true);
        SetTextStyle(row + "PowerText", 21, 25, Align::Left, false);
        SetTextStyle(row + "DifficultyLabel", 17, 21, Align::Center, false);
        SetTextStyle(row + "AttackButton/Label", 25, 30, Align::Center, false);
    }
}

}  // namespace qv::legacy
