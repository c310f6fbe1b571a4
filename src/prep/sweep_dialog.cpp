/*
 * Runs the sweep dialog from one window, which holds the setup and result pages and shows one of
 * them over a blurred picture of the screen. Confirming passes the target and count to
 * SweepSettlement, and the outcome leads to the result page, a retry or a toast; running again
 * goes back through Open. Open suspends PlayerLevelPopupController, and Hide, destruction or an
 * account change resumes it. The window can be hidden while an answer is awaited, so results and
 * faults can also be reported by toast.
 */
#include "prep/sweep_dialog.h"

#include "analytics/analytics_tracker.h"
#include "base/log.h"
#include "economy/player_level_popup_controller.h"
#include "engine/scene/application.h"
#include "engine/scene/singleton.h"
#include "engine/ui/ui.h"
#include "prep/sweep/sweep_result_view.h"
#include "prep/sweep/sweep_settlement.h"
#include "prep/sweep/sweep_setup_view.h"
#include "ui/common/back_key.h"
#include "ui/common/overlay_registry.h"
#include "ui/common/sweep_dialog_assets.h"
#include "ui/common/toast.h"

namespace qv {
namespace {

constexpr int kSortingOrder = 6000;
constexpr int kBackdropWidth = 384;
constexpr Color kBackdropTint{0.48f, 0.42f, 0.58f};

using Confirm = SweepSetupView::Confirm;

// Why the target cannot be swept once more, or nothing when it can.
std::string Shortfall(const SweepTarget& target) {
    if (target.MaxAffordableCount() >= 1) return {};
    return target.IsFaction() ? "No War Orders available" : "Not enough energy";
}

Texture CaptureAndBlurBackground() {
    const Vec2 screen = Screen::Size();
    // A 1920 by 1080 screen gives 384 by 216. The same 216 stands in when the height comes out
    // under 16.
    int height = RoundToInt(kBackdropWidth * screen.y / screen.x);
    if (height < 16) height = 216;
    return Texture::Blurred(Canvas::Capture(kBackdropWidth, height, kSortingOrder), kBackdropWidth, height);
}

class SweepWindow : public Singleton<SweepWindow> {
public:
    void Open(const SweepTarget& target);
    void Hide();
    bool IsShowing() const { return _canvas && _canvas->IsActiveInHierarchy(); }

private:
    void OnCreate() override;
    void OnDestroy() override;

    void ShowPage(const Widget& page, float fromScale, float seconds);
    Task<> OnConfirm();
    void ShowResult(const SweepManager::SweepResult& result);
    void ReportFault(const std::string& message);

