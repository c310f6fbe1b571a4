/*
 * Runs the battle pass screen: it loads the season, builds the reward track and keeps header,
 * timer and offer up to date. Events about connection, settled claims, profile or purchase lead
 * back to ApplyAuthorityPresentation, mostly by way of ReloadAuthorityAsync, which folds
 * overlapping requests into one more pass. Offline the season comes from the local database;
 * online it is shown only after it agrees with the server's authority. The _season pointer drives
 * nearly everything, and the slots keep pointers to its tiers. Subscriptions last from OnEnable to
 * OnDisable.
 */
#include "progression/pass/battle_pass_controller.h"

#include <cmath>

#include "analytics/analytics_tracker.h"
#include "app/connectivity_monitor.h"
#include "app/game_services.h"
#include "app/scene_loader.h"
#include "base/clock.h"
#include "base/format.h"
#include "base/log.h"
#include "core/profile/player_profile.h"
#include "economy/optimistic_claim_coordinator.h"
#include "engine/scene_file/templates.h"
#include "engine/ui/ui.h"
#include "platform/store.h"
#include "progression/battle_pass_database.h"
#include "progression/battle_pass_xp_tracker.h"
#include "progression/pass/battle_pass_premium_offer_popup.h"
#include "progression/pass/battle_pass_reward_slot.h"
#include "progression/rules/battle_pass_rules.h"
#include "ui/common/back_key.h"
#include "ui/common/resource_bar.h"

