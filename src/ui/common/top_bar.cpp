/*
 * Places and wires the bar, and shares its width between the counters and the title. Add hands the
 * new bar to Wire, which also serves a bar that is already placed; the layout component then works
 * by itself in each late update, until TakeOverLayout disables it.
 */
#include "ui/common/top_bar.h"

#include "app/scene_loader.h"
#include "engine/ui/ui.h"

namespace qv {
namespace {

// Shares the bar's width: the counters shrink on a narrow screen, and the title takes what they leave.
class TopBarLayout : public Component {
    static constexpr float kTitleStart = 138;
    static constexpr float kMinTitleWidth = 420;
    static constexpr float kMaxTitleWidth = 720;
    static constexpr float kGap = 32;

    void LateUpdate() override {
        const Widget bar = this;
        const Widget counters = bar.Find("ResourceBar");
        const Widget title = bar.Find("Button_Back/Text_Title");
        if (!counters || !title) return;
        const float room = bar->Size().x + counters->Position().x - kTitleStart - kGap;
        // Hidden counters want nothing, so the title may take the whole room, up to its maximum.
        const float wanted = counters->IsActive() ? Layout::PreferredWidth(*counters) : 0;
        if (room == _room && wanted == _wanted) return;
        _room = room;
        _wanted = wanted;
        // The counters give way first, down to half size, then the title. With 800 wanted, a room
        // of 1000 gives a scale of 0.725 and a title of 420; a room of 700 stops at 0.5 and leaves
        // the title 300, under its minimum.
        const float scale = wanted > 0 ? Clamp((room - kMinTitleWidth) / wanted, 0.5f, 1.0f) : 1;
        counters.Scale(scale);
        title.Size({Clamp(room - wanted * scale, 0.0f, kMaxTitleWidth), title->SizeDelta().y});
    }

    float _room = -1;
    float _wanted = -1;
};

QV_COMPONENT(TopBarLayout);

}  // namespace

Widget TopBar::Add(const Widget& parent, std::string_view title, Owner owner, Action onBack, Action onHome) {
    const Widget bar = parent.AddTemplate("TopBar");
    Wire(bar, title, owner, std::move(onBack), std::move(onHome));
    return bar;
}

void TopBar::Wire(const Widget& bar, std::string_view title, Owner owner, Action onBack, Action onHome) {
    if (!title.empty()) bar["Button_Back/Text_Title"].SetText(title);
    bar["Button_Back"].Button(owner, std::move(onBack));
    bar["Button_Home"].Button(owner, onHome ? std::move(onHome) : SceneLoader::GoToMainMenu);
}

void TopBar::TakeOverLayout(const Widget& bar) {
    if (TopBarLayout* layout = bar->GetComponent<TopBarLayout>()) layout->SetEnabled(false);
}

}  // namespace qv