    SweepTarget _target;
    Widget _canvas;
    Widget _dim;
    Widget _panel;
    Ref<SweepSetupView> _setup;
    Ref<SweepResultView> _result;
    Ref<SweepTooltip> _tooltip;
};

void SweepWindow::OnCreate() {
    // A second instance stops here, before it joins the registry or builds anything.
    if (!ClaimInstance()) return;
    OverlayRegistry::Join(this, OverlayKind::SweepDialog, [this] { return IsShowing(); });
    _canvas = Widget(this).Add("Canvas").Hidden().Canvas(kSortingOrder, Canvas::kExpand);
    _dim = _canvas.Add("Dim").Stretch().RawImage({}).CatchTaps();
    _panel = _canvas.Add("Panel").Centered({1280, 980}, {0, -16}).Sliced(SweepDialogAssets::Load().popupBg);
    // Made before the pages, which attach their elements to it.
    _tooltip = SweepTooltip::BuildTooltip(_canvas);
    BackKey::Join(_canvas, [this] { Hide(); });

    _setup = _panel.Add("SetupGroup").Stretch().With<SweepSetupView>();
    _setup->BuildSetupGroup(*_tooltip);
    _setup->onConfirm = [this] { OnConfirm(); };
    _setup->onCancel = [this] { Hide(); };

    _result = _panel.Add("ResultGroup").Stretch().With<SweepResultView>();
    _result->BuildResultGroup(*_tooltip);
    _result->onDone = [this] { Hide(); };
    _result->onRunAgain = [this] { Open(_target); };
    _result->runAgainRefusal = [this] { return Shortfall(_target); };
}

// Resumes the popups when no window is left; a surplus instance that goes away must not resume
// them under an open one.
void SweepWindow::OnDestroy() {
    if (!Application::IsShuttingDown() && !Instance()) PlayerLevelPopupController::Resume();
}

void SweepWindow::Open(const SweepTarget& target) {
    const int maxCount = target.MaxAffordableCount();
    // Refused before the popups are suspended, as no Hide would follow to resume them.
    if (maxCount < 1) return Toast::Show(Shortfall(target), 2.5f);
    PlayerLevelPopupController::SetSuspended(true);
    _target = target;

    // Running again arrives with the dialog open and keeps the old picture. A new one is taken
    // before the canvas is activated, so that the dialog is not in it.
    if (!IsShowing()) {
        _dim.RawImage(CaptureAndBlurBackground(), kBackdropTint.WithAlpha(0));
        _canvas.Active(true);
        Tween::Fade(_dim, 1, 0.2f).Unscaled().OwnedBy(this);
    }
    ShowPage(_setup, 0.88f, 0.18f);
    _setup->Open(_target, maxCount);
}

void SweepWindow::ShowPage(const Widget& page, float fromScale, float seconds) {
    for (const Widget other : _panel->Children()) other.Active(other == page);
    // The tooltip hangs on the canvas and not in the panel, so the loop above does not reach it.
    Widget(_tooltip).Hidden();
    Tween::KillOn(_panel);
    Tween::Scale(_panel.Scale(fromScale), 1, seconds).Eased(Ease::OutCubic).Unscaled().OwnedBy(this);
}

// Does not stop a settlement under way; OnConfirm goes on and finds the window hidden.
void SweepWindow::Hide() {
    Tween::KillOwnedBy(this);
    _canvas.Hidden();
    _dim.RawImage({});
    PlayerLevelPopupController::Resume();
}

Task<> SweepWindow::OnConfirm() {
    using enum SweepOutcome::Kind;
    const Task<SweepOutcome> settlement = SweepSettlement::SettleAsync(_target, _setup->Count(), this);
    // A sweep settled on the device is complete by now, so PROCESSING is not shown for it.
    if (settlement.IsRunning()) _setup->SetConfirm(Confirm::InFlight);
    const SweepOutcome outcome = co_await settlement;

    // First of the checks, because the window may be gone and no member may be touched.
    if (outcome.kind == Abandoned) co_return;
    if (outcome.kind == Settled) co_return ShowResult(outcome.result);
    // NotSent leaves the button as it was, since there is no request to repeat.
    if (outcome.kind != NotSent) _setup->SetConfirm(Confirm::Retry);
    if (outcome.kind == Interrupted) co_return ReportFault(outcome.message);
    Toast::Show(outcome.message, outcome.messageSeconds);
}

void SweepWindow::ShowResult(const SweepManager::SweepResult& result) {
    if (!IsShowing()) return Toast::Show("Simulation complete - rewards added.", 3);
    ShowPage(_result, 0.93f, 0.16f);
    _result->ShowResult(result);
}

void SweepWindow::ReportFault(const std::string& message) {
    const bool closed = !IsShowing();
    Log::Warning("[SweepDialog] Verified sweep failed{}: {}", closed ? " after the dialog closed" : "", message);
    AnalyticsTracker::Track("sweep_dialog_exception", {{"dialog_closed", closed}, {"message", message}});
    if (closed) return Toast::Show("Simulation finished in the background.", 3);
    Toast::Show("Connection interrupted. Tap Retry to resume.", 3.5f);
}

SweepWindow& EnsureWindow() { return SweepWindow::EnsureInstance("SweepDialog"); }

}  // namespace

void SweepDialog::Show(const StageData* stage, int chapterNum, int stageNum) {
    EnsureWindow().Open({.stage = PreviewedStage(stage, chapterNum, stageNum)});
}

// The target keeps the pointer, also for running again, so the definition has to outlive the
// window's use of it.
void SweepDialog::ShowForBoss(const BossDefinition* boss, int bossStage) {
    if (!boss) return Log::Error("[SweepDialog] ShowForBoss: null boss");
    EnsureWindow().Open({.boss = boss, .bossStage = bossStage});
}

// Asks for the instance without making one, so the question alone creates no window.
bool SweepDialog::IsShowing() { return SweepWindow::Instance() && SweepWindow::Instance()->IsShowing(); }

void SweepDialog::Close() {
    if (IsShowing()) SweepWindow::Instance()->Hide();
}

void SweepDialog::ResetForAccountChange() {
    // At once, so that an answer later in this frame finds its owner gone.
    if (SweepWindow* window = SweepWindow::Instance()) window->GetNode().DestroyNow();
    // Otherwise the old account's remembered request could be taken up again for the new one.
    SweepSettlement::ForgetPendingSweep();
    PlayerLevelPopupController::Resume();
}

}  // namespace qv
