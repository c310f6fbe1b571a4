// Opening, buying, claiming and closing the offer popup. Every continuation of a purchase or claim checks the
// account and the operation it was started for, so that a late answer never lands in another account's popup.
#include "offers/welcome_offer_popup.h"

#include <set>

#include "analytics/analytics_tracker.h"
#include "app/game_services.h"
#include "base/log.h"
#include "base/strings.h"
#include "base/time.h"
#include "core/definitions/hero_data.h"
#include "core/profile/player_profile.h"
#include "engine/scene/scenes.h"
#include "offers/ruvavir_ascension_offer_manager.h"
#include "offers/shop_item_data.h"
#include "offers/welcome_offer_manager.h"
#include "platform/store.h"
#include "ui/common/overlay_registry.h"
#include "ui/common/toast.h"

namespace qv {
namespace {

// Accounts whose welcome impression was already sent; the set lives as long as the process, so
// reopening the popup does not count again but another account does.
std::set<std::string>& SessionImpressionScopes() {
    static std::set<std::string> scopes;
    return scopes;
}

bool IsAllowedScene(const std::string& name) { return name == "MainMenu" || name == "Shop"; }

// Update asks this again about the popup's parent, so leaving the two scenes or hiding the parent
// or its canvas also takes down a popup that is already open.
bool IsAllowedOfferSurface(const Widget& parent) {
    if (!parent || !parent->IsActiveInHierarchy()) return false;
    if (!IsAllowedScene(Scenes::ActiveName())) return false;
    const Widget canvas = parent.RootCanvas();
    return canvas && canvas->IsActiveInHierarchy();
}

}  // namespace

void WelcomeOfferPopup::Show(const Widget& parent, const ShopItemData* item, Action onFinished,
                             const std::string& source) {
    Open(OfferPresentation::Welcome, parent, item, std::move(onFinished), source);
}

void WelcomeOfferPopup::ShowAscension(const Widget& parent, const ShopItemData* item, Action onFinished,
                                      const std::string& source) {
    Open(OfferPresentation::RareHeroAscension, parent, item, std::move(onFinished), source);
}

bool WelcomeOfferPopup::IsOpen() { return _active != nullptr; }

bool WelcomeOfferPopup::IsAscensionOpen() { return _active && _active->IsAscension(); }

// Both public Show methods end here. Each early return drops onFinished without calling it, so a
// caller must not wait for it as proof that a popup appeared.
void WelcomeOfferPopup::Open(OfferPresentation presentation, const Widget& parent, const ShopItemData* item,
                             Action onFinished, const std::string& source) {
    if (!IsAllowedOfferSurface(parent)) return;
    const std::shared_ptr<PlayerProfile> player = GameServices::Player();
    const auto capture = SequentialOfferAccountFence::TryCapture(player, false);
    if (!capture || !player->tutorialComplete) return;
    const bool ascension = presentation == OfferPresentation::RareHeroAscension;
    const ShopItemData* loaded = ascension ? RuvavirAscensionOfferManager::LoadOfferForProfile(*player)
                                           : WelcomeOfferManager::LoadOfferForProfile(*player);
    // The offer loaded for this profile wins, because it may be the claim presentation of a
    // pending choice; the caller's item is only a fallback.
    const ShopItemData* offer = loaded ? loaded : item;
    if (!offer) {
        if (ascension) {
            Log::Warning("[RareHeroAscension] offer asset missing");
        } else {
            Log::Warning("[WelcomeOffer] offer asset missing");
        }
        return;
    }
    // One popup at a time. If the open one belongs to the same, still current account it is
    // brought to the front and the new request's presentation, item and callback are ignored;
    // otherwise it is discarded and a new one is built.
    if (_active) {
        if (_active->_ownerContext && SequentialOfferAccountFence::IsCurrent(*_active->_ownerContext, false) &&
            SequentialOfferAccountFence::SameOwner(*_active->_ownerContext, *capture)) {
            Widget(_active).ToFront();
            return;
        }
        DiscardStalePopup(*_active);
    }
    const Widget root = parent.Add(ascension ? "RareHeroAscensionOfferPopup" : "WelcomeOfferPopup").Stretch().ToFront();
    WelcomeOfferPopup& popup = root.With<WelcomeOfferPopup>();
    _active = &popup;
    OverlayRegistry::Join(&popup, OverlayKind::WelcomeOfferPopup);
    if (ascension) OverlayRegistry::Join(&popup, OverlayKind::AscensionOfferPopup);
    // These fields must be filled before Build and TrackOpened run, because the opening events
    // report the item and the source set here.
    popup._presentation = presentation;
    popup._item = offer;
    popup._onFinished = std::move(onFinished);
    popup._ownerContext = capture;
    popup._source = IsBlank(source) ? "unknown" : source;
    popup.Build();
    popup.TrackOpened();
}

void WelcomeOfferPopup::TrackImpression(const ShopItemData* item, const std::string& placement) {
    if (!item) return;
    const std::shared_ptr<PlayerProfile> player = GameServices::Player();
    const std::string scope = player && !IsBlank(player->playerId) ? Trim(player->playerId) : "local_profile";
    // The account is marked only after the item check above, so a call without an item does not
    // use up its one impression. Profiles without an id share the "local_profile" entry.
    if (!SessionImpressionScopes().insert(scope).second) return;
    const bool pending = player && WelcomeOfferManager::HasPendingHeroChoice(*player);
    AnalyticsTracker::Track("welcome_offer_impression",
                            {{"offer_id", item->itemId},
                             {"placement", placement},
                             {"presentation_mode", pending ? "three_hero_selector" : "fixed_epic_tank_2star_v3"},
                             {"default_hero", pending ? "Ruvavir" : "Vaelith"}});
}

std::string WelcomeOfferPopup::PlacementForSource() const {
    if (_source == "banner") return "main_menu_banner";
    if (_source == "store") return "store_popup";
    if (_source == "event_hub") return "main_menu_offers";
    return "auto_popup";
}

// An ascension popup sends one event per opening. A welcome popup sends "welcome_offer_opened" on
// each opening, and the impression only if the account has not had one in this run.
void WelcomeOfferPopup::TrackOpened() const {
    const std::shared_ptr<PlayerProfile> player = Player();
    if (IsAscension()) {
        AnalyticsTracker::Track(
            "limited_offer_impression",
            {{"offer_id", OfferId()}, {"source", _source}, {"player_level", player ? player->playerLevel : 0}});
        return;
    }
    TrackImpression(_item, PlacementForSource());
    AnalyticsTracker::Track("welcome_offer_opened",
                            {{"offer_id", OfferId()},
                             {"source", _source},
                             {"promotion_active", player && WelcomeOfferManager::IsPromoActive(*player)},
                             {"presentation_mode", PresentationMode()},
                             {"default_hero", DefaultHeroName()},
                             {"initial_hero_id", _initialHeroName}});
}

void WelcomeOfferPopup::Build() {
    const std::shared_ptr<PlayerProfile> player = Player();
    // A pending choice means the offer is already paid for, so the popup only claims. Marking the
    // purchase as accepted also keeps a later close from being reported as a dismissal.
    _claimOnly = _purchaseAccepted = HasPendingHeroChoice(player.get());
    _choicesExpanded = UsesLegacySelector();
    BuildLayout();
    const std::vector<std::string> choices = HeroChoices();
    // With a single hero on offer there is nothing to choose, so it is preselected; OnBuy does
    // nothing without a selection.
    if (choices.size() == 1 && !_selectedHero) SelectHero(ResolveHeroData(choices.front()), false);
    RefreshChoiceCards(player.get());
    RefreshBuyState();
    RefreshTimer();
    RefreshSafeArea(true);
}

bool WelcomeOfferPopup::IsPopupOwnerCurrent() const {
    return _ownerContext && SequentialOfferAccountFence::IsCurrent(*_ownerContext, false);
}

// Tells whether an answer that arrives after a wait may still touch this popup. The generation
// catches what the account checks cannot: an operation started as number 1 is refused once a
// discard has raised the counter to 2, even if the same account is still signed in.
bool WelcomeOfferPopup::IsPopupOperationCurrent(const SequentialOfferOperationContext& capture, int generation,
                                                bool requireIap) const {
    return _active == this && _busy && _operationGeneration == generation && _ownerContext &&
           SequentialOfferAccountFence::SameOwner(*_ownerContext, capture) &&
           SequentialOfferAccountFence::IsCurrent(capture, requireIap);
}

// Handles both buying and claiming with the same button. It rechecks the owner, the selected hero
// and the store before it marks the popup busy, so each refusal leaves the popup usable or
// discards it.
void WelcomeOfferPopup::OnBuy() {
    if (_busy || !_selectedHero) return;
    if (!IsPopupOwnerCurrent()) {
        DiscardStalePopup(*this);
        return;
    }
    const std::shared_ptr<PlayerProfile> profile = _ownerContext->fence.profile;
    if (!IsChoiceSelectable(profile.get(), _selectedHero->heroName)) {
        RefreshChoiceCards(profile.get());
        RefreshBuyState();
        return;
    }
    // A pending choice was paid for earlier, so it skips the store check and goes straight to the
    // claim.
    const bool claim = HasPendingHeroChoice(profile.get());
    // A purchase for real money needs the platform's store; without one the player is told so and may close.
    if (!claim && !Store::Current()) {
        Toast::Show(Store::kUnavailableMessage, 3.5f);
        return;
    }
    // The account is captured afresh and compared with the one that opened the popup, so that a
    // purchase cannot start for an account that has changed since.
    const auto capture = SequentialOfferAccountFence::TryCapture(profile, !claim);
    if (!capture || !SequentialOfferAccountFence::SameOwner(*capture, *_ownerContext)) {
        DiscardStalePopup(*this);
        return;
    }
    // The number is taken before the task starts and travels with it. The task is not awaited
    // here; the busy flag is what blocks a second press meanwhile.
    const int generation = ++_operationGeneration;
    BeginBusy(claim);
    RunPurchase(profile, *capture, generation, claim);
}

// Needs a selected hero and an owner context, both of which OnBuy has checked. The event is sent
// before the request runs, so ownership and shards describe the profile as it was before the
// purchase or claim.
void WelcomeOfferPopup::BeginBusy(bool claim) {
    _busy = true;
    if (_buyButton) _buyButton.Interactable(false);
    if (_buyLabel) _buyLabel.SetText(claim ? "CLAIMING..." : "PROCESSING...");
    RefreshChoiceCards(_ownerContext->fence.profile.get());
    const PlayerProfile* profile = _ownerContext->fence.profile.get();
    const std::string hero = _selectedHero->heroName;
    AnalyticsTracker::Track(IsAscension() ? "ascension_hero_choice_submitted" : "welcome_hero_choice_submitted",
                            {{"schema_version", OfferContractVersion()},
                             {"offer_id", OfferId()},
                             {"hero_id", hero},
                             {"source", _source},
                             {"claim_only", claim},
                             {"owned_before", OwnsHeroChoice(profile, hero)},
                             {"shards_granted", ShardsGranted(profile, hero)},
                             {"target_stars", UsesLegacySelector() ? 0 : TargetStars()},
                             {"presentation_mode", PresentationMode()},
                             {"default_hero", DefaultHeroName()},
                             {"initial_hero_id", _initialHeroName}});
}

// Buys first unless only a claim is due, then claims the hero if the purchase left a choice open.
// Every wait is followed by a test of self and then of the operation, in that order, because the
// popup may have been destroyed meanwhile and its members must not be read then.
Task<> WelcomeOfferPopup::RunPurchase(std::shared_ptr<PlayerProfile> profile, SequentialOfferOperationContext capture,
                                      int generation, bool claim) {
    const Ref<WelcomeOfferPopup> self(this);
    if (!claim) {
        // Both managers' outcomes are compared as plain numbers with the welcome enum below, so
        // the ascension manager must number Failed, Pending and Granted in the same way.
        int outcome = 0;
        if (IsAscension()) {
            outcome = static_cast<int>(co_await RuvavirAscensionOfferManager::PurchaseAsync(profile, _item));
        } else {
            outcome = static_cast<int>(co_await WelcomeOfferManager::PurchaseAsync(profile, _item));
        }
        if (!self) co_return;
        if (!IsPopupOperationCurrent(capture, generation, true)) {
            DiscardStalePopup(*this);
            co_return;
        }
        using Outcome = WelcomeOfferManager::PurchaseOutcome;
        if (outcome == static_cast<int>(Outcome::Failed)) {
            RestoreInteractiveState();
            co_return;
        }
        // A pending purchase counts as accepted too. This must be set before Finish, whose Close
        // would otherwise report a dismissal.
        _purchaseAccepted = true;
        // Only a granted purchase that leaves a hero choice open goes on to the claim; a pending
        // one, or a grant with no choice, finishes here.
        if (outcome != static_cast<int>(Outcome::Granted) || !HasPendingHeroChoice(profile.get())) {
            Finish();
            co_return;
        }
    }
    // RunClaim has already restored or discarded the popup when it returns false, so nothing is
    // left to do here.
    if (!co_await RunClaim(profile, capture, generation) || !self) co_return;
    _busy = false;
    _purchaseAccepted = true;
    Finish();
}

// Runs either alone or right after a purchase, under the same generation. It checks the operation
// without the purchase requirement, since a claim charges nothing.
Task<bool> WelcomeOfferPopup::RunClaim(std::shared_ptr<PlayerProfile> profile, SequentialOfferOperationContext capture,
                                       int generation) {
    const Ref<WelcomeOfferPopup> self(this);
    if (!IsPopupOperationCurrent(capture, generation, false)) {
        DiscardStalePopup(*this);
        co_return false;
    }
    // Copied before the wait, so the request and its answer concern this hero whatever becomes of
    // the popup.
    const std::string hero = _selectedHero->heroName;
    bool success = false;
    std::string message;
    if (IsAscension()) {
        const auto result = co_await RuvavirAscensionOfferManager::ClaimHeroChoiceAsync(profile, hero);
        success = result.success;
        message = result.errorMessage;
    } else {
        const auto result = co_await WelcomeOfferManager::ClaimHeroChoiceAsync(profile, hero);
        success = result.success;
        message = result.errorMessage;
    }
    if (!self) co_return false;
    if (!IsPopupOperationCurrent(capture, generation, false)) {
        DiscardStalePopup(*this);
        co_return false;
    }
    if (!success) {
        // The popup stays open for another try. After a purchase the choice is still pending in
        // the profile, so the next press claims again instead of paying twice.
        RestoreInteractiveState();
        Toast::Show(IsBlank(message) ? "Could not claim your hero. Please try again." : message, 3.5f);
        co_return false;
    }
    co_return true;
}

void WelcomeOfferPopup::RestoreInteractiveState() {
    _busy = false;
    // Once the owner is no longer current the cards are refreshed without a profile, so they do
    // not show the old account's heroes.
    RefreshChoiceCards(IsPopupOwnerCurrent() ? _ownerContext->fence.profile.get() : nullptr);
    RefreshBuyState();
}

// The owner and surface checks run on each update, while the timer, cards and closing rules run
// about once a second.
void WelcomeOfferPopup::Update() {
    if (!IsPopupOwnerCurrent()) {
        DiscardStalePopup(*this);
        return;
    }
    if (!IsAllowedOfferSurface(Widget(this).Parent())) {
        // Destroyed directly because Close refuses while busy. Clearing _active first makes IsOpen
        // false at once, and a request still running then fails its operation check.
        if (_active == this) _active = nullptr;
        Widget(this).Destroy();
        return;
    }
    RefreshSafeArea(false);
    // Unscaled time keeps the countdown moving when game time is slowed or paused.
    const float now = Time::UnscaledNow();
    if (now < _nextTick) return;
    _nextTick = now + 1;
    RefreshTimer();
    const std::shared_ptr<PlayerProfile> player = Player();
    // While a request runs, the button and label keep the state that BeginBusy gave them.
    if (!_busy) {
        RefreshChoiceCards(player.get());
        RefreshBuyState();
    }
    // A pending choice keeps the popup open; the purchase flag below is already set then and would
    // close it before the hero is claimed.
    if (!player || _busy || HasPendingHeroChoice(player.get())) return;
    const bool bought = IsAscension() ? player->ruvavirAscensionOfferPurchased : player->welcomeOfferPurchased;
    const bool stays = EqualsIgnoreCase(_source, "store") || EqualsIgnoreCase(_source, "event_hub") ||
                       EqualsIgnoreCase(_source, "banner");
    // A popup opened from the store, event hub or banner outlives the promo window and closes only
    // on purchase; one from another source also closes when the main menu would no longer show the
    // offer.
    if (bought || (!stays && !ShouldShowInMainMenu(*player))) Close();
}

void WelcomeOfferPopup::Close() {
    if (_busy) return;
    // Reported before the destruction, so the reason is "closed" and the later "destroyed" report
    // is suppressed.
    TrackDismissed("closed");
    if (_active == this) _active = nullptr;
    Widget(this).Destroy();
}

// The callback is moved out first because Close destroys the popup that holds it, and busy is
// cleared because Close would otherwise do nothing. It runs last, when no popup is active, so it
// can open another.
void WelcomeOfferPopup::Finish() {
    Action callback = std::move(_onFinished);
    _onFinished = {};
    _busy = false;
    Close();
    if (callback) callback();
}

// Removes a popup whose account or operation is no longer current. The dismissal is marked as
// tracked so that none is reported under the wrong account, the raised generation voids requests
// still running, and the finish callback is not called.
void WelcomeOfferPopup::DiscardStalePopup(WelcomeOfferPopup& popup) {
    popup._busy = false;
    popup._dismissTracked = true;
    ++popup._operationGeneration;
    if (_active == &popup) _active = nullptr;
    Widget(&popup).Destroy();
}

// Also covers destruction that did not go through Close. _active is cleared only if it still
// points here, because a newer popup may have taken its place.
void WelcomeOfferPopup::OnDestroy() {
    ++_operationGeneration;
    TrackDismissed("destroyed");
    if (_active == this) _active = nullptr;
}

// Reports at most one dismissal per popup, and none once the purchase was accepted, which includes
// popups opened only to claim.
void WelcomeOfferPopup::TrackDismissed(const std::string& reason) {
    if (_purchaseAccepted || _dismissTracked || !_item) return;
    _dismissTracked = true;
    AnalyticsTracker::Track(IsAscension() ? "limited_offer_dismissed" : "welcome_offer_dismissed",
                            {{"offer_id", OfferId()},
                             {"source", _source},
                             {"reason", reason},
                             {"presentation_mode", PresentationMode()},
                             {"default_hero", DefaultHeroName()},
                             {"initial_hero_id", _initialHeroName},
                             {"selected_hero_id", _selectedHero ? _selectedHero->heroName : std::string()}});
}

}  // namespace qv
