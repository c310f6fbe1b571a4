/*
 * Opens the waiting hero popups one at a time over its widget, whenever the screen is free.
 * Ensure, enabling and every change of the queue restart the same routine, so no two of them
 * compete. The routine ends once it has opened a popup; finishing that popup changes the queue,
 * and this starts the routine for the next hero.
 */
#include "ui/common/hero_unlock_announcement_presenter.h"

#include "analytics/analytics_consent_prompt.h"
#include "engine/scene_file/component_type.h"
#include "ui/common/hero_unlock_announcement.h"
#include "ui/common/overlay_registry.h"

namespace qv {
namespace {

bool IsScreenTaken() {
    using enum OverlayKind;
    return AnalyticsConsentPrompt::BlocksAutomaticMainMenuSurfaces() ||
           OverlayRegistry::AnyOpen(
               {WelcomeOfferPopup, HeroUnlockPopup, TutorialPopup, DailyRewardPopup, DailyRewardSequence});
}

}  // namespace

QV_COMPONENT(HeroUnlockAnnouncementPresenter);

Ref<HeroUnlockAnnouncementPresenter> HeroUnlockAnnouncementPresenter::Ensure(const Widget& parent) {
    if (!parent) return nullptr;
    auto& presenter = parent.With<HeroUnlockAnnouncementPresenter>();
    presenter.RequestPresentation();
    return presenter;
}

void HeroUnlockAnnouncementPresenter::RequestPresentation() {
    // A request to a disabled presenter is dropped, as OnEnable makes one of its own.
    if (IsActiveAndEnabled()) RestartRoutine(_routine, Present());
}

void HeroUnlockAnnouncementPresenter::OnEnable() {
    HeroUnlockAnnouncement::PendingChanged().Subscribe(this, &HeroUnlockAnnouncementPresenter::RequestPresentation);
    RequestPresentation();
}

void HeroUnlockAnnouncementPresenter::OnDisable() {
    HeroUnlockAnnouncement::PendingChanged().Unsubscribe(this);
    _routine.Stop();
}

Routine HeroUnlockAnnouncementPresenter::Present() {
    // Every change restarts this wait, so a burst of heroes is presented once it is over.
    co_await RealSeconds(0.2f);
    while (HeroUnlockAnnouncement::HasPending()) {
        // The screen is tested first, so TryShowNext is not called under another popup. If either
        // refuses, the loop tries again after the pause below.
        if (!IsScreenTaken() && HeroUnlockAnnouncement::TryShowNext(this)) co_return;
        co_await RealSeconds(0.35f);
    }
}

}  // namespace qv
