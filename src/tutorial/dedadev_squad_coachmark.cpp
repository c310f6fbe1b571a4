/*
 * Points at one widget with four dim panels round it, a pulsing frame, a callout and an arrow. The
 * free functions forward to a singleton that lasts for the scene; Show creates it when needed, and
 * OnCreate builds its widgets once and leaves them hidden. ShowOn stores the target, and
 * LateUpdate then reads the target's rectangle anew and lays everything out again, so the pointer
 * follows a target that moves. Hide and Nudge do nothing while nothing is shown.
 */
#include "tutorial/dedadev_squad_coachmark.h"

#include <cmath>

#include "base/strings.h"
#include "engine/scene/singleton.h"
#include "engine/ui/ui.h"
#include "tutorial/overlay/target_geometry.h"
#include "tutorial/tutorial_assets.h"

namespace qv::DedadevSquadCoachmark {
namespace {

constexpr int kSortingOrder = 4900;
constexpr float TargetPadding = 18;
constexpr float CalloutWidth = 560;
constexpr float CalloutHeight = 140;
constexpr float kCalloutDistance = 116;  // from the frame to the callout's centre
constexpr float kEdgeMargin = 12;
constexpr float kNudgeSeconds = 0.32f;
constexpr Color kGold{1, 0.82f, 0.34f, 1};

// A group of four bars along the inside of the parent's edges.
Widget AddEdges(const Widget& frame, const std::string& name, float thickness, Color color) {
    // The bars share one parent, so LayOut can set the strength of all four with a single Group
    // call.
    const Widget edges = frame.Add(name).Stretch();
    edges.Add(name + "0").AlongTop(thickness).Image(color);
    edges.Add(name + "1").AlongBottom(thickness).Image(color);
    edges.Add(name + "2").AlongLeft(thickness, 0, thickness).Image(color);
    edges.Add(name + "3").AlongRight(thickness, 0, thickness).Image(color);
    return edges;
}

class Coachmark : public Singleton<Coachmark> {
public:
    void ShowOn(const Widget& target, std::string_view eyebrow, std::string_view instruction,
                std::vector<Widget> keepInView) {
        _target = target;
        _keepInView = std::move(keepInView);
        // Ends a nudge still running from an earlier target.
        _nudgeUntil = 0;
        const Canvas* below = target->GetComponentInParent<Canvas>();
        // Stays above the target's own canvas: an order of 5000 there gives 5010 here, while an
        // order of 100, or no canvas at all, gives 4900.
        _canvas.Canvas(std::max(kSortingOrder, below ? below->SortingOrder() + 10 : 0)).Active(true);
        _callout["Eyebrow"].SetText(IsBlank(eyebrow) ? "+1 HERO AVAILABLE" : eyebrow);
        _callout["Instruction"].SetText(IsBlank(instruction) ? "Tap an empty squad slot" : instruction);
        // The layout is brought up to date before the target's rectangle is read. Calling
        // LateUpdate at once places the pointer now instead of leaving it where the last target
        // was.
        Layout::Update();
        LateUpdate();
    }

    void Hide() { _canvas.Hidden(); }
    bool IsShowing() const { return _canvas->IsActive(); }
    void Nudge() { _nudgeUntil = Time::UnscaledNow() + kNudgeSeconds; }

private:
    void OnCreate() override {
        // An instance that fails to claim the singleton builds no widgets.
        if (!ClaimInstance(Lasts::ThisScene)) return;
        const TutorialAssets& art = TutorialAssets::Load();
        _canvas = Widget(this).Add("CoachmarkCanvas").Canvas(kSortingOrder);
        for (size_t i = 0; i < _dimPanels.size(); ++i) {
            _dimPanels[i] = _canvas.Add(fmt::format("Dim{}", i)).Image({0.015f, 0.01f, 0.035f, 0.24f});
        }
        _frame = _canvas.Add("TargetFrame");
        _outerEdges = AddEdges(_frame, "Glow", 13, {1, 0.69f, 0.2f, 1});
        _innerEdges = AddEdges(_frame, "Gold", 5, kGold);

        _callout = _canvas.Add("Callout").Centered({CalloutWidth, CalloutHeight}).Sliced("ui/panel_gold");
        _callout.Add("Eyebrow")
            .AlongTop(30, -20, 22)
            .Text("", {.size = 22, .bold = true, .color = kGold, .font = art.titleFont, .wrap = false, .spacing = 2});
        _callout.Add("Instruction")
            .Stretch({24, 50, 24, 18})
            .Text("",
                  {.size = 27, .color = {0.96f, 0.95f, 0.99f, 1}, .font = art.bodyFont, .minSize = 21, .wrap = false});
        _arrow = _canvas.Add("Arrow").Centered({80, 60}).Text(
            "▼", {.size = 42, .bold = true, .color = {1, 0.8f, 0.28f, 1}, .font = art.bodyFont});
        Hide();
    }

