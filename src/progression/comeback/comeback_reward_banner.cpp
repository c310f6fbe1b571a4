/*
 * Offers the comeback reward on a canvas through a chip and a confirm popup, which both lead to
 * the same claim in ComebackRewardManager. Ensure keeps one live chip, and while enabled it
 * refreshes on the manager's state changes and about once a second. RefreshVisibility decides
 * everything from there: it runs the promise toast during the countdown, shows the chip when the
 * reward is ready and no listed overlay is open, and opens the popup once per session. The session
 * flags live outside the chip, so a rebuilt chip does not present twice.
 */
#include "progression/comeback_reward_banner.h"

#include <algorithm>
#include <cmath>
#include <iterator>

#include "analytics/analytics_consent_prompt.h"
#include "analytics/analytics_tracker.h"
#include "engine/scene/scenes.h"
#include "engine/scene_file/component_type.h"
#include "engine/ui/ui.h"
#include "events/legacy/weekly_boss_event_banner.h"
#include "offers/legacy/offer_banners.h"
#include "progression/comeback_reward_manager.h"
#include "ui/common/confirm_popup.h"
#include "ui/common/localization_manager.h"
#include "ui/common/overlay_registry.h"
#include "ui/common/toast.h"

namespace qv {

QV_COMPONENT_AS(ComebackRewardBanner::Chip, "ComebackRewardBanner");

namespace ComebackRewardBanner {
namespace {

constexpr const char* PathCardBg = "ui/banner_dark";
constexpr const char* PathChestIcon = "icon/chest_epic";
constexpr const char* PathAlertBorder = "ui/diamond";
constexpr const char* PathAlertBg = "ui/diamond";

struct RunState {
    Ref<Chip> active;
    bool autoPresentedThisSession = false;
    bool promiseShownThisSession = false;
};

RunState& Run() {
    static RunState state;
    return state;
}

std::string Text(std::string_view key) { return LocalizationManager::Get(key); }

}  // namespace

// True only during the countdown, when the chip is hidden and the toast may announce the reward.
// IsReady can report readiness, so this call is not a pure read.
bool PromiseIsPending() {
    return ComebackRewardManager::IsArmed() && !ComebackRewardManager::IsReady() && !ComebackRewardManager::IsClaimed();
}

bool AutomaticSurfaceIsBusy() {
    if (AnalyticsConsentPrompt::BlocksAutomaticMainMenuSurfaces()) return true;
    // The comeback popup is on this list itself, so the chip hides while its own popup is open and
    // returns at a refresh after it closes.
    return OverlayRegistry::AnyOpen(
        {OverlayKind::NetworkPopup, OverlayKind::VersionUpdatePopup, OverlayKind::TutorialPopup,
         OverlayKind::WelcomeOfferPopup, OverlayKind::HeroUnlockPopup, OverlayKind::HeroUnlockPending,
         OverlayKind::AscensionOfferPopup, OverlayKind::SettingsPanel, OverlayKind::Chat, OverlayKind::RankingPanel,
         OverlayKind::ReferralPopup, OverlayKind::Roulette, OverlayKind::AccountRecoveryPopup,
         OverlayKind::ConfirmPopup, OverlayKind::DailyRewardPopup, OverlayKind::ComebackClaimPopup});
}

void Ensure(const Widget& canvas) {
    ComebackRewardManager::EnsureArmed();
    // A live chip on another canvas also stops this one; the slot frees itself when that chip is
    // destroyed.
    if (!canvas || Run().active) return;
    const Widget banner = canvas.Add("ComebackRewardBanner").Stretch(0);
    Chip& chip = banner.With<Chip>();
    Run().active = &chip;
    chip.Build();
    chip.RefreshVisibility();
}

void ResetForAccountChange() {
    Run().autoPresentedThisSession = false;
    Run().promiseShownThisSession = false;
    if (Chip* chip = Run().active.Get()) chip->CloseClaimPopup();
}

bool IsBannerVisible() { return Run().active && Run().active->IsVisible(); }

void Chip::Build() {
    _card = Widget(this).Add("ComebackChip").Place({1, 1}, CardSize, {SlotX, SlotY[0]}).Image({1, 1, 1, 0.001f});
    _card.Button(this, &Chip::OnTap).NoFeedback();
    _cardButton = _card;
    _card.Add("ChipBg").Stretch(0).Sliced(PathCardBg, {0, 0, 0, 0.86f});
    _card.Add("ChestIcon")
        .Place({0, 0.5f}, {72, 72}, {52, 0})
        .Image(PathChestIcon)
        ->GetComponent<Image>()
        ->SetPreserveAspect(true);
    _labelText = _card.Add("Label")
                     .Anchors({0, 0.5f}, {1, 0.5f})
                     .Size({-104, 24})
                     .Position({52, 18})
                     .Text(Text("banner.comeback_label"),
                           {.size = 18, .bold = true, .color = Gold, .align = Align::Left, .wrap = false});
    _timerText = _card.Add("Timer")
                     .Anchors({0, 0.5f}, {1, 0.5f})
                     .Size({-104, 32})
                     .Position({52, -14})
                     .Text("", {.size = 26, .bold = true, .color = Cream, .align = Align::Left, .wrap = false});
    _alert = _card.Add("Alert_Red").Place({1, 1}, {46, 46}, {-16, -10}).Image(PathAlertBorder, {0, 0, 0, 1});
    _alert.Add("Bg").Stretch(2).Image(PathAlertBg, {0.8f, 0.153f, 0.204f, 1});
    _alert.Add("Text_Count").Stretch({0, 2, 0, -2}).Text("!", {.size = 26, .bold = true});
    _alert->SetActive(false);
    _card->SetActive(false);
}

bool Chip::IsVisible() const { return _card && _card->IsActiveInHierarchy(); }

void Chip::OnEnable() { ComebackRewardManager::StateChanged().Subscribe(this, &Chip::RefreshVisibility); }

void Chip::OnDisable() {
    ComebackRewardManager::StateChanged().Unsubscribe(this);
    _promiseExposureRoutine.Stop();
}

void Chip::OnDestroy() {
    // The comparison keeps a chip that is destroyed late from unregistering a newer one.
    if (Run().active.Get() == this) Run().active = {};
}

// The tick catches changes that raise no event, such as the countdown reaching zero or an overlay
// closing. The pulse is sampled here too and stays between 0.96 and 1.04.
void Chip::Update() {
    const float now = Time::UnscaledNow();
    if (now < _nextTick) return;
    _nextTick = now + 1;
    RefreshVisibility();
    if (!_card) return;
    const float scale = IsVisible() && ComebackRewardManager::IsReady() ? 1 + 0.04f * std::sin(3 * now) : 1;
    _card.Scale(scale);
}

void Chip::RefreshVisibility() {
    if (!_card) return;
    const bool busy = AutomaticSurfaceIsBusy();
    // The toast routine must end once the reward is ready, claimed or disarmed. The IsRunning test
    // below keeps repeated refreshes from starting a second one.
    if (!PromiseIsPending())
        _promiseExposureRoutine.Stop();
    else if (!Run().promiseShownThisSession && !_promiseExposureRoutine.IsRunning())
        _promiseExposureRoutine = StartRoutine(PresentPromiseAfterRenderedFrame());
    const bool ready = ComebackRewardManager::IsReady();
    const bool visible = ComebackRewardManager::IsArmed() && ready && !ComebackRewardManager::IsClaimed() && !busy;
    if (_card->IsActive() != visible) _card->SetActive(visible);
    if (!visible) {
        // Forgetting both flags makes the next appearance count as new, so "banner_ready" is
        // tracked again after an overlay has hidden the chip.
        _wasVisible = false;
        _wasReady = false;
        // Being busy alone must not close the popup, since the popup itself makes the surface
        // busy. It goes only when there is nothing left to claim.
        if (_claimPopup && (ComebackRewardManager::IsClaimed() || !ComebackRewardManager::IsArmed())) {
            _claimPopup.Destroy();
            _claimPopup = {};
        }
        return;
    }
    // Read before the flags are set below: it tells whether the preceding refresh had already
    // shown the chip.
    const bool wasShown = _wasVisible && _wasReady;
    _wasVisible = true;
    ApplyPlacement();
    // A refresh can land in the middle of a claim, so the claiming text is chosen again here.
    _timerText->SetText(_claiming ? "CLAIMING..." : Text("banner.comeback_ready"));
    _labelText->SetColor(Gold);
    _alert->SetActive(true);
    if (!wasShown) {
        AnalyticsTracker::Track("comeback_reward", {{"action", "banner_ready"},
                                                    {"remaining_seconds", ComebackRewardManager::RemainingSeconds()}});
    }
    if (!Run().autoPresentedThisSession) {
        // Spent even when no popup could be shown; the chip then remains the way to claim.
        Run().autoPresentedThisSession = true;
        ShowClaimPopup();
    }
    _wasReady = true;
}

// A count past the last slot shares that slot, so the index stays inside SlotY.
Vec2 Chip::SlotFor(int bannersAbove) {
    constexpr int last = static_cast<int>(std::size(SlotY)) - 1;
    return {SlotX, SlotY[std::clamp(bannersAbove, 0, last)]};
}

int Chip::BannersAbove() {
    using namespace legacy;
    const bool offer = WelcomeOfferBanner::IsBannerVisible() || RuvavirAscensionOfferBanner::IsBannerVisible();
    // The two offers together take one place and the weekly boss another: both offers and the boss
    // give 2, not 3.
    return (offer ? 1 : 0) + (WeeklyBossEventBanner::IsBannerVisible() ? 1 : 0);
}

void Chip::ApplyPlacement() {
    const Vec2 target = SlotFor(BannersAbove());
    const Vec2 shown = _card->Position();
    const float dx = shown.x - target.x;
    const float dy = shown.y - target.y;
    // Compares squared distance, so the limit is 0.00001 units; a card already in place is not
    // moved again at each refresh.
    if (dx * dx + dy * dy > 1e-10f) _card.Position(target);
}

void Chip::OnTap() {
    if (_claiming) return;
    // The chip was ready at its last refresh, but the state may have changed since.
    if (!ComebackRewardManager::IsReady()) {
        Toast::Show(Text("banner.comeback_wait") + " - " + ComebackRewardManager::RemainingText(), 2);
        return;
    }
    // Set before the coroutine starts, because the claim can suspend. A second tap or a popup
    // confirmation then returns early until ClaimAndRefresh clears it.
    _claiming = true;
    SetClaimFeedback(true);
    (void)ClaimAndRefresh(false);
}

void Chip::SetClaimFeedback(bool claiming) {
    if (_cardButton) _cardButton->SetInteractable(!claiming);
    if (claiming && _timerText) _timerText->SetText("CLAIMING...");
}

Task<> Chip::ClaimAndRefresh(bool fromPopup) {
    // The chip may be destroyed while the claim is waiting. After the await this reference is
    // checked before a member is touched.
    const Ref<Chip> self(this);
    try {
        (void)co_await ComebackRewardManager::ClaimAsync();
    } catch (const std::exception&) {
    }
    if (!self) co_return;
    // Reached after success, refusal and a caught exception alike, so the button does not stay
    // locked. The claim's result is ignored, because RefreshVisibility reads the outcome from the
    // manager.
    _claiming = false;
    SetClaimFeedback(false);
    if (fromPopup && _claimPopup) {
        _claimPopup.Destroy();
        _claimPopup = {};
    }
    RefreshVisibility();
}

void Chip::ShowClaimPopup() {
    if (_claimPopup) return;
    AnalyticsTracker::Track("comeback_reward", {{"action", "popup_shown"}, {"remaining_seconds", 0}});
    const Ref<ConfirmPopup> popup = ConfirmPopup::Show({
        .title = Text("banner.comeback_popup_title"),
        .message = Text("banner.comeback_popup_body"),
        .confirmLabel = Text("banner.comeback_ready"),
        .cancelLabel = Text("banner.comeback_popup_later"),
        .onConfirm =
            [self = Ref<Chip>(this)] {
                // The handlers hold a reference to the chip rather than a bare pointer, since the
                // popup can outlive it.
                if (!self) return;
                // Dropped before collecting, so the chip no longer treats the answered popup as
                // its open one.
                self->_claimPopup = {};
                self->OnPopupCollect();
            },
        .onCancel =
            [self = Ref<Chip>(this)] {
                if (self) self->_claimPopup = {};
                // Outside the test above, so a dismissal is tracked even when the chip is gone.
                AnalyticsTracker::Track("comeback_reward",
                                        {{"action", "popup_dismissed"}, {"reason_code", "later_or_backdrop"}});
            },
        .autoSizeMessage = true,
        .dimmerAlpha = 0.76f,
        .onDismissedWithoutChoice =
            [self = Ref<Chip>(this)] {
                if (self) self->_claimPopup = {};
            },
    });
    if (!popup) return;
    _claimPopup = Widget(&popup->GetNode()).Named("ComebackClaimPopup");
    OverlayRegistry::Join(*popup, OverlayKind::ComebackClaimPopup);
}

void Chip::OnPopupCollect() {
    if (_claiming) return;
    // The popup may have been open for a while, so readiness is tested again before the claim.
    if (!ComebackRewardManager::IsReady()) {
        AnalyticsTracker::Track("comeback_reward", {{"action", "popup_dismissed"}, {"reason_code", "not_ready"}});
        return;
    }
    AnalyticsTracker::Track("comeback_reward", {{"action", "popup_collect"}, {"remaining_seconds", 0}});
    _claiming = true;
    SetClaimFeedback(true);
    (void)ClaimAndRefresh(true);
}

void Chip::CloseClaimPopup() {
    // The promise belongs to the state being left; a later refresh starts a new routine if one is
    // still pending.
    _promiseExposureRoutine.Stop();
    if (_claimPopup) {
        if (_claiming) {
            Toast::Show("Claiming comeback reward...", 1.8f);
            return;
        }
        _claimPopup.Destroy();
        _claimPopup = {};
    }
}

// Counts the promise as shown only after a frame has rendered the toast with no overlay in the
// way. Otherwise the session flag stays false and the loop tries again after a quarter of a
// second.
Routine Chip::PresentPromiseAfterRenderedFrame() {
    while (IsActiveAndEnabled() && PromiseIsPending() && !Run().promiseShownThisSession) {
        while (AutomaticSurfaceIsBusy() && PromiseIsPending() && !Run().promiseShownThisSession)
            co_await RealSeconds(0.1f);
        std::string text = Text("banner.comeback_on_the_way");
        if (const std::string left = ComebackRewardManager::RemainingText(); !left.empty()) text += " - " + left;
        const int presentation = Toast::ShowTracked(text, 3.5f);
        co_await NextFrame();
        if (Toast::HasRenderedPresentation(presentation) && !AutomaticSurfaceIsBusy() && PromiseIsPending()) {
            Run().promiseShownThisSession = true;
            ComebackRewardManager::ReportReturnGapPromiseShown(ComebackRewardManager::RemainingSeconds(),
                                                               "main_menu_toast");
            AnalyticsTracker::Track("comeback_reward",
                                    {{"action", "promise_shown"},
                                     {"remaining_seconds", ComebackRewardManager::RemainingSeconds()},
                                     {"surface", "main_menu_toast"},
                                     {"render_confirmed", true}});
            break;
        }
        co_await RealSeconds(0.25f);
    }
    _promiseExposureRoutine = {};
}

}  // namespace ComebackRewardBanner
}  // namespace qv
