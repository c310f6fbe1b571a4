#include "ui/common/toast.h"

#include <limits>
#include <tuple>
#include <utility>

#include "base/collections.h"
#include "engine/render/text/text_layout.h"
#include "engine/scene/application.h"
#include "engine/scene/scenes.h"
#include "engine/scene/singleton.h"
#include "engine/ui/node_parts.h"
#include "engine/ui/ui.h"
#include "ui/common/reward_icons.h"
#include "ui/common/sweep_dialog_assets.h"

namespace qv {
namespace {

constexpr int kSortingOrder = 9000;
constexpr float kMinWidth = 320;
constexpr float kMaxWidth = 940;
constexpr float kTextRoom = 72;
// From the top edge: the bubble's usual place and the step it moves by to keep clear of what the screens show. It may
// go as low as keeps this much room under it: a tall panel can leave its only clear place below its last row. Failing
// that it may go up, as high as keeps the smaller room over it: a popup of nearly the screen's height leaves its only
// clear place over its title.
constexpr float kUsualTop = 150;
constexpr float kBottomRoom = 24;
constexpr float kTopRoom = 8;
constexpr float kPlaceStep = 10;
// Real seconds for a screen that has just opened to fade in and grow into place before the bubble looks at it.
constexpr float kSettlingSeconds = 0.3f;
// Real seconds between two looks at whether what the bubble stands over has changed.
constexpr float kLookAgainSeconds = 0.25f;
// Of the screen, each way: a picture at least this big is a backdrop or a panel, which the bubble may cover.
constexpr float kLargestMark = 0.45f;
constexpr float kFaintest = 0.05f;
// In screen pixels at the reference size: how far the bubble keeps from a text, or from a popup drawn over it, so that
// it never seems to touch them.
constexpr float kClearance = 16;
// How far into a button the bubble may reach: the rim of its sprite's border and shadow.
constexpr float kButtonRim = 10;

// A picture over most of the screen, dark enough to set what lies under it aside: a modal's dimming, or a screen's
// backdrop. One that still lets the screen show through is a popup's dimmer.
constexpr float kCurtainShare = 0.8f;
constexpr float kCurtainAlpha = 0.4f;
constexpr float kOpaqueAlpha = 0.97f;

// What a message must not cover, the same with the room that it keeps round them, and then what it had better not:
// the buttons, which the player may want to press.
struct Marked {
    std::vector<Rect> shown;
    std::vector<Rect> room;
    std::vector<Rect> buttons;
};

// What a message must not cover, in drawing order: texts and small pictures (icons, portraits, logos), the panels that
// keep it out, and every picture of a popup, its frame and title too, whether drawn over the bubble, which would hide
// part of it, or under it, which it would cut across; and apart, the buttons. A curtain forgets what was drawn before
// it, and a dimmer opens a popup.
class Marks {
public:
    explicit Marks(const Node& toast) : _toast(toast) {}

    // What one canvas draws: its subtree, less the canvases within it, which draw at orders of their own.
    void CollectCanvas(const Node& canvas, bool drawnOverTheBubble) {
        _over = drawnOverTheBubble;
        Collect(canvas, canvas.Parent() ? CanvasGroup::Above(canvas.Parent()).alpha : 1);
    }

    const Marked& All() const { return _marks; }

private:
    void Collect(const Node& node, float alpha) {
        if (!node.IsActive() || &node == &_toast) return;
        if (const CanvasGroup* group = node.GetComponent<CanvasGroup>(); group && group->IsEnabled()) {
            alpha *= group->Alpha();
        }
        if (alpha < kFaintest) return;
        if (const Image* image = node.GetComponent<Image>(); image && image->IsEnabled()) Note(node, *image, alpha);
        if (const Button* button = node.GetComponent<Button>(); button && button->IsEnabled()) NoteButton(node);
        if (const RawImage* picture = node.GetComponent<RawImage>(); picture && picture->IsEnabled()) {
            NoteBackdrop(node, picture->Alpha() * alpha);
        }
        if (node.GetComponent<ToastKeepOut>()) Add(Canvas::VisibleRect(node), Clearance());
        if (const Text* text = node.GetComponent<Text>();
            text && text->IsEnabled() && !text->GetText().empty() && text->Alpha() * alpha >= kFaintest) {
            Add(node.WorldTransform().Bounds(text->Typeset().Bounds()), Clearance());
        }
        for (const Node* child : node.ChildList()) {
            if (!child->GetComponent<Canvas>()) Collect(*child, alpha);
        }
    }

