/*
 * Places four shortcuts in the main menu, lights a badge on those with something active, claimable
 * or unseen, and opens the hub popup at the tapped category. OnCreate builds the icons and starts
 * the first status fetch; Update then looks after the layout, the return to the list, later
 * fetches and the badges. Except for Offers, a badge compares the current signature with the one
 * MarkSeen stored, so both sides must come from Signature. The fetched statuses stay in members,
 * which feed the badges and are handed to the popup.
 */
#include "offers/main_menu_event_hub.h"

#include <fmt/format.h>

#include "analytics/analytics_tracker.h"
#include "app/game_services.h"
#include "app/scene_loader.h"
#include "base/clock.h"
#include "base/log.h"
#include "base/strings.h"
#include "base/time.h"
#include "campaign/campaign_difficulty_progression.h"
#include "core/profile/player_profile.h"
#include "engine/assets/assets.h"
#include "engine/ui/screen.h"
#include "events/limited_progress_event_manager.h"
#include "events/limited_progress_event_popup.h"
#include "events/weekly_arena_event_manager.h"
#include "events/weekly_boss_event_manager.h"
#include "events/weekly_relic_event_manager.h"
#include "heroes/hero_unlock_popup.h"
#include "offers/forge_offer_window.h"
#include "offers/hub/event_hub_signatures.h"
#include "offers/hub/event_hub_style.h"
#include "offers/main_menu_event_hub_popup.h"
#include "offers/ruvavir_ascension_offer_manager.h"
#include "offers/ruvavir_ascension_offer_popup.h"
#include "offers/vazada_launch_offer_manager.h"
#include "offers/welcome_offer_manager.h"
#include "offers/welcome_offer_popup.h"
#include "platform/prefs.h"
#include "progression/comeback_reward_manager.h"
#include "tutorial/tutorial_popup.h"
#include "ui/common/localization_manager.h"
#include "ui/common/overlay_registry.h"

