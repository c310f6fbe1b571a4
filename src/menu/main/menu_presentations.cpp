/*
 * Opens popups over the main menu without a tap: new heroes, the welcome offer and the ascension
 * offer. HeroUnlock has a short loop of its own, while both offers share PresentOffer, whose
 * template argument supplies the offer's rules and popup. The routines meet only through shared
 * state: IsScreenTaken sees the popups of the others, and the offers also hold back while a hero
 * announcement is pending. A routine that has ended does not look again until its caller starts a
 * new one.
 */
#include "menu/main/menu_presentations.h"

#include "analytics/analytics_consent_prompt.h"
#include "app/game_services.h"
#include "offers/ruvavir_ascension_offer_manager.h"
#include "offers/ruvavir_ascension_offer_popup.h"
#include "offers/welcome_offer_manager.h"
#include "offers/welcome_offer_popup.h"
#include "ui/common/hero_unlock_announcement.h"
#include "ui/common/overlay_registry.h"
#include "ui/common/toast.h"

namespace qv::MenuPresentations {
namespace {

constexpr float kOfferPollSeconds = 0.6f;
constexpr float kOfferRetrySeconds = 5;
// Five clear polls at 0.6 seconds each mean about three seconds of quiet before an offer opens.
constexpr int kClearPollsNeeded = 5;
constexpr int kMaxFailedStarts = 2;

// One popup at a time: what opens by itself waits for the player's own panels (the settings and the popups they open
// count as open while the settings stand aside), for a question and for a level's popup.
bool IsScreenTaken() {
    return AnalyticsConsentPrompt::BlocksAutomaticMainMenuSurfaces() || OverlayRegistry::AQuestionIsOpen() ||
           OverlayRegistry::AnyOpen(
               {OverlayKind::WelcomeOfferPopup, OverlayKind::AscensionOfferPopup, OverlayKind::HeroUnlockPopup,
                OverlayKind::TutorialPopup, OverlayKind::DailyRewardPopup, OverlayKind::DailyRewardSequence,
                OverlayKind::Roulette, OverlayKind::ReferralPopup, OverlayKind::Chat, OverlayKind::RankingPanel,
                OverlayKind::EventHubPopup, OverlayKind::InventoryScreen, OverlayKind::SettingsPanel,
                OverlayKind::AccountRecoveryPopup, OverlayKind::PlayerLevelPopup, OverlayKind::PlayerLevelPending});
}

// Adapts the manager to what PresentOffer expects of an Offer. The welcome offer yields to no
// other and keeps no record of having opened by itself.
struct Welcome : WelcomeOfferManager {
    using Popup = WelcomeOfferPopup;
    static bool MustWait(const PlayerProfile&) { return false; }
    static bool IsDue(const PlayerProfile& profile) { return ShouldTrigger(profile); }
    static void MarkAutoPresented(const PlayerProfile&) {}
};

struct Ascension : RuvavirAscensionOfferManager {
    using Popup = RuvavirAscensionOfferPopup;
    // The ascension offer stands back for as long as the welcome offer should show in the menu.
    static bool MustWait(const PlayerProfile& profile) { return WelcomeOfferManager::ShouldShowInMainMenu(profile); }
    static bool IsDue(const PlayerProfile& profile) { return ShouldTrigger(profile) && CanAutoPresent(profile); }
};

template <class Offer>
Routine PresentOffer(Widget screen) {
    int clearPolls = 0;
    int failedStarts = 0;
    while (true) {
        co_await RealSeconds(kOfferPollSeconds);
        if (IsScreenTaken() || HeroUnlockAnnouncement::HasPending()) {
            // The quiet must be unbroken: one taken poll starts the count again.
            clearPolls = 0;
            continue;
        }
        const auto profile = GameServices::Player();
        if (!profile) continue;
        // A hero still to be chosen goes ahead of the usual rules: it neither waits for the other
        // offer nor needs the offer to be due.
        const bool choicePending = Offer::HasPendingHeroChoice(*profile);
        if (!choicePending && Offer::MustWait(*profile)) {
            clearPolls = 0;
            co_await RealSeconds(kOfferRetrySeconds);
            continue;
        }
        // Not due ends the routine instead of polling on; a level-up or a purchase of the offer
        // has the controller start it again.
        if (!choicePending && !Offer::IsDue(*profile)) co_return;
        if (++clearPolls < kClearPollsNeeded) continue;
        // A message of the player's last tap would stand over the popup's words: the offer waits for it to go.
        if (Toast::IsShowing()) continue;
        if (choicePending) {
            Offer::Popup::Show(screen.RootCanvas(), Offer::LoadOfferForProfile(*profile), {}, "pending_choice");
            co_return;
        }

        // The offer must have started before its popup shows it. The task is polled once a frame,
        // and the local profile keeps the player's data alive meanwhile.
        const Task<bool> start = Offer::EnsureStartedAsync(profile);
        while (start.IsRunning()) co_await NextFrame();
        if (start.Succeeded() && start.Result()) {
            Offer::MarkAutoPresented(*profile);
            Offer::Popup::Show(screen.RootCanvas(), Offer::LoadOffer(), {}, "auto");
            co_return;
        }
        // A start that throws and one that returns false both count. After the first, the wait of
        // 5 seconds and five new clear polls put the second try at least 8 seconds later; after
        // the second the routine gives up.
        if (++failedStarts == kMaxFailedStarts) co_return;
        clearPolls = 0;
        co_await RealSeconds(kOfferRetrySeconds);
    }
}

}  // namespace

Routine HeroUnlock(Widget screen) {
    co_await RealSeconds(0.35f);
    while (HeroUnlockAnnouncement::HasPending()) {
        // Ends after one hero. When TryShowNext shows nothing, the loop tries again half a second
        // later, as long as one is pending.
        if (!IsScreenTaken() && HeroUnlockAnnouncement::TryShowNext(screen.RootCanvas())) co_return;
        co_await RealSeconds(0.5f);
    }
}

Routine WelcomeOffer(Widget screen) { return PresentOffer<Welcome>(screen); }
Routine AscensionOffer(Widget screen) { return PresentOffer<Ascension>(screen); }

}  // namespace qv::MenuPresentations