    void Note(const Node& node, const Image& image, float alpha) {
        const float shown = image.Alpha() * alpha;
        if (shown < kFaintest) return;
        const Rect rect = Canvas::VisibleRect(node).Intersection(Screen::Bounds());
        if (IsCurtain(rect)) {
            if (shown >= kCurtainAlpha) Curtain(shown < kOpaqueAlpha);
            return;
        }
        const Vec2 screen = Screen::Bounds().Size();
        const bool small = rect.width < screen.x * kLargestMark && rect.height < screen.y * kLargestMark;
        if (_over || _inPopup) {
            Add(rect, Clearance());
        } else if (image.Type() == ImageType::Simple && small) {
            Add(rect, 0);
        }
    }

    // A picture of the screen behind a popup, as a blurred one, is that popup's dimmer whatever its opacity.
    void NoteBackdrop(const Node& node, float shown) {
        if (shown >= kCurtainAlpha && IsCurtain(Canvas::VisibleRect(node).Intersection(Screen::Bounds()))) {
            Curtain(true);
        }
    }

    static bool IsCurtain(const Rect& rect) {
        const Vec2 screen = Screen::Bounds().Size();
        return rect.width >= screen.x * kCurtainShare && rect.height >= screen.y * kCurtainShare;
    }

    // What lies under a curtain is set aside; what is drawn over a dimmer belongs to its popup.
    void Curtain(bool dimmer) {
        _marks = {};
        _inPopup = dimmer;
    }

    static float Clearance() { return kClearance * Screen::Size().y / 1080; }

    // A button the player may want to press, less its rim; one over most of the screen is a backdrop's tap area.
    void NoteButton(const Node& node) {
        const Rect rect =
            Canvas::VisibleRect(node).Expanded(-kButtonRim * Screen::Size().y / 1080).Intersection(Screen::Bounds());
        const Vec2 screen = Screen::Bounds().Size();
        if (!rect.IsEmpty() && rect.width < screen.x * kLargestMark && rect.height < screen.y * kLargestMark) {
            _marks.buttons.push_back(rect);
        }
    }

    void Add(const Rect& rect, float clearance) {
        const Rect shown = rect.Intersection(Screen::Bounds());
        const Rect room = rect.Expanded(clearance).Intersection(Screen::Bounds());
        if (room.IsEmpty()) return;
        if (!shown.IsEmpty()) _marks.shown.push_back(shown);
        _marks.room.push_back(room);
    }

