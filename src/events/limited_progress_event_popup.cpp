/*
 * Builds the limited event popup as a single overlay and keeps its clock, status and scale up to
 * date while it is open. Show either raises the existing popup or creates one, stores the caller's
 * status, builds the widgets and then asks for a fresh status. The builders lay out mostly empty
 * texts and sprites, and RefreshAll fills them, so it has to run after all of them. Update then
 * drives the countdown, the status reload and the fit to the safe area. The static _active pointer
 * is what limits the popup to one instance.
 */
#include "events/limited_progress_event_popup.h"

#include "analytics/analytics_tracker.h"
#include "app/game_services.h"
#include "app/scene_loader.h"
#include "base/clock.h"
#include "base/strings.h"
#include "base/time.h"
#include "core/profile/player_profile.h"
#include "engine/assets/assets.h"
#include "engine/ui/screen.h"
#include "events/limited_progress_event_manager.h"
#include "events/limited_progress_event_popup_art.h"
#include "events/limited_progress_event_schedule.h"
#include "shop/shop_controller.h"
#include "ui/common/back_key.h"
#include "ui/common/localization_manager.h"
#include "ui/common/popup_frame.h"
#include "ui/common/safe_area.h"
#include "ui/common/toast.h"

namespace qv {

using namespace LimitedProgressEventPopupArt;

bool LimitedProgressEventPopup::IsOpen() { return _active != nullptr; }

void LimitedProgressEventPopup::Show(const std::optional<LimitedProgressEventStatus>& status) {
    if (_active) {
        Widget(_active).ToFront();
        // A caller without a status only raises the popup; what it already displays stays.
        if (status) _active->ApplyStatus(status);
        return;
    }
    LimitedProgressEventPopup& popup =
        Widget::Overlay("LimitedProgressEventPopup", kSortingOrder).With<LimitedProgressEventPopup>();
    _active = &popup;
    // The status has to be in place before Build, which picks the event's presentation from it and
    // fills the widgets. The fresh load comes last, when there are widgets to update.
    popup._status = status;
    popup.Build();
    popup.RefreshStatus();
}

void LimitedProgressEventPopup::Close() {
    // Dim, back key, close button and corner cross all come through here, so none of them can
    // remove the popup in the middle of a claim.
    if (_claiming) {
        Toast::Show(LocalizationManager::Get("limited_event.claiming"), 1.8f);
        return;
    }
    CloseImmediate();
}

void LimitedProgressEventPopup::CloseImmediate() {
    // Cleared before the destroy call, so IsOpen turns false at once and a following Show builds a
    // new popup instead of raising this one.
    if (_active == this) _active = nullptr;
    Widget(this).Destroy();
}

void LimitedProgressEventPopup::OpenEnergyPacks() {
    // Tracked before closing, while the status and presentation are still there to read.
    AnalyticsTracker::Track("limited_progress_event_shop_opened",
                            {{"event_id", _status ? _status->eventId : ""},
                             {"event_kind", _presentation ? _presentation->wireKind : ""},
                             {"destination", "resource_packs"}});
    // The tab is requested before the scene change, because the shop picks it up when it loads.
    ShopController::RequestResourcePacksTabOnNextLoad();
    CloseImmediate();
    SceneLoader::GoToShop();
}

void LimitedProgressEventPopup::OnEnable() {
    auto& rejected = LimitedProgressEventManager::InstantClaimProjectionRejected();
    // Dropping the old subscription first keeps a popup that is enabled again from handling one
    // rejection twice.
    rejected.Unsubscribe(_subscription);
    _subscription = rejected.Subscribe(this, &LimitedProgressEventPopup::HandleInstantClaimProjectionRejected);
}

void LimitedProgressEventPopup::OnDestroy() {
    LimitedProgressEventManager::InstantClaimProjectionRejected().Unsubscribe(_subscription);
    // A newer popup may already hold the pointer by the time this one is destroyed, so only its
    // own entry is cleared.
    if (_active == this) _active = nullptr;
}

void LimitedProgressEventPopup::Build() {
    _titleFont = LoadFont(TitleFontPath);
    _displayFont = LoadFont(DisplayFontPath);
    _bodyFont = LoadFont(BodyFontPath);
    // Fonts and presentation come before the widgets, since the builders pass the fonts on and the
    // refresh reads the presentation.
    ResolvePresentation();
    const Widget root(this);
    root.Add("Dim").Stretch().Image({0, 0, 0, 0.72f}).Button(this, [this] { Close(); }).NoFeedback();
    BackKey::Join(root, [this] { Close(); });
    _safeArea = root.Add("SafeArea").Stretch();
    _safeArea.With<SafeAreaFitter>();
    _panel = PopupFrame::Dress(_safeArea.Add("Panel").Place({0.5f, 0.5f}, {PanelWidth, PanelHeight}, {0, 0}))
                 .Shadow({0, 0, 0, 0.74f}, {0, -12});
    const Sprite innerGlow = Art(PanelInnerGlowPath);
    _panelInnerGlow = _panel.Add("PanelInnerGlow").Stretch(14);
    if (innerGlow) _panelInnerGlow.Sliced(innerGlow);
    // Without its sprite the glow has nothing to draw, so it is switched off.
    _panelInnerGlow.Active(static_cast<bool>(innerGlow));
    BuildHeader();
    BuildCapacityPanel();
    BuildTrack();
    BuildButtons();
    PopupFrame::CloseButton(_panel, [this] { Close(); }, 88, 52).Named("TopClose");
    RefreshAll();
    AnalyticsTracker::Track("limited_progress_event_opened",
                            {{"event_id", _status ? _status->eventId : ""},
                             {"event_kind", _presentation ? _presentation->wireKind : ""},
                             {"source", "main_menu_events"}});
}

// Frame and icon start with blank sprites and the title with empty text, because they depend on
// the event, which may change with a later status.
void LimitedProgressEventPopup::BuildHeader() {
    _headerGlow = _panel.Add("EventIconGlow").Place({0, 1}, {250, 250}, {145, -145}).Image(Art(GlowPath));
    _headerFrame = _panel.Add("EventIconFrame").Place({0, 1}, {194, 194}, {145, -145}).Image(Sprite{});
    _headerIcon = _headerFrame.Add("EventIcon").Place({0.5f, 0.5f}, {108, 108}, {0, -2}).Icon(Sprite{});
    _headerBorder =
        _panel.Add("EventIconBorder").Place({0, 1}, {210, 210}, {145, -145}).Icon(Art(TileBorderReachedPath));
    _title = PopupFrame::TitleBand(_panel, "", 720);
    _timerPlate = _panel.Add("TimerPlate").Place({0.5f, 1}, {342, 50}, {55, -149}).Sliced(Art(GrayButtonPath));
    _timerStatusPip = _timerPlate.Add("StatusPip").Place({0, 0.5f}, {22, 22}, {25, 0}).Icon(Art(GlowPath));
    _timer = AddText(_timerPlate, "Timer", "", 30, White, Align::Center, _displayFont, 22).Stretch({36, 4, 12, 4});
    // The anchors span the panel's width, so the size is relative to it: 1200 - 390 = 810 wide,
    // moved 20 to the right to clear the emblem.
    _instruction = AddText(_panel, "Instruction", "", 26, White, Align::Center, _bodyFont, 22)
                       .Anchors({0, 1}, {1, 1})
                       .Pivot({0.5f, 1})
                       .Position({20, -186})
                       .Size({-390, 42});
}

// The capacity plate's lines shrink no further than a small window can still show them.
constexpr float kSmallestPlateText = 17;

// Two states share this strip: the plate with its two capacity texts, and a warning beside a shop
// button. The warning and button start hidden. The warning is 720 - 280 = 440 wide, which leaves
// 280 for the button's 254.
void LimitedProgressEventPopup::BuildCapacityPanel() {
    _capacityRoot = _panel.Add("ExpeditionCapacity").Place({0.5f, 1}, {720, 42}, {0, -640}, {0.5f, 1});
    const Widget plate =
        _capacityRoot.Add("Plate").Stretch().Sliced(Art(CapacityPlatePath), {0.17f, 0.2f, 0.31f, 0.96f});
    _organicCapacity = AddText(plate, "OrganicCapacity", "", 18, White, Align::Left, _bodyFont, kSmallestPlateText)
                           .Anchors({0, 0}, {0.5f, 1})
                           .Pivot({0, 0.5f})
                           .Position({18, 0})
                           .Size({-30, -4});
    _packCapacity = AddText(plate, "PackCapacity", "", 18, Gold, Align::Right, _bodyFont, kSmallestPlateText)
                        .Anchors({0.5f, 0}, {1, 1})
                        .Pivot({1, 0.5f})
                        .Position({-18, 0})
                        .Size({-30, -4});
    _capacityWarning = AddText(_capacityRoot, "CapacityWarning", "", 18, {1, 0.78f, 0.5f, 1}, Align::Left, _bodyFont,
                               kSmallestPlateText)
                           .Anchors({0, 0}, {1, 0})
                           .Pivot({0, 0})
                           .Position({0, 2})
                           .Size({-280, 42})
                           .Active(false);
    _shopButton = BuildButton(_capacityRoot, "EnergyPacks", "", GreenButtonPath, [this] { OpenEnergyPacks(); })
                      .Place({1, 0}, {254, 46}, {0, 0}, {1, 0})
                      .Active(false);
}

// Lays down the score, the frame and the bar. Progress is drawn twice, in the frame and in the
// bar, and both fills start at 0, so a refresh has to set the two together.
void LimitedProgressEventPopup::BuildTrack() {
    _trackRoot = _panel.Add("MilestoneTrack").Place({0.5f, 1}, {1100, 420}, {0, -222}, {0.5f, 1});
    _progressValue = AddText(_trackRoot, "ProgressValue", "", 106, White, Align::Center, _titleFont, 72)
                         .Anchors({0, 1}, {1, 1})
                         .Pivot({0.5f, 1})
                         .Position({0, -13})
                         .Size({0, 110});
    _trackRoot.Add("TrackFrame")
        .Place({0.5f, 1}, {1090, 48}, {0, -155})
        .Image(Art(TrackFramePath), {0.22f, 0.42f, 1, 0.66f});
    _trackFrameFill = _trackRoot.Add("TrackFrameFill")
                          .Place({0.5f, 1}, {1090, 48}, {0, -155})
                          .Image(Art(TrackFramePath))
                          .Filled(FillMethod::LeftToRight, 0);
    // At 1056 against the frame's 1090, the bar leaves 17 units free at each end.
    const Widget bar = _trackRoot.Add("Bar").Place({0.5f, 1}, {1056, 20}, {0, -155}).Image(Art(TrackBgPath));
    _trackFill = bar.Add("Fill").Stretch(2).Image(Art(TrackFillPath)).Filled(FillMethod::LeftToRight, 0);
}

void LimitedProgressEventPopup::BuildButtons() {
    _claimButton = BuildButton(_panel, "ClaimButton", "", GreenButtonPath, [this] {
                       ClaimRewards();
                   }).Place({0.5f, 0}, {470, 100}, {-190, 76});
    // Relies on BuildButton naming its label "Text"; renaming it there would break this lookup.
    // The label is kept because the claim button starts without words.
    _claimButtonText = _claimButton.Find("Text");
    BuildButton(_panel, "CloseButton", ToUpper(LocalizationManager::Get("common.close")), GrayButtonPath, [this] {
        Close();
    }).Place({0.5f, 0}, {340, 100}, {250, 76});
    _statusMessage = AddText(_panel, "StatusMessage", "", 20, Green, Align::Center, _bodyFont, 15)
                         .Anchors({0, 0}, {1, 0})
                         .Pivot({0.5f, 0})
                         .Position({0, 150})
                         .Size({-320, 30});
}

Widget LimitedProgressEventPopup::BuildButton(const Widget& parent, std::string_view name, std::string_view label,
                                              std::string_view sprite, Action onTap) {
    const Widget button = parent.Add(name).Sliced(Art(sprite)).Button(this, std::move(onTap));
    AddText(button, "Text", label, 36, kWhite, Align::Center, _displayFont, 27).Stretch({18, 8, 18, 8});
    return button;
}

// Parses the kind itself instead of using the catalog's lookup by text, which would turn an
// unknown kind into the expedition. Here an unknown kind, like a missing status, takes the event
// that the schedule gives for now. The pointer is set on both paths.
void LimitedProgressEventPopup::ResolvePresentation() {
    if (_status) {
        if (const auto kind = LimitedProgressEventCatalog::TryParseKind(_status->eventKind)) {
            _presentation = &LimitedProgressEventCatalog::Get(*kind);
            return;
        }
    }
    _presentation =
        &LimitedProgressEventCatalog::Get(LimitedProgressEventSchedule::CurrentOrNext(Clock::UtcNow()).kind);
}

void LimitedProgressEventPopup::Update() {
    FitToSafeArea();
    // Unscaled time keeps the countdown and reloads going when the game's time scale is slowed or
    // paused.
    const float now = Time::UnscaledNow();
    // The deadline starts at 0, so the first Update fills the timer, and later ones do so about
    // twice a second.
    if (now >= _nextTimerRefresh) {
        _nextTimerRefresh = now + 0.5f;
        RefreshTimer();
    }
    // Held back during a load or claim, so a timed reload neither doubles a request nor overwrites
    // the status under a running claim.
    if (!_loading && !_claiming && now >= _nextStatusRefresh) RefreshStatus();
}

void LimitedProgressEventPopup::FitToSafeArea() {
    const Rect safe = _safeArea->WorldRect();
    // The stored rectangle starts at -1 on every side, so the first frame normally differs and
    // sets the scale; after that, work is done only when the area changes.
    if (safe == _lastSafeRect) return;
    _lastSafeRect = safe;
    const Vec2 size = _safeArea->Size();
    // The tighter axis decides, after margins of 28 and 24. A 1028 x 824 area gives 1000 / 1200 =
    // 0.83 and 800 / 820 = 0.98, so the panel scales to 0.83. The panel is never enlarged past 1,
    // and the floors keep a zero-sized area from giving a zero or negative scale.
    const float scale = std::max(
        0.01f, std::min({1.0f, std::max(1.0f, size.x - 28) / PanelWidth, std::max(1.0f, size.y - 24) / PanelHeight}));
    _panel.Scale(scale);
}

}  // namespace qv