    void LateUpdate() override {
        if (!IsShowing()) return;
        if (!TargetGeometry::IsLive(_target)) return Hide();
        const Rect target = TargetGeometry::ToCanvas(_canvas, _target->WorldRect());
        // A target with almost no size, as before its own layout has run, leaves the pointer where
        // it was until a later frame.
        if (target.width >= 1 && target.height >= 1) LayOut(target.Expanded(TargetPadding));
    }

    void LayOut(Rect hole) {
        // One rectangle for each dim panel, which together leave the hole undimmed.
        const std::array<Rect, 4> sides = TargetGeometry::Surround(hole, _canvas->LocalRect());
        for (size_t i = 0; i < sides.size(); ++i) _dimPanels[i].Centered(sides[i].Size(), sides[i].Center());

        const float now = Time::UnscaledNow();
        // The pulse swings between 0 and 1 about every two seconds. The bump is half a sine wave
        // over the nudge: 0 at its start, 1 with 0.16 seconds left and 0 again at its end, so it
        // neither starts nor stops with a jump.
        const float pulse = (std::sin(3.2f * now) + 1) / 2;
        const float bump = now < _nudgeUntil ? std::sin(kPi * (_nudgeUntil - now) / kNudgeSeconds) : 0;
        _frame.Centered(hole.Size(), hole.Center()).Scale(1 + 0.012f * pulse + 0.025f * bump);
        _outerEdges.Group(0.18f + 0.16f * pulse);
        _innerEdges.Group(0.78f + 0.22f * pulse);

        const Rect safe = TargetGeometry::ToCanvas(_canvas, Screen::SafeArea());
        const Rect room = safe.Expanded(-kEdgeMargin);
        // Below is preferred if the whole callout fits there, which takes 116 + 70 = 186 units
        // under the hole. With the room's bottom at 100, a hole ending at 300 fits, since 300 -
        // 186 = 114; one ending at 250 gives 64, so the callout goes above.
        const bool below = hole.Bottom() - kCalloutDistance - CalloutHeight / 2 >= room.Bottom();
        const auto outside = [&](float distance) { return below ? hole.Bottom() - distance : hole.Top() + distance; };
        const Rect wanted = Rect::FromCenter({hole.Center().x, outside(kCalloutDistance)}, _callout->Size());
        Rect inside = wanted;
        // A target near the edge of the screen would push the centred callout out of the room;
        // this is the shift that brings it back.
        const Vec2 into = TargetGeometry::MoveInto(wanted, room);
        inside.x += into.x;
        inside.y += into.y;
        _callout.Position(inside.Center() + ClearOfKeptInView(inside, hole, room)).Scale(1 + 0.045f * bump);
        // The arrow sits 22 units from the hole, in the gap before the callout, whose near edge is
        // planned at 116 - 70 = 46. It keeps to the target's centre even when the callout has
        // moved aside, but stays 30 units inside the safe area.
        _arrow.SetText(below ? "▲" : "▼")
            .Position({Clamp(hole.Center().x, safe.Left() + 30, safe.Right() - 30), outside(22)})
            .Scale(0.94f + 0.12f * pulse);
    }

    // Along its row only, so that the arrow still points from it at the target.
    Vec2 ClearOfKeptInView(Rect callout, Rect hole, Rect room) const {
        // The hole is kept clear too, so making room for another widget cannot push the callout
        // over the target.
        std::vector<Rect> keepClear{hole};
        for (const Widget& widget : _keepInView) {
            if (TargetGeometry::IsLive(widget))
                keepClear.push_back(TargetGeometry::ToCanvas(_canvas, widget->WorldRect()));
        }
        // As wide as the room but only as high as the callout, which leaves it no space to move up
        // or down.
        const Rect row{room.x, callout.y, room.width, callout.height};
        const std::optional<Vec2> move = TargetGeometry::NearestMoveClearOfAll(callout, keepClear, row);
        // A vertical shift under one unit is taken as rounding. Without a fitting move the callout
        // stays put, even if it then covers a widget.
        return move && std::abs(move->y) < 1 ? *move : Vec2();
    }

    Widget _canvas;
    std::array<Widget, 4> _dimPanels;
    Widget _frame;
    Widget _outerEdges;
    Widget _innerEdges;
    Widget _callout;
    Widget _arrow;
    Widget _target;
    std::vector<Widget> _keepInView;
    float _nudgeUntil = 0;
};

}  // namespace

void Show(const Widget& target, std::string_view eyebrow, std::string_view instruction,
          std::vector<Widget> keepInView) {
    // An empty target creates nothing and leaves a pointer that is already showing as it is.
    if (target)
        Coachmark::EnsureInstance("DedadevSquadCoachmark").ShowOn(target, eyebrow, instruction, std::move(keepInView));
}

void Hide() {
    if (IsShowing()) Coachmark::Instance()->Hide();
}

void Nudge() {
    if (IsShowing()) Coachmark::Instance()->Nudge();
}

// Also false while no instance exists, which is what lets Hide and Nudge use the instance without
// a check of their own.
bool IsShowing() { return Coachmark::Instance() && Coachmark::Instance()->IsShowing(); }

}  // namespace qv::DedadevSquadCoachmark