    const Node& _toast;
    bool _over = false;
    bool _inPopup = false;
    Marked _marks;
};

int OrderOf(const Node& node) { return node.GetComponent<Canvas>()->SortingOrder(); }

void GatherCanvases(const Node& node, std::vector<const Node*>& canvases) {
    if (!node.IsActive()) return;
    if (node.GetComponent<Canvas>()) canvases.push_back(&node);
    for (const Node* child : node.ChildList()) GatherCanvases(*child, canvases);
}

float Covered(const Rect& place, const std::vector<Rect>& marks) {
    float covered = 0;
    for (const Rect& mark : marks) {
        const Rect shared = place.Intersection(mark);
        if (!shared.IsEmpty()) covered += shared.width * shared.height;
    }
    return covered;
}

// What a place hides of what is shown, then of the buttons, then of the room kept round what is shown: the less of the
// first, whatever the others, the better, and so on.
using Cover = std::tuple<float, float, float>;

Cover Covered(const Rect& place, const Marked& marks) {
    return {Covered(place, marks.shown), Covered(place, marks.buttons), Covered(place, marks.room)};
}

bool IsClear(const Cover& cover) { return std::get<1>(cover) <= 0 && std::get<2>(cover) <= 0; }

class ToastBubble : public Singleton<ToastBubble> {
public:
    int Show(const std::string& message, float seconds) {
        _activeId = _activeId == INT_MAX ? 1 : _activeId + 1;
        _renderedId = 0;
        _text->SetText(message);
        _text->Edit().minSize = 0;
        const float width = _text->PreferredSize(message).x + kTextRoom;
        const bool wraps = width > kMaxWidth;
        _text->Edit().wrap = wraps;
        if (wraps) _text->Edit().minSize = 18;
        _bubble.Size({Clamp(width, kMinWidth, kMaxWidth), wraps ? 96 : 66});
        _top = kUsualTop;
        KeepClear();
        RestartRoutine(_routine, FadeInAndOut(seconds));
        return _activeId;
    }

    void Withdraw(int id) {
        if (id != _activeId) return;
        StopAllRoutines();
        _group->SetAlpha(0);
    }

    bool HasRendered(int id) const { return id > 0 && id == _activeId && id == _renderedId; }
    bool IsShowing() const { return _bubble->IsActiveInHierarchy() && _group->Alpha() > 0; }

    // The bubble stays where it is while that covers nothing; else it takes the nearest place to its usual one that
    // covers no text, button, small picture or popup: the highest from there down to the bottom of the screen, or
    // failing that the lowest from there up to the top. Failing both, it takes the one that covers least of what is
    // shown, then of the buttons.
    void KeepClear() {
        _over = CanvasesOver();
        const Marked marks = MarksOnScreen();
        _bubble.Position({0, -_top});
        const Rect here = _bubble->WorldRect();
        if (IsClear(Covered(here, marks))) return;
        const float unit = here.height / std::max(_bubble->Size().y, 1.0f);
        const float lowest = Screen::Bounds().height / std::max(unit, 0.001f) - _bubble->Size().y - kBottomRoom;
        float best = _top;
        Cover least{std::numeric_limits<float>::max(), 0, 0};
        for (const float top : Places(lowest)) {
            const Rect place{here.x, here.y + (_top - top) * unit, here.width, here.height};
            const Cover covered = Covered(place, marks);
            if (covered < least) {
                least = covered;
                best = top;
            }
            if (IsClear(covered)) break;
        }
        _top = best;
        _bubble.Position({0, -_top});
    }

private:
    void OnCreate() override {
        if (!ClaimInstance()) return;
        _bubble = Widget(this).Canvas(kSortingOrder).Add("ToastBubble").Top({420, 66}, {0, -150}).Group(0, false);
        _bubble.Sliced(QV_PACK_SPRITE("Component/Frame/BasicFrame_Gradient.png"), {0.07f, 0.05f, 0.14f, 0.96f});
        _bubble.Add("Border").Stretch().Sliced(QV_PACK_SPRITE("Component/Frame/CardFrame_02_Border.png"),
                                               {1, 0.8f, 0.36f, 0.55f}, kClear);
        _text = _bubble.Add("Text").Stretch({28, 4}).Text("", {.size = 26,
                                                               .color = {0.98f, 0.95f, 0.87f, 1},
                                                               .font = SweepDialogAssets::Load().bodyFont,
                                                               .literal = true});
        _group = _bubble;
        Application::At(FramePoint::BeforeRender).Subscribe(this, &ToastBubble::NoteRendered);
        Scenes::Loaded().Subscribe(this, &ToastBubble::OnSceneLoaded);
    }

    // A message that announced another screen may still stand when it arrives: the bubble looks for its place again
    // once that screen has faded in and grown into place.
    void OnSceneLoaded() {
        if (_group->Alpha() > 0) RestartRoutine(_settling, KeepClearOnceSettled());
    }

