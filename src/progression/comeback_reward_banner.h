// The main menu's chip of the comeback supply drop: shown when the drop is ready, it claims it on a tap. It opens a
// claim popup the first time it shows in a run, and says once in a run that a drop is on its way.
#pragma once

#include "engine/scene/component.h"
#include "engine/ui/widget.h"

namespace qv {

class Button;
class Text;

namespace ComebackRewardBanner {

void Ensure(const Widget& canvas);
void ResetForAccountChange();
bool IsBannerVisible();
bool AutomaticSurfaceIsBusy();
// Armed, not ready and not claimed.
bool PromiseIsPending();

class Chip : public Component {
public:
    static constexpr Color Gold{1, 0.78f, 0.22f, 1};
    static constexpr Color Cream{0.984f, 0.957f, 0.741f, 1};
    static constexpr Vec2 CardSize{250, 96};
    // Beside the menu's feature cards, which stand where the chip's first slot would otherwise be. A slot lower for
    // each banner that stands above the chip.
    static constexpr float SlotX = -540;
    static constexpr float SlotY[] = {-206, -330, -454};

    // The chip's slot for so many banners above it, the last slot for more.
    static Vec2 SlotFor(int bannersAbove);
    // How many of the offer banners (one between them) and the weekly event banner are visible.
    static int BannersAbove();

    void Build();
    void RefreshVisibility();
    void ShowClaimPopup();
    void CloseClaimPopup();
    bool IsVisible() const;

private:
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;
    void Update() override;

    void OnTap();
    void ApplyPlacement();
    void SetClaimFeedback(bool claiming);
    Task<> ClaimAndRefresh(bool fromPopup);
    void OnPopupCollect();
    Routine PresentPromiseAfterRenderedFrame();

    Widget _card;
    Ref<Button> _cardButton;
    Widget _alert;
    Ref<Text> _labelText;
    Ref<Text> _timerText;
    float _nextTick = 0;
    bool _wasVisible = false;
    bool _wasReady = false;
    bool _claiming = false;
    RoutineHandle _promiseExposureRoutine;
    Widget _claimPopup;
};

}  // namespace ComebackRewardBanner
}  // namespace qv