namespace qv {
namespace {

using namespace EventHubStyle;
using Category = MainMenuEventHub::Category;

constexpr const char* PathAlertBorder =
    "Assets/Layer Lab/GUI Pro-FantasyRPG/ResourcesData/Sprites/Component/UI_Etc/Alert_Diamond_Border.png";
constexpr const char* PathAlertBg =
    "Assets/Layer Lab/GUI Pro-FantasyRPG/ResourcesData/Sprites/Component/UI_Etc/Alert_Diamond_Bg.png";
constexpr float kRefreshSeconds = 30;

// Offers and Tournaments on the first row, Events and News below them.
Vec2 SlotPosition(int slot) {
    // Even slots stand one RowSpacing to the left of odd ones, and integer division gives the row:
    // slot 3 has no shift and row 3 / 2 = 1.
    const float column = slot % 2 == 0 ? -MainMenuEventHub::RowSpacing : 0;
    return {MainMenuEventHub::ColumnRight + column,
            MainMenuEventHub::ColumnTop - MainMenuEventHub::ColumnSpacing * static_cast<float>(slot / 2)};
}

// While one of these is up, the column is hidden and the list does not reopen.
bool AnyOverlayOpen() {
    return TutorialPopup::IsStepOnScreen() || HeroUnlockPopup::IsOpen() || WelcomeOfferPopup::IsOpen() ||
           RuvavirAscensionOfferPopup::IsOpen() || LimitedProgressEventPopup::IsOpen();
}

}  // namespace

void MainMenuEventHub::Ensure(const Widget& canvas) {
    // OnCreate sets _active, so once a hub exists a repeated call adds nothing.
    if (!canvas || _active) return;
    canvas.Add("MainMenuEventHub").Stretch().With<MainMenuEventHub>();
}

// These names are not for display. They form the stored keys, such as event_hub_seen_v1_News, so
// renaming one would lose what players have already seen in that category.
std::string MainMenuEventHub::CategoryName(Category category) {
    switch (category) {
        case Category::Offers: return "Offers";
        case Category::News: return "News";
        case Category::Events: return "Events";
        case Category::Tournaments: return "Tournaments";
    }
    // Reached only by a value outside the enum.
    return "News";
}

std::string MainMenuEventHub::CategoryLabel(Category category) {
    switch (category) {
        case Category::Offers: return LocalizationManager::Get("event_hub.shortcut.offers");
        case Category::Events: return LocalizationManager::Get("event_hub.shortcut.events");
        case Category::Tournaments: return LocalizationManager::Get("event_hub.shortcut.tournaments");
        // Covers News as well as any value outside the enum.
        default: return LocalizationManager::Get("news.shortcut");
    }
}

// Each offer adds at most one, whether it is on sale or bought with its hero still to choose, so
// the result runs from 0 to 5. The badge only asks whether it is above 0.
int MainMenuEventHub::CountActiveOffers(const PlayerProfile* profile) {
    int count = 0;
    if (profile &&
        (WelcomeOfferManager::HasPendingHeroChoice(*profile) || WelcomeOfferManager::ShouldShowInMainMenu(*profile))) {
        ++count;
    }
    if (profile && (RuvavirAscensionOfferManager::HasPendingHeroChoice(*profile) ||
                    RuvavirAscensionOfferManager::ShouldShowInStore(*profile))) {
        ++count;
    }
    if (profile && VazadaLaunchOfferManager::ShouldShow(*profile)) ++count;
    if (ForgeOfferWindow::ShouldShow(profile)) ++count;
    // The comeback reward does not depend on the profile, so it can count even when profile is
    // null.
    if (ComebackRewardManager::IsArmed() && ComebackRewardManager::IsReady() && !ComebackRewardManager::IsClaimed()) {
        ++count;
    }
    return count;
}

std::string MainMenuEventHub::SeenKey(Category category) {
    return EventHubSignatures::SeenKeyPrefix + CategoryName(category);
}

bool MainMenuEventHub::IsUnseen(Category category, std::string_view signature) {
    // An empty signature means the category is not tracked this way and is never unseen. Otherwise
    // any difference counts, even a return to an earlier state.
    return !signature.empty() && Prefs::GetString(SeenKey(category)) != signature;
}

bool MainMenuEventHub::ShouldSurfaceHardDungeon() {
    // The development unlock decides first, before a profile is needed.
    if (DevStageUnlock::All()) return true;
    const auto player = GameServices::Player();
    return player && player->IsStageCleared("9-10");
}

// The hub may be null; the tournaments are then judged by their schedules alone and cannot reach
// the claim phase.
std::string MainMenuEventHub::Signature(Category category, const MainMenuEventHub* hub) {
    const TitleConfig* config = GameServices::Instance() ? GameServices::Instance()->TitleConfig() : nullptr;
    const DateTime now = Clock::UtcNow();
    switch (category) {
        case Category::News: return EventHubSignatures::NewsSignature(config);
        case Category::Events: return EventHubSignatures::EventsSignature(config, now, ShouldSurfaceHardDungeon());
        case Category::Tournaments:
            // These members are empty until a first fetch succeeds, so a contest can turn from
            // live or idle to claim when its status arrives, which changes the signature.
            return EventHubSignatures::TournamentsSignature(hub && hub->_arenaStatus ? &*hub->_arenaStatus : nullptr,
                                                            hub && hub->_bossStatus ? &*hub->_bossStatus : nullptr,
                                                            hub && hub->_relicStatus ? &*hub->_relicStatus : nullptr,
                                                            now);
        // Offers have no signature: their badge follows the count of active offers.
        default: return "";
    }
}

void MainMenuEventHub::OnCreate() {
    _active = this;
    _parent = Widget(this).Parent();
    _column = Widget(this).Add("EventHubColumn").Stretch();
    // Needs _column to exist, and is forced so that the first layout does not depend on a
    // comparison with the remembered values.
    RefreshColumnSafeArea(true);
    BuildIcon(Category::Offers, OffersIconPath, 0);
    BuildIcon(Category::Tournaments, TournamentsIconPath, 1);
    BuildIcon(Category::Events, EventsIconPath, 2);
    BuildIcon(Category::News, NewsIconPath, 3);
    // Dropping an earlier subscription first keeps a language change from calling the handler
    // twice.
    LocalizationManager::OnLanguageChanged().Unsubscribe(Owner(this));
    LocalizationManager::OnLanguageChanged().Subscribe(this, &MainMenuEventHub::HandleLanguageChanged);
    // Not awaited, so the icons are usable before any status has arrived.
    RefreshFromBackend();
}

void MainMenuEventHub::OnDestroy() {
    if (_active == this) _active = nullptr;
}

void MainMenuEventHub::BuildIcon(Category category, std::string_view iconPath, int slot) {
    // The card's own image is fully transparent and serves only to take taps over the whole card.
    const Widget card = _column.Add("Hub_" + CategoryName(category))
                            .Place({1, 1}, CardSize, SlotPosition(slot))
                            .Image({0, 0, 0, 0})
                            .CatchTaps()
                            .Button(this, [this, category] { OnTap(category); });
    const Widget icon = card.Add("Icon").Place({0.5f, 0.5f}, IconSize, {0, 18}).Icon(LoadSprite(iconPath));
    // The button's tint goes to the icon, since on the transparent card it would not be seen.
    card.TintTarget(icon);
    _labels[category] = AddText(card, "Label", CategoryLabel(category), 17, {0.98f, 0.94f, 0.68f, 1}, Align::Center,
                                {.bold = true, .minSize = 14, .maxSize = 21, .wrap = false})
                            .Anchors({0, 0}, {1, 0})
                            .Pivot({0.5f, 0})
                            .Position({0, 10})
                            .Size({-12, 32})
                            // Outlined as the menu's other shortcut labels are, or it fades into the bright art behind
                            // it on a 4:3 window.
                            .Outline(Color::Hex(0x1A1026), {2, -2});
    const Widget alert = card.Add("Alert").Place({1, 1}, {48, 48}, {-17, -15}).Icon(LoadSprite(PathAlertBorder));
    alert.Add("Background").Stretch(2).Image(LoadSprite(PathAlertBg), {0.72f, 0.12f, 0.24f, 1}).ToBack();
    AddText(alert, "Mark", "!", 24, kWhite, Align::Center, {.bold = true, .wrap = false}).Stretch();
    // Hidden until EvaluateBadges finds a reason to show it.
    alert.Active(false);
    _badges[category] = alert;
}

void MainMenuEventHub::RefreshColumnSafeArea(bool force) {
    const Vec2 screen = Screen::Size();
    // Also keeps the divisions below away from a screen size of zero.
    if (!_column || screen.x < 1 || screen.y < 1) return;
    Rect area = Screen::SafeArea();
    // An empty safe area is replaced by the full screen, or the column would collapse to nothing.
    if (area.width <= 0 || area.height <= 0) area = {0, 0, screen.x, screen.y};
    // Called every frame, so it stops here unless the safe area or the screen size has changed.
    if (!force && area == _lastColumnSafeArea && screen == _lastColumnScreen) return;
    const auto clamp01 = [](float value) { return std::clamp(value, 0.0f, 1.0f); };
    // Pixels become fractions of the screen: on a width of 2000, an area from x = 100 with width
    // 1800 gives anchors 0.05 and 0.95.
    _column.Anchors({clamp01(area.x / screen.x), clamp01(area.y / screen.y)},
                    {clamp01((area.x + area.width) / screen.x), clamp01((area.y + area.height) / screen.y)});
    _lastColumnSafeArea = area;
    _lastColumnScreen = screen;
}

void MainMenuEventHub::ReturnToListAfter(Category category, std::function<bool()> isOpen) {
    // Replaces any return still waiting. isOpen is polled each frame until it answers false, so
    // what it captures must stay valid that long.
    _listReturn = ListReturn{category, std::move(isOpen)};
}

// A frame after the popup went, when nothing of it is counted any more.
void MainMenuEventHub::ReturnToListOnceClosed() {
    if (!_listReturn || _listReturn->isOpen()) return;
    // A negative value means the popup has not been seen closed yet. If that first happens in
    // frame 100, the next line waits and the list can open in frame 101.
    if (_listReturn->closedInFrame < 0) _listReturn->closedInFrame = Time::FrameCount();
    if (_listReturn->closedInFrame == Time::FrameCount()) return;
    // Copied out because the reset destroys the record. The reset comes before the checks below,
    // so a return that is blocked there is dropped and not tried again later.
    const Category category = _listReturn->category;
    _listReturn.reset();
    if (SceneLoader::IsLoading() || MainMenuEventHubPopup::Active() || AnyOverlayOpen() ||
        OverlayRegistry::APopupHoldsTheScreen())
        return;
    MainMenuEventHubPopup::Show(category, _parent, _arenaStatus, _bossStatus, _relicStatus, _limitedProgressStatus);
}

void MainMenuEventHub::Update() {
    // This and the next call run every frame, ahead of the one-second gate; the return to the list
    // counts frames and could not wait for a tick.
    RefreshColumnSafeArea(false);
    ReturnToListOnceClosed();
    const float now = Time::UnscaledNow();
    if (now >= _nextBackendRefresh) RefreshFromBackend();
    if (now < _nextTick) return;
    _nextTick = now + 1;
    const bool hide = AnyOverlayOpen();
    if (_column->IsActive() == hide) _column.Active(!hide);
    // Badges rest while the column is hidden and are brought up to date in the same tick that
    // shows it again.
    if (!hide) EvaluateBadges();
}

void MainMenuEventHub::EvaluateBadges() {
    // Stays lit as long as any offer is active, since opening the category does not mark offers as
    // seen.
    SetBadge(Category::Offers, CountActiveOffers(GameServices::Player().get()) > 0);
    SetBadge(Category::News, IsUnseen(Category::News, Signature(Category::News, this)));
    // A limited reward waiting to be claimed lights the Events badge even when the signature was
    // already seen.
    const bool limitedClaimable =
        _limitedProgressStatus && _limitedProgressStatus->success && _limitedProgressStatus->claimableMask != 0;
    SetBadge(Category::Events, limitedClaimable || IsUnseen(Category::Events, Signature(Category::Events, this)));
    SetBadge(Category::Tournaments, IsUnseen(Category::Tournaments, Signature(Category::Tournaments, this)));
}

void MainMenuEventHub::SetBadge(Category category, bool on) {
    // The lookup adds an empty entry for an unknown category, hence the test before use.
    const Widget& badge = _badges[category];
    if (badge && badge->IsActive() != on) badge.Active(on);
}

bool MainMenuEventHub::BadgeShown(Category category) const {
    const auto found = _badges.find(category);
    return found != _badges.end() && found->second && found->second->IsActive();
}

void MainMenuEventHub::MarkSeen(Category category) {
    const std::string signature = Signature(category, this);
    // Offers end here: nothing is stored and their badge is left alone.
    if (signature.empty()) return;
    Prefs::SetString(SeenKey(category), signature);
    Prefs::Save();
    // Clears the badge at once instead of at the next tick.
    SetBadge(category, false);
}

void MainMenuEventHub::OnTap(Category category) {
    // Comes before the popup opens, so what is stored is the state at the moment of the tap.
    MarkSeen(category);
    AnalyticsTracker::Track("screen_overlay",
                            {{"name", "event_hub_" + ToLower(CategoryName(category))}, {"src", "main_menu_event_hub"}});
    MainMenuEventHubPopup::Show(category, _parent, _arenaStatus, _bossStatus, _relicStatus, _limitedProgressStatus);
}

void MainMenuEventHub::HandleLanguageChanged() {
    // Labels get their text when they are built, so a change of language has to write them again.
    for (auto& [category, label] : _labels) {
        if (label) label->SetText(CategoryLabel(category));
    }
}

Task<> MainMenuEventHub::RefreshFromBackend() {
    // Only one fetch runs at a time. Update may call this every frame while a slow fetch is
    // overdue, and those calls end here.
    if (_refreshing) co_return;
    _refreshing = true;
    // Set before the wait, so a failed fetch is also tried again only after the full interval.
    _nextBackendRefresh = Time::UnscaledNow() + kRefreshSeconds;
    // All four statuses are requested before the wait, not one after another.
    const auto boss = WeeklyBossEventManager::GetStatus();
    const auto arena = WeeklyArenaEventManager::GetStatus();
    const auto relic = WeeklyRelicEventManager::GetStatus();
    const auto limited = LimitedProgressEventManager::GetStatus();
    try {
        co_await WhenAll({boss, arena, relic, limited});
        // The hub may have been destroyed during the wait, and its members must not be touched
        // then.
        if (!IsAlive()) co_return;
        // Results are stored only after all four have arrived; if the wait throws, the earlier
        // statuses stay in use.
        _bossStatus = boss.Result();
        _arenaStatus = arena.Result();
        _relicStatus = relic.Result();
        _limitedProgressStatus = limited.Result();
    } catch (const std::exception& fault) {
        Log::Warning("[MainMenuEventHub] Status refresh failed: {}", fault.what());
    }
    // Reached after a failure too, so that a later refresh can start.
    if (IsAlive()) _refreshing = false;
}

}  // namespace qv
