#include "ui/common/toast.h"

#include "engine/scene/application.h"
#include "engine/scene/singleton.h"
#include "engine/ui/ui.h"
#include "ui/common/reward_icons.h"
#include "ui/common/sweep_dialog_assets.h"

namespace qv {
namespace {

constexpr int kSortingOrder = 9000;
constexpr float kMinWidth = 320;
constexpr float kMaxWidth = 940;
constexpr float kTextRoom = 72;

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
        RestartRoutine(_routine, FadeInAndOut(seconds));
        return _activeId;
    }

    void Withdraw(int id) {
        if (id != _activeId) return;
        StopAllRoutines();
        _group->SetAlpha(0);
    }

    bool HasRendered(int id) const { return id > 0 && id == _activeId && id == _renderedId; }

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
    }

    void NoteRendered() {
        if (_bubble->IsActiveInHierarchy() && _group->Alpha() > 0.001f) _renderedId = _activeId;
    }

    Routine FadeInAndOut(float seconds) {
        co_await Animate(0.25f, [this](float p) { _group->SetAlpha(p); }, TimeBase::Unscaled);
        co_await RealSeconds(seconds);
        co_await Animate(0.4f, [this](float p) { _group->SetAlpha(1 - p); }, TimeBase::Unscaled);
    }

    Widget _bubble;
    Ref<Text> _text;
    Ref<CanvasGroup> _group;
    RoutineHandle _routine;
    int _activeId = 0;
    int _renderedId = 0;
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

}  // namespace qv