namespace qv {

QV_COMPONENT(BattlePassController);

namespace {

using enum BattlePassAuthorityStatus;

const char* Bool(bool value) { return value ? "True" : "False"; }

void ClearChildren(const Widget& container) {
    if (!container) return;
    // The list is copied before the first child is destroyed, so removals cannot disturb the loop.
    const std::vector<Node*> children = container->Children();
    for (auto it = children.rbegin(); it != children.rend(); ++it) {
        (*it)->SetActive(false);
        (*it)->Destroy();
    }
}

std::string ResetText(TimeSpan left) {
    // Seconds are cut off and hours do not roll over into days: 11,279 seconds are 187 minutes,
    // shown as "3h 07m".
    const auto minutes = static_cast<int64_t>(left.TotalSeconds() / 60);
    return fmt::format("{}h {:02}m", minutes / 60, minutes % 60);
}

}  // namespace

int BattlePassController::CurrentBattlePassXp() {
    const std::shared_ptr<PlayerProfile> profile = GameServices::Player();
    return profile ? profile->battlePassXp : 0;
}

void BattlePassController::OnFirstFrame() { (void)StartAsync(); }

// Wires the buttons and draws the screen once from what is known, before waiting for the
// authority. Offline that is the full season; online _season may still be null, so the track stays
// empty until the reload finishes.
Task<> BattlePassController::StartAsync() {
    const Ref<BattlePassController> self(this);
    if (GameServices::IsOffline()) _season = BattlePassDatabase::GetActive();
    if (backButton) backButton->SetHandler(this, &BattlePassController::OnBack);
    if (homeButton) homeButton->SetHandler(this, &BattlePassController::OnBack);
    if (buyPremiumButton) buyPremiumButton->SetHandler(this, &BattlePassController::OnPrimaryPremiumClicked);
    if (battlePassTabButton) battlePassTabButton->SetHandler(this, &BattlePassController::OnPremiumTabClicked);
    ResourceBar::BindCurrencyShopShortcuts(this, goldText ? Widget(goldText) : Widget(),
                                           gemText ? Widget(gemText) : Widget());
    EnsurePremiumOfferPopup();
    UpdatePremiumButtonState();
    SpawnTrack();
    RefreshHeader();
    ResizeScrollContent();
    RefreshTrackAlignment();
    RefreshAuthorityStatusLabel();
    // Until this is set, OnEnable and the authority events do not start a reload, which leaves the
    // first one to the line below.
    _hasStarted = true;
    co_await ReloadAuthorityAsync();
}

// Starts a reload, or notes that one more is wanted if one is running. In the second case the
// returned task is already complete, so a caller that awaits it does not wait for the queued pass.
Task<> BattlePassController::ReloadAuthorityAsync() {
    if (_authorityLoadInProgress) {
        _authorityReloadQueued = true;
        return CompletedTask();
    }
    return ReloadLoopAsync();
}

// Refreshes the authority, chooses the season and redraws, and repeats while a request came in
// meanwhile. Three requests during one pass cause a single further pass.
Task<> BattlePassController::ReloadLoopAsync() {
    const Ref<BattlePassController> self(this);
    _authorityLoadInProgress = true;
    try {
        do {
            // Cleared before the refresh, so that a request arriving during it is kept for the
            // next round.
            _authorityReloadQueued = false;
            const bool offline = GameServices::IsOffline();
            const BattlePassData* local = offline ? BattlePassDatabase::GetActive() : nullptr;
            // Online a season stays on screen during the refresh only if it was already confirmed
            // as ready. Otherwise the track is emptied, so that nobody claims from unconfirmed
            // data.
            if (!offline && !(_season && BattlePassXpTracker::AuthorityStatus() == Ready)) _season = nullptr;
            const Task<bool> refresh = BattlePassXpTracker::RefreshFromServerAsync(local);
            // Drawn before the wait, so that the screen shows the present status while the refresh
            // is under way.
            ApplyAuthorityPresentation();
            (void)co_await refresh;
            // The screen may have been destroyed during the wait, and no member may be touched
            // then.
            if (!self) co_return;
            if (offline) {
                _season = local;
            } else {
                const BattlePassXpTracker::Authority& authority = BattlePassXpTracker::Current();
                const BattlePassData* season = BattlePassDatabase::GetBySeasonId(authority.seasonId);
                const bool trusted = authority.status == Ready || authority.status == Ended;
                // The local season is used only if its total XP equals the server's. With 5000 in
                // the database and 6000 from the server the tiers would not line up, so no season
                // is shown. An ended season still appears.
                _season = season && season->MaxXp() == authority.xpMax && trusted ? season : nullptr;
            }
            ApplyAuthorityPresentation();
            TrackBattlePassViewOnce();
            if (_season) ScheduleInitialAutoScroll();
        } while (_authorityReloadQueued && self && IsActiveAndEnabled());
    } catch (const std::exception& error) {
        Log::Warning("[BattlePass] Authority reload failed: {}", error.what());
        if (self) ApplyAuthorityPresentation();
    }
    if (self) _authorityLoadInProgress = false;
}

// Redraws from the current state without loading anything. A disabled screen is skipped and
// catches up through the reload in OnEnable.
void BattlePassController::ApplyAuthorityPresentation() {
    if (!IsActiveAndEnabled()) return;
    UpdatePremiumButtonState();
    SpawnTrackIfChanged();
    RefreshHeader();
    ResizeScrollContent();
    RefreshTrackAlignment();
    RefreshAuthorityStatusLabel();
}

// Sums up what the track is built from, as in "season_1|5000|50|1200|False|True": season, total
// XP, tier count, the player's XP, premium and whether claims are allowed. A missing profile gives
// -1, which sets it apart from a player with 0 XP. Claimed tiers are not part of it, so code that
// changes them calls SpawnTrack itself.
std::string BattlePassController::CurrentTrackSignature() const {
    const std::shared_ptr<PlayerProfile> profile = GameServices::Player();
    const std::string seasonPart =
        _season ? fmt::format("{}|{}|{}", _season->seasonId, _season->MaxXp(), _season->tiers.size()) : "none";
    const bool allowed = _season && BattlePassXpTracker::CanInteract(*_season);
    return fmt::format("{}|{}|{}|{}", seasonPart, profile ? profile->battlePassXp : -1,
                       Bool(profile && profile->battlePassPremium), Bool(allowed));
}

void BattlePassController::SpawnTrackIfChanged() {
    // Refreshes come often, and an equal signature spares destroying and rebuilding the slots.
    if (!_trackSignature || *_trackSignature != CurrentTrackSignature()) SpawnTrack();
}

void BattlePassController::SpawnTrack() {
    // Stored before the early return, so that an empty track also counts as built and is not
    // cleared again on each refresh.
    _trackSignature = CurrentTrackSignature();
    ClearChildren(premiumContainer);
    ClearChildren(freeContainer);
    ClearChildren(tierLevelContainer);
    if (!_season || _season->tiers.empty()) return;
    const std::shared_ptr<PlayerProfile> profile = GameServices::Player();
    const int xp = profile ? profile->battlePassXp : 0;
    const bool premiumOwned = profile && profile->battlePassPremium;
    const bool allowed = BattlePassXpTracker::CanInteract(*_season);
    Log::Info("[BattlePass] SpawnTrack premiumOwned={} xp={}", Bool(premiumOwned), xp);
    const auto addSlot = [&](const Widget& container, const std::string& prefab, const BattlePassTier& tier,
                             bool premium) {
        // A container or prefab left unset in the scene skips that track and leaves the others
        // alone.
        if (!container || prefab.empty()) return;
        const Widget copy =
            container.AddTemplate(prefab).Named(fmt::format("{}_{}", premium ? "Premium" : "Free", tier.tierNumber));
        copy->SetActive(true);
        if (BattlePassRewardSlot* slot = copy->GetComponent<BattlePassRewardSlot>()) {
            // The slot is given the address of the season's own tier, not of a copy.
            // TierBelongsToSeason compares addresses, so a copy would be refused as foreign.
            slot->Setup(&tier, premium, xp, premiumOwned, [this](const BattlePassTier* t, bool p) { OnClaim(t, p); });
            // While claims are not allowed, slots get the same feedback as bystanders of a running
            // claim.
            if (!allowed) slot->SetClaimFeedback(true, false);
        }
    };
    for (const BattlePassTier& tier : _season->tiers) {
        addSlot(premiumContainer, premiumSlotPrefab, tier, true);
        addSlot(freeContainer, freeSlotPrefab, tier, false);
        if (!tierLevelContainer) continue;
        // With 250 XP a tier that needs 300 gets the lock, and at exactly 300 it gets the number.
        // Without a lock prefab the number is used for both.
        std::string marker = xp < tier.xpRequired && !tierLockPrefab.empty() ? tierLockPrefab : tierNumberPrefab;
        if (marker.empty()) continue;
        const Widget copy = tierLevelContainer.AddTemplate(marker).Named(fmt::format("Tier_{}", tier.tierNumber));
        copy->SetActive(true);
        if (Text* text = copy->GetComponentInChildren<Text>(Inactive::Include))
            text->SetText(std::to_string(tier.tierNumber));
    }
}

void BattlePassController::RefreshHeader() {
    const std::shared_ptr<PlayerProfile> profile = GameServices::Player();
    if (!profile) return;
    if (goldText) goldText->SetText(Grouped(profile->gold));
    if (gemText) gemText->SetText(Grouped(profile->gems));
    // Without a season, the XP parts show a dash and empty bars instead of the last season's
    // values. Gold and gems above do not depend on it.
    if (!_season) {
        if (xpValueText) xpValueText->SetText("—");
        if (dailyCapText) dailyCapText->SetText("");
        if (xpSlider) xpSlider->SetValueWithoutNotify(0);
        ApplyTrackFill(0);
        return;
    }
    if (xpSlider) {
        xpSlider->SetRange(0, static_cast<float>(_season->MaxXp()));
        // Set without notifying, so that a refresh does not pass for a change made by the player.
        xpSlider->SetValueWithoutNotify(static_cast<float>(profile->battlePassXp));
    }
    RefreshDailyCapLabels();
    // A season without XP has no meaningful fill, so the track bar is left as it is.
    if (trackSlider && _season->MaxXp() > 0) {
        trackSlider->SetRange(0, 1);
        ApplyTrackFill(profile->battlePassXp);
    }
}

// Writes the XP total and the daily cap line. The timer calls it when its minute or mode changes,
// which keeps the time to the reset current between reloads.
void BattlePassController::RefreshDailyCapLabels() {
    const std::shared_ptr<PlayerProfile> profile = GameServices::Player();
    if (!profile || !_season) return;
    const int xp = profile->battlePassXp;
    const int max = _season->MaxXp();
    const BattlePassXpTracker::Authority& authority = BattlePassXpTracker::Current();
    const bool capped = BattlePassXpTracker::DailyCapReached();
    const std::string reset = ResetText(BattlePassXpTracker::TimeUntilDailyReset());
    if (xpValueText) {
        std::string text = fmt::format("<color=#ffad37>{}</color> / {}", Grouped(xp), Grouped(max));
        // When the scene has no separate cap label, the notice is appended to the XP text so that
        // it is not lost.
        if (xp < max && capped && !dailyCapText)
            text += "  <size=65%><color=#7f8ba3>DAILY CAP · " + reset + "</color></size>";
        xpValueText->SetText(text);
    }
    if (!dailyCapText) return;
    // The cap line is blank once the pass is full or when there is no daily cap. With 300 of 500
    // used it reads "Today : 300 / 500 Pass XP".
    if (xp < max && authority.dailyXpCap > 0) {
        dailyCapText->SetText(capped ? "<color=#ff6745>Daily Pass XP earned</color> — resets in " + reset
                                     : fmt::format("Today : <color=#ffad37>{}</color> / {} Pass XP",
                                                   authority.dailyXpUsed, authority.dailyXpCap));
    } else {
        dailyCapText->SetText("");
    }
}

// Uses the timer label for the authority's status when there is no countdown to show. It leaves
// the label alone offline, when ready, or when a warm snapshot comes with a season on screen.
void BattlePassController::RefreshAuthorityStatusLabel() {
    const BattlePassXpTracker::Authority& authority = BattlePassXpTracker::Current();
    if (!timerText || GameServices::IsOffline() || authority.status == Ready || (authority.hasWarmSnapshot && _season))
        return;
    // The cached timer state is dropped because the label now holds other text. Otherwise
    // UpdateTimer could find the same minute and mode later and leave the status message standing.
    _parsedSeasonEndSrc.reset();
    _lastTimerMinute = -1;
    _lastTimerMode.clear();
    switch (authority.status) {
        case Unavailable: timerText->SetText("<color=#ff6745>Connect to load Battle Pass</color>"); break;
        case Ended: timerText->SetText("<color=#ff6745>Battle Pass season ended</color>"); break;
        case ConfigMismatch: timerText->SetText("<color=#ff6745>Battle Pass update required</color>"); break;
        default: timerText->SetText("Loading Battle Pass..."); break;
    }
}

void BattlePassController::Update() {
    BackKey::Press(backButton);
    UpdateTimer();
}

// Runs each frame but writes the countdown only when its minute or mode changes. The mode selects
// which deadline is shown: the end of premium sales while they are open to a player without the
// pass, otherwise the end of the season.
void BattlePassController::UpdateTimer() {
    const BattlePassXpTracker::Authority& authority = BattlePassXpTracker::Current();
    if (!GameServices::IsOffline() && authority.status != Ready && !authority.hasWarmSnapshot) {
        RefreshAuthorityStatusLabel();
        return;
    }
    if (!timerText || !_season) return;
    // The server's end date takes precedence, and the season data fills in when it is missing.
    const std::string endText = authority.seasonEndUtc.empty() ? _season->seasonEndUtc : authority.seasonEndUtc;
    // The date is parsed again only when its text changes. The optional tells "not parsed yet"
    // from an empty text.
    if (!_parsedSeasonEndSrc || *_parsedSeasonEndSrc != endText) {
        _parsedSeasonEndSrc = endText;
        const std::optional<DateTime> end = DateTime::Parse(endText);
        _seasonEndValid = end.has_value();
        if (end)
            _seasonEnd = *end;
        else
            timerText->SetText("Time remaining : —");
        _lastTimerMinute = -1;
        _lastTimerMode.clear();
    }
    // An unreadable date leaves the dash in place until another text arrives.
    if (!_seasonEndValid) return;
    const DateTime now = Clock::UtcNow();
    // A deadline already past counts as zero, so the label does not run into negative time.
    const auto positive = [](TimeSpan span) { return span.ticks < 0 ? TimeSpan{} : span; };
    const TimeSpan seasonLeft = positive(_seasonEnd - now);
    const std::shared_ptr<PlayerProfile> profile = GameServices::Player();
    std::string mode = "season";
    TimeSpan span = seasonLeft;
    DateTime cutoff;
    if (!(profile && profile->battlePassPremium) &&
        BattlePassXpTracker::TryGetPremiumPurchaseCutoffUtc(_season, cutoff)) {
        if (now < cutoff) {
            mode = "sales_open";
            span = positive(cutoff - now);
        } else {
            // The span stays at the time left in the season, which is what the label for closed
            // sales counts down.
            mode = "sales_closed";
        }
    }
    const auto minutes = static_cast<int>(span.TotalSeconds() / 60);
    // The mode is compared as well, because switching deadlines can leave the same number of
    // minutes.
    if (minutes == _lastTimerMinute && mode == _lastTimerMode) return;
    _lastTimerMinute = minutes;
    _lastTimerMode = mode;
    RefreshDailyCapLabels();
    UpdatePremiumButtonState();
    // An offer still open when sales close is taken down, since it could no longer be bought.
    if (mode == "sales_closed" && _premiumOfferPopup && _premiumOfferPopup->IsVisible())
        _premiumOfferPopup->Hide(false);
    const char* prefix = mode == "season"       ? "Time remaining : "
                         : mode == "sales_open" ? "Premium sales close in : "
                                                : "Premium sales ended • Season ends in : ";
    // 3,007 minutes are shown as "2d 2h 07m": 2 full days, 50 hours less 48, and 7 minutes over.
    timerText->SetText(fmt::format("{}<color=#ff6745>{}d {}h {:02}m</color>", prefix, minutes / 1440, minutes / 60 % 24,
                                   minutes % 60));
}

void BattlePassController::OnEnable() {
    SubscribeAuthorityRefreshEvents();
    UpdatePremiumButtonState();
    // A purchase may have ended while the screen was disabled, so an offer still visible is
    // brought up to date.
    RefreshPremiumOffer();
    // Chests left in the queue when the screen was disabled are taken up again here.
    if (!_confirmedChestRewards.empty()) (void)OpenConfirmedChestsSequentiallyAsync();
    if (_hasStarted) (void)ReloadAuthorityAsync();
}

void BattlePassController::OnDisable() { UnsubscribeAuthorityRefreshEvents(); }
void BattlePassController::OnDestroy() { UnsubscribeAuthorityRefreshEvents(); }

void BattlePassController::SubscribeAuthorityRefreshEvents() {
    // Clearing first keeps a repeated call from subscribing twice, which would handle one event
    // several times.
    UnsubscribeAuthorityRefreshEvents();
    ConnectivityMonitor::ConnectionRestored().Subscribe(this,
                                                        &BattlePassController::OnBattlePassAuthoritySourceChanged);
    OptimisticClaimCoordinator::OutboxSettled().Subscribe(this,
                                                          &BattlePassController::OnBattlePassAuthoritySourceChanged);
    GameServices::AuthoritativeProfileApplied().Subscribe(this,
                                                          &BattlePassController::OnBattlePassAuthoritySourceChanged);
    _authorityProfileServices = GameServices::Instance();
    BattlePassXpTracker::InstantClaimConfirmed().Subscribe(this,
                                                           &BattlePassController::OnInstantBattlePassClaimConfirmed);
    // The product id is ignored: any completed purchase closes the offer and redraws the screen.
    Store::PurchaseCompleted().Subscribe(this, [this](const std::string&) {
        if (_premiumOfferPopup && _premiumOfferPopup->IsVisible()) _premiumOfferPopup->Hide(false);
        ApplyAuthorityPresentation();
    });
}

void BattlePassController::UnsubscribeAuthorityRefreshEvents() {
    ConnectivityMonitor::ConnectionRestored().Unsubscribe(this);
    OptimisticClaimCoordinator::OutboxSettled().Unsubscribe(this);
    GameServices::AuthoritativeProfileApplied().Unsubscribe(this);
    Store::PurchaseCompleted().Unsubscribe(this);
    BattlePassXpTracker::InstantClaimConfirmed().Unsubscribe(this);
    _authorityProfileServices = nullptr;
}

void BattlePassController::OnBattlePassAuthoritySourceChanged() {
    // Several of these events can follow closely on one another, and ReloadAuthorityAsync merges
    // those that overlap.
    if (IsActiveAndEnabled() && _hasStarted) (void)ReloadAuthorityAsync();
}

// Closes the offer first if it is showing, so leaving the screen then takes a second press. The
// home button shares this handler.
void BattlePassController::OnBack() {
    if (_premiumOfferPopup && _premiumOfferPopup->IsVisible()) {
        _premiumOfferPopup->Hide(true);
        return;
    }
    SceneLoader::GoToMainMenu();
}

void BattlePassController::TrackBattlePassViewOnce() {
    // Counted once in the controller's life, not once per enabling. It is called after a refresh,
    // so the event can carry the season that refresh settled on.
    if (_battlePassViewTracked) return;
    _battlePassViewTracked = true;
    TrackBattlePassFunnel("battle_pass_viewed", "screen_open");
}

int BattlePassController::CountReadyPremiumRewards(const PlayerProfile* profile) const {
    return _season ? BattlePassRules::CountReadyPremiumRewards(*_season, profile) : 0;
}

// Sends one analytics event with the pass state at that moment. Without a season its fields go out
// as zeros and an empty id, so the event is still recorded.
void BattlePassController::TrackBattlePassFunnel(const std::string& eventName, const std::string& source) {
    const std::shared_ptr<PlayerProfile> profile = GameServices::Player();
    const int xp = profile ? std::max(0, profile->battlePassXp) : 0;
    double remainingHours = 0;
    if (_season) {
        if (const std::optional<DateTime> end = DateTime::Parse(_season->seasonEndUtc)) {
            const double hours = std::max(0.0, (*end - Clock::UtcNow()).TotalSeconds() / 3600);
            // Rounded to one decimal: 5 hours 20 minutes are 5.33, sent as 5.3. A date that is
            // past or unreadable gives 0.
            remainingHours = std::nearbyint(hours * 10) / 10;
        }
    }
    AnalyticsTracker::Track(eventName, {{"season_id", _season ? _season->seasonId : std::string()},
                                        {"battle_pass_xp", xp},
                                        {"current_tier", _season ? _season->CurrentTierForXp(xp) : 0},
                                        {"max_tier", _season ? static_cast<int>(_season->tiers.size()) : 0},
                                        {"max_xp", _season ? _season->MaxXp() : 0},
                                        {"xp_per_win", _season ? _season->xpPerBattleWin : 0},
                                        {"premium_owned", profile && profile->battlePassPremium},
                                        {"premium_rewards_ready", CountReadyPremiumRewards(profile.get())},
                                        {"remaining_hours", remainingHours},
                                        {"localized_price", PremiumPriceText()},
                                        {"source", source.empty() ? std::string("unknown") : source}});
}

}  // namespace qv