    Routine KeepClearOnceSettled() {
        co_await RealSeconds(kSettlingSeconds);
        if (_group->Alpha() > 0) KeepClear();
    }

    // The places to try, in order: from the usual one down to `lowest`, then from there up to the top.
    static std::vector<float> Places(float lowest) {
        std::vector<float> places;
        for (float top = kUsualTop; top <= lowest; top += kPlaceStep) places.push_back(top);
        for (float top = kUsualTop - kPlaceStep; top >= kTopRoom; top -= kPlaceStep) places.push_back(top);
        if (places.empty() || places.back() > kTopRoom) places.push_back(kTopRoom);
        return places;
    }

    // The canvases drawn over the bubble, as they stand: a popup that opens over a message, or closes, changes them.
    static std::vector<const Canvas*> CanvasesOver() {
        std::vector<const Canvas*> over;
        for (const Canvas* canvas : ShownCanvases()) {
            if (canvas->SortingOrder() > kSortingOrder) over.push_back(canvas);
        }
        return over;
    }

    // Canvas by canvas, by their sorting order, as they draw.
    Marked MarksOnScreen() const {
        Layout::Update();
        std::vector<const Node*> canvases;
        for (const Node* root : Scenes::Roots()) GatherCanvases(*root, canvases);
        StableSort(canvases, [](const Node* a, const Node* b) { return OrderOf(*a) < OrderOf(*b); });
        Marks marks(GetNode());
        for (const Node* canvas : canvases) marks.CollectCanvas(*canvas, OrderOf(*canvas) > kSortingOrder);
        return marks.All();
    }

    // A popup that opens over a message already in its place hides part of it: the bubble looks for its place again
    // once the popup has grown into its own.
    void NoteRendered() {
        if (!_bubble->IsActiveInHierarchy() || _group->Alpha() <= 0.001f) return;
        _renderedId = _activeId;
        if (CanvasesOver() != _over) {
            _over = CanvasesOver();
            RestartRoutine(_settling, KeepClearOnceSettled());
        }
    }

    Routine FadeInAndOut(float seconds) {
        co_await Animate(0.25f, [this](float p) { _group->SetAlpha(p); }, TimeBase::Unscaled);
        // A screen that opens with the message may still be growing into place.
        co_await RealSeconds(std::min(seconds, kSettlingSeconds));
        KeepClear();
        // A popup may open beneath the bubble meanwhile, in the screen's own canvas: it moves off what that shows.
        for (float left = seconds - kSettlingSeconds; left > 0; left -= kLookAgainSeconds) {
            co_await RealSeconds(std::min(left, kLookAgainSeconds));
            if (left > kLookAgainSeconds) KeepClear();
        }
        co_await Animate(0.4f, [this](float p) { _group->SetAlpha(1 - p); }, TimeBase::Unscaled);
    }

    Widget _bubble;
    Ref<Text> _text;
    Ref<CanvasGroup> _group;
    RoutineHandle _routine;
    RoutineHandle _settling;
    std::vector<const Canvas*> _over;
    int _activeId = 0;
    int _renderedId = 0;
    float _top = kUsualTop;
};

}  // namespace

void Toast::Show(const std::string& message, float seconds) { ShowTracked(message, seconds); }

int Toast::ShowTracked(const std::string& message, float seconds) {
    return ToastBubble::EnsureInstance("Toast").Show(message, seconds);
}

void Toast::Withdraw(int presentationId) {
    if (ToastBubble* bubble = ToastBubble::Instance()) bubble->Withdraw(presentationId);
}

bool Toast::HasRenderedPresentation(int presentationId) {
    const ToastBubble* bubble = ToastBubble::Instance();
    return bubble && bubble->HasRendered(presentationId);
}

bool Toast::IsShowing() {
    const ToastBubble* bubble = ToastBubble::Instance();
    return bubble && bubble->IsShowing();
}

}  // namespace qv
