/*
 * Builds the event hub's list for one category and keeps it current while it is open. Show closes
 * the list already on screen, creates a new one, copies the event statuses into it and only then
 * calls Build, which lays out the frame and hands over to the category's own builder. The rows
 * share `_rowY`, a cursor that BuildRow moves down the panel. Update polls the supply drop and the
 * welcome offer and closes the list once either has run out. Each close goes through TryClose,
 * which refuses while a supply claim is in flight, and `_active` points at the one open list.
 */
#include "offers/main_menu_event_hub_popup.h"

#include <algorithm>

#include "app/game_services.h"
#include "base/time.h"
#include "core/profile/player_profile.h"
#include "offers/hub/event_hub_style.h"
#include "offers/welcome_offer_manager.h"
#include "progression/comeback_reward_manager.h"
#include "ui/common/back_key.h"
#include "ui/common/localization_manager.h"
#include "ui/common/overlay_registry.h"
#include "ui/common/popup_frame.h"
#include "ui/common/toast.h"

namespace qv {
namespace {

using namespace EventHubStyle;
using L = decltype(&LocalizationManager::Get);

constexpr int kSortingOrder = 5840;
constexpr const char* RowBgPath =
    "Assets/Layer Lab/GUI Pro-FantasyRPG/ResourcesData/Sprites/Component/Frame/BasicFrame_Gradient.png";
constexpr const char* EpicBorderPath =
    "Assets/Layer Lab/GUI Pro-FantasyRPG/ResourcesData/Sprites/Component/Frame/ItemFrame_01_Border_Purple.png";
constexpr const char* ArenaIconPath = "Assets/Art/Generated/ArenaUI/Production/icon_swords.png";

struct Header {
    const char* key;
    const char* icon;
};

// The switch has no default, so a value outside the four categories falls through to the news
// header.
Header HeaderOf(MainMenuEventHub::Category category) {
    switch (category) {
        case MainMenuEventHub::Category::Offers: return {"event_hub.header.offers", OffersIconPath};
        case MainMenuEventHub::Category::News: return {"news.header", NewsIconPath};
        case MainMenuEventHub::Category::Events: return {"event_hub.header.events", EventsIconPath};
        case MainMenuEventHub::Category::Tournaments: return {"event_hub.header.tournaments", ArenaIconPath};
    }
    return {"news.header", NewsIconPath};
}

// Offers and events get the 860 panel, the others 720. With BuildRow's spacing, a fourth row ends
// at 150 + 3 * 146 + 128 = 716, which only just fits in 720.
bool IsTall(MainMenuEventHub::Category category) {
    return category == MainMenuEventHub::Category::Offers || category == MainMenuEventHub::Category::Events;
}

// One line, with an ellipsis, sized between the two.
TextStyle RowText(float minSize, float maxSize) {
    return {.bold = true,
            .minSize = minSize,
            .maxSize = maxSize,
            .wrap = false,
            .overflow = TextOverflow::Ellipsis,
            .maxLines = 1};
}

}  // namespace

// The statuses are copied, so the list shows what the menu knew at the moment of the tap and does
// not follow later changes. If the open list refuses to close, nothing is created and that list
// stays with its toast.
void MainMenuEventHubPopup::Show(Category category, const Widget& menuCanvas,
                                 const std::optional<WeeklyArenaEventStatus>& arenaStatus,
                                 const std::optional<WeeklyBossEventStatus>& bossStatus,
                                 const std::optional<WeeklyRelicEventStatus>& relicStatus,
                                 const std::optional<LimitedProgressEventStatus>& limitedProgressStatus) {
    if (_active && !_active->TryClose(true)) return;
    MainMenuEventHubPopup& popup =
        Widget::Overlay("MainMenuEventHubPopup", kSortingOrder).With<MainMenuEventHubPopup>();
    _active = &popup;
    // The menu's lessons give way to it, as to any feature opened over the menu.
    OverlayRegistry::Join(&popup, OverlayKind::EventHubPopup);
    popup._category = category;
    popup._menuCanvas = menuCanvas;
    popup._arenaStatus = arenaStatus;
    popup._bossStatus = bossStatus;
    popup._relicStatus = relicStatus;
    popup._limitedProgressStatus = limitedProgressStatus;
    // Build comes last because it reads the fields set above, the category first among them.
    popup.Build();
}

// Returns false, with the popup untouched, while a claim is in flight. The flag chooses whether
// the player sees a toast about it: taps pass true, the polls in Update pass false.
bool MainMenuEventHubPopup::TryClose(bool showBlockedFeedback) {
    if (_supplyClaimInFlight) {
        if (showBlockedFeedback) Toast::Show(LocalizationManager::Get("event_hub.supply_verifying"), 1.8f);
        return false;
    }
    // Cleared before Destroy, so that Active() no longer returns this popup once TryClose has
    // succeeded.
    if (_active == this) _active = nullptr;
    Widget(this).Destroy();
    return true;
}

// Covers a popup destroyed without TryClose. The comparison matters when Show has already put a
// newer popup in `_active`: the old one must not clear that pointer.
void MainMenuEventHubPopup::OnDestroy() {
    if (_active == this) _active = nullptr;
}

void MainMenuEventHubPopup::Build() {
    const Widget root(this);
    // A tap on the dimmed background, the back key and the close button all end in Close, so none
    // of them gets past a claim in flight.
    root.Add("Dim").Stretch().Image({0, 0, 0, 0.64f}).Button(this, [this] { Close(); }).NoFeedback();
    BackKey::Join(root, [this] { Close(); });
    _panel = PopupFrame::Dress(root.Add("Panel").Centered({880, IsTall(_category) ? 860.0f : 720.0f}));
    const Header header = HeaderOf(_category);
    _panel.Add("HeaderIcon").Place({0, 1}, {72, 72}, {84, -70}).Icon(LoadSprite(header.icon));
    PopupFrame::TitleBand(_panel, LocalizationManager::Get(header.key), 560);
    BuildCloseButton();
    // The top of the first row, below the header. It has to be set before the category's builder
    // runs, since each BuildRow call starts from it.
    _rowY = -150;
    switch (_category) {
        case Category::Offers: BuildOffers(); break;
        case Category::Tournaments: BuildTournaments(); break;
        case Category::Events: BuildEvents(); break;
        case Category::News: BuildNews(); break;
    }
}

void MainMenuEventHubPopup::OpenInPlace(const Action& open, std::function<bool()> isOpen) {
    // Copied to a local because TryClose destroys this popup, and the hub needs the category after
    // that.
    const Category category = _category;
    TryClose(true);
    open();
    if (MainMenuEventHub* hub = MainMenuEventHub::Active()) hub->ReturnToListAfter(category, std::move(isOpen));
}

void MainMenuEventHubPopup::BuildCloseButton() {
    PopupFrame::CloseButton(_panel, [this] { Close(); }, 80, 62);
}

// Places the row at `_rowY` and moves the cursor on by 146: the height of 128 and a gap of 18.
// Rows therefore start at -150, -296, -442 and so on, in the order of the calls. The width of -96
// is relative to the panel, so a row is 880 - 96 = 784 wide.
Widget MainMenuEventHubPopup::BuildRow(const Row& row) {
    const Widget widget = _panel.Add(row.name)
                              .Anchors({0, 1}, {1, 1})
                              .Pivot({0.5f, 1})
                              .Position({0, _rowY})
                              .Size({-96, 128})
                              .Sliced(LoadSprite(RowBgPath), {0, 0, 0, 0.72f})
                              .Button(this, row.onTap ? row.onTap : Action([] {}));
    // A row without an action still gets a button with an empty one, then is made
    // non-interactable, so it only informs.
    if (!row.onTap) widget.Interactable(false);
    _rowY -= 146;
    widget.Add("Icon").Place({0, 0.5f}, {88, 88}, {74, 0}).Icon(LoadSprite(row.iconPath));
    const Widget title = AddText(widget, "Title", row.title, 28, TextColor, Align::Left, RowText(18, 28))
                             .Anchors({0, 1}, {1, 1})
                             .Pivot({0, 1})
                             .Position({140, -22})
                             .Size({-320, 38});
    AddText(widget, "Status", row.status, 21, row.statusColor, Align::Left, RowText(13, 21))
        .Anchors({0, 0}, {1, 0})
        .Pivot({0, 0})
        .Position({140, 20})
        .Size({-320, 32});
    if (!row.timer.empty()) {
        const Widget timer = AddText(widget, "Timer", row.timer, 21, MutedText, Align::Right, RowText(13, 21))
                                 .Place({1, 0.5f}, {row.timerWidth, 34}, {-34, 0}, {1, 0.5f});
        KeepTitleClearOfTimer(title, timer, row.timerWidth);
    }
    return widget;
}

// A long timer (or a long translated title) would run the two into each other: the title stops short of where the
// timer's text begins, and shrinks within that room.
void MainMenuEventHubPopup::KeepTitleClearOfTimer(const Widget& title, const Widget& timer, float timerWidth) {
    constexpr float kTitleLeft = 140, kTimerRight = 34, kGap = 16;
    // The timer's text cannot take more room than its box, so a longer preferred width is capped
    // at `timerWidth`.
    const float timerText = std::min(timerWidth, timer.With<Text>().PreferredWidth());
    // 320 is the inset BuildRow gave the title, and it is never reduced. A timer text of 100 needs
    // 140 + 34 + 100 + 16 = 290, so 320 stays; one of 250 needs 440, which leaves the title 784 -
    // 440 = 344.
    const float inset = std::max(320.0f, kTitleLeft + kTimerRight + timerText + kGap);
    title.Size({-inset, 38});
}

void MainMenuEventHubPopup::ApplyEpicOfferSkin(const Widget& row, const std::string& icon) const {
    row.With<Image>().SetColor({0.1f, 0.035f, 0.16f, 0.9f});
    // If the sprite does not load, the row keeps the icon that BuildRow gave it.
    if (const Sprite sprite = LoadSprite(icon); sprite && row.Find("Icon")) row.Find("Icon").Icon(sprite);
    const Sprite border = LoadSprite(EpicBorderPath);
    const Widget epic = row.Add("EpicBorder").Stretch();
    if (border) epic.Sliced(border);
}

void MainMenuEventHubPopup::BuildEmptyState(const std::string& headline, const std::string& detail) {
    AddText(_panel, "EmptyHead", headline, 30, TextColor, Align::Center, {.bold = true, .wrap = false})
        .Anchors({0, 0.5f}, {1, 0.5f})
        .Position({0, 40})
        .Size({-120, 44});
    AddText(_panel, "EmptySub", detail, 22, MutedText, Align::Center)
        .Anchors({0, 0.5f}, {1, 0.5f})
        .Position({0, -20})
        .Size({-120, 80});
}

// Runs on unscaled time, so the polls go on when game time is slowed or paused. After a successful
// TryClose the popup is destroyed, which is why both closing branches return at once.
void MainMenuEventHubPopup::Update() {
    const float now = Time::UnscaledNow();
    if (_newsScroll && _newsScrollHint) _newsScrollHint.Active(_newsScroll->NormalizedPosition() > 0.02f);
    // Checked four times a second, and not during a claim, whose feedback on the row the refresh
    // would otherwise reset.
    if (_supplyRow && !_supplyClaimInFlight && now >= _nextSupplyRefresh) {
        _nextSupplyRefresh = now + 0.25f;
        if (!ComebackRewardManager::IsArmed() || ComebackRewardManager::IsClaimed()) {
            TryClose(false);
            return;
        }
        SetSupplyClaimFeedback(_supplyRow, false);
    }
    if (_welcomeTimerText && now >= _nextOfferTimerRefresh) {
        _nextOfferTimerRefresh = now + 0.5f;
        const auto profile = GameServices::Player();
        const bool pending = profile && WelcomeOfferManager::HasPendingHeroChoice(*profile);
        // A paid pack whose hero is still to be chosen keeps the list open even when the offer
        // itself is no longer shown. A missing profile does not close it either; the remaining
        // time is then left empty.
        if (profile && !pending && !WelcomeOfferManager::ShouldShowInMainMenu(*profile)) {
            TryClose(false);
            return;
        }
        _welcomeTimerText->SetText(
            pending ? LocalizationManager::Get("event_hub.claim_now")
                    : LocalizationManager::Format("event_hub.offer_ends_in",
                                                  {profile ? WelcomeOfferManager::RemainingText(*profile) : ""}));
    }
}

}  // namespace qv
