/*
 * Loads the event status, shows it and claims its rewards. RefreshStatus fetches, ApplyStatus
 * stores the answer with the server's clock offset, and RefreshAll redraws every section from
 * _status and _presentation. ClaimRewards first applies a successful claim to the held status and
 * lets a later fetch confirm it; a rejected one is taken back by
 * HandleInstantClaimProjectionRejected. _loading and _claiming lock the button and hold back
 * fetches, so they must be cleared before the redraw or fetch that follows a wait.
 */
#include <fmt/format.h>

#include "app/audio_manager.h"
#include "app/game_services.h"
#include "base/clock.h"
#include "base/format.h"
#include "base/strings.h"
#include "base/time.h"
#include "core/profile/player_profile.h"
#include "events/limited_progress_event_manager.h"
#include "events/limited_progress_event_popup.h"
#include "events/limited_progress_event_popup_art.h"
#include "events/rules/limited_progress_event_display.h"
#include "ui/common/localization_manager.h"
#include "ui/common/locked_button.h"
#include "ui/common/toast.h"

namespace qv {
namespace {

using namespace LimitedProgressEventPopupArt;
using LimitedProgressEventDisplay::FormatCompactNumber;
using LimitedProgressEventDisplay::FormatDuration;

std::string Tr(const char* key) { return LocalizationManager::Get(key); }
std::string Tr(const char* key, const std::string& argument) { return LocalizationManager::Format(key, {argument}); }

// Ticks are 100 nanoseconds long, so 10000 of them make a millisecond.
int64_t UtcNowMs() { return (Clock::UtcNow() - DateTime(1970, 1, 1)).ticks / 10000; }

Color Toward(Color from, Color to, float share) {
    return {from.r + (to.r - from.r) * share, from.g + (to.g - from.g) * share, from.b + (to.b - from.b) * share, 1};
}

}  // namespace

// Countdowns run on this time, so a device clock that is set wrong does not shift them once an
// offset has been measured.
int64_t LimitedProgressEventPopup::ServerNowMs() const { return UtcNowMs() + _clockOffsetMs; }

Task<> LimitedProgressEventPopup::RefreshStatus() {
    if (_loading || _claiming) co_return;
    _loading = true;
    // Set before the request goes out, so the next refresh is 30 seconds off however this one
    // ends.
    _nextStatusRefresh = Time::UnscaledNow() + 30;
    RefreshAll();
    const LimitedProgressEventStatus status = co_await LimitedProgressEventManager::GetStatus();
    // The popup may have been destroyed during the wait, and then no member may be touched.
    if (!IsAlive()) co_return;
    _loading = false;
    ApplyStatus(status);
}

void LimitedProgressEventPopup::ApplyStatus(std::optional<LimitedProgressEventStatus> status) {
    _status = std::move(status);
    // A server time of 10000 against a device time of 9400 gives an offset of 600. A status
    // without a server time keeps the last offset.
    if (_status && _status->serverUtcMs > 0) _clockOffsetMs = _status->serverUtcMs - UtcNowMs();
    // Must come before the redraw, because the header, timer and capacity sections read the
    // presentation.
    ResolvePresentation();
    RefreshAll();
}

void LimitedProgressEventPopup::RefreshAll() {
    RefreshHeader();
    RefreshTimer();
    RefreshCapacity();
    RefreshTrack();
    RefreshClaimState();
}

void LimitedProgressEventPopup::RefreshHeader() {
    // The header can be drawn before any status has arrived, and the lines below use the
    // presentation without a check.
    if (!_presentation) ResolvePresentation();
    const bool ascension = _presentation->kind == LimitedProgressEventKind::Ascension;
    const Sprite icon = Art(_presentation->iconPath);
    _headerIcon.Icon(icon).Size(ascension ? Vec2{100, 100} : Vec2{108, 108});
    _headerIcon.With<Image>().SetEnabled(static_cast<bool>(icon));
    const Sprite frame = Art(ascension ? HeaderAscensionPath : HeaderExpeditionPath);
    if (ascension) {
        _headerFrame.Image(frame).Size({220, 250});
    } else {
        _headerFrame.Icon(frame).Size({194, 194});
    }
    _headerFrame.With<Image>().SetEnabled(static_cast<bool>(frame));
    const Color accent = _presentation->accent;
    _headerGlow.With<Image>().SetColor(accent.WithAlpha(0.34f));
    if (_panelInnerGlow->IsActive()) _panelInnerGlow.With<Image>().SetColor(accent.WithAlpha(0.14f));
    _headerBorder.Active(!ascension && Art(TileBorderReachedPath));
    _title.SetText(Tr(_presentation->titleKey.c_str())).With<Text>().SetColor(Toward(accent, White, 0.38f));
    _instruction.SetText(Tr(_presentation->instructionKey.c_str()));
}

void LimitedProgressEventPopup::SetTimerPlate(const char* plate, Color pip, const std::string& text) {
    _timerPlate.Sliced(Art(plate));
    _timerStatusPip.With<Image>().SetColor(pip);
    _timer.SetText(text).With<Text>().SetColor(White);
}

// Returns true when the counted time has run out, and the caller must then leave the plate alone.
// A remainder of 1 still counts down; 0 or less shows the loading text and makes a status refresh
// due at once, since the event has moved to its next phase.
bool LimitedProgressEventPopup::ShowBoundaryRefresh(int64_t remainingMs) {
    if (remainingMs >= 1) return false;
    SetTimerPlate(GrayButtonPath, Muted, Tr("limited_event.loading"));
    // While a load or claim is running the due time stays as it is, because RefreshStatus would
    // return at once anyway.
    if (!_loading && !_claiming) _nextStatusRefresh = 0;
    return true;
}

void LimitedProgressEventPopup::RefreshTimer() {
    if (!_timer) return;
    if (!IsGood()) {
        if (_loading) {
            SetTimerPlate(GrayButtonPath, Muted, Tr("limited_event.loading"));
        } else {
            SetTimerPlate(RedButtonPath, Red, Tr("limited_event.unavailable_short"));
        }
        return;
    }
    const LimitedProgressEventStatus& status = *_status;
    const int64_t now = ServerNowMs();
    // The claim window is tested first, so a status with both flags set counts down to the end of
    // claiming. With neither flag the event is taken as upcoming.
    if (status.isClaimWindow) {
        if (ShowBoundaryRefresh(status.claimUntilUtcMs - now)) return;
        SetTimerPlate(GreenButtonPath, Green,
                      Tr("limited_event.timer_claim", FormatDuration(status.claimUntilUtcMs - now)));
    } else if (status.isActive) {
        if (ShowBoundaryRefresh(status.endUtcMs - now)) return;
        SetTimerPlate(RedButtonPath, Red, Tr("limited_event.timer_live", FormatDuration(status.endUtcMs - now)));
    } else {
        if (ShowBoundaryRefresh(status.startUtcMs - now)) return;
        SetTimerPlate(GrayButtonPath, _presentation ? _presentation->accent : Gold,
                      Tr("limited_event.timer_upcoming", FormatDuration(status.startUtcMs - now)));
    }
}

void LimitedProgressEventPopup::RefreshCapacity() {
    // Only an expedition shows its capacity. The warning and the shop button are switched off in
    // both cases.
    const bool shown = IsGood() && _presentation && _presentation->kind == LimitedProgressEventKind::Expedition;
    _capacityRoot.Active(shown);
    _capacityWarning.Active(false);
    _shopButton.Active(false);
    if (!shown) {
        _organicCapacity.SetText("");
        _packCapacity.SetText("");
        return;
    }
    // A negative cap reads as 0, which also keeps the clamp's limits in order. A score of 130
    // under a cap of 100 shows as 100.
    const int cap = std::max(0, _status->organicCap);
    const int organic = std::clamp(_status->organicScore, 0, cap);
    _organicCapacity.SetText(
        LocalizationManager::Format("limited_event.organic_capacity", {Grouped(organic), Grouped(cap)}));
    _packCapacity.SetText(Tr("limited_event.all_rewards_organic"));
}

void LimitedProgressEventPopup::RefreshTrack() {
    float fill = 0;
    if (IsGood()) {
        const int score = std::max(0, _status->score);
        // A goal below 1 is read as 1, in the text as well as in the fill.
        const int goal = std::max(1, _status->goal);
        _progressValue.SetText(fmt::format("<color=#FFD05A>{}</color> <size=55%>/ {}</size>",
                                           FormatCompactNumber(score), FormatCompactNumber(goal)));
        fill = LimitedProgressEventDisplay::CalculateTrackFill(score, goal, _status->milestones);
    } else {
        _progressValue.SetText("— <size=55%>/ —</size>");
    }
    _trackFill.With<Image>().SetFillAmount(fill);
    _trackFrameFill.With<Image>().SetFillAmount(fill);
    RefreshNodes();
}

void LimitedProgressEventPopup::RefreshClaimState() {
    if (!_claimButton) return;
    const bool ok = IsGood();
    const int claimable = ok ? std::max(0, _status->claimableMask) : 0;
    // The button opens only with a good status, no load or claim running and at least one
    // claimable bit. While busy the lock carries no reason.
    LockedButton::Set(_claimButton, !(ok && !_loading && !_claiming && claimable > 0), GreenButtonPath,
                      _claiming || _loading ? "" : ClaimLockedReason());
    // The first match wins, so a running claim or load hides the rest. With score 500, goal 500,
    // nothing claimable and some bits claimed, the label says all is claimed.
    const char* label = _claiming         ? "limited_event.claiming"
                        : !ok || _loading ? "limited_event.loading"
                        : claimable != 0  ? "limited_event.claim_all"
                        : _status->claimedMask != 0 && _status->goal > 0 && _status->score >= _status->goal
                            ? "limited_event.all_claimed"
                        : _status->isActive ? "limited_event.keep_going"
                                            : "limited_event.preview";
    _claimButtonText.SetText(Tr(label));
    if (!ok && !_loading) {
        // The message that came with the status is preferred over the general one.
        const bool own = _status && !Trim(_status->errorMessage).empty();
        _statusMessage.SetText(own ? _status->errorMessage : Tr("limited_event.unavailable"))
            .With<Text>()
            .SetColor(Red);
    } else {
        _statusMessage.SetText("").With<Text>().SetColor(Green);
    }
}

// Why there is nothing to claim: the points still to earn for the next reward, all claimed, or not started.
std::string LimitedProgressEventPopup::ClaimLockedReason() const {
    if (!IsGood()) return Tr("limited_event.unavailable");
    for (const LimitedProgressEventMilestone& milestone : _status->milestones) {
        // Takes the first match in list order, so the milestones must run from low to high for it
        // to be the nearest. With score 120 and thresholds 100, 200 and 300 it reports 80 points.
        if (!milestone.claimed && milestone.requiredScore > _status->score) {
            if (!_status->isActive) return Tr("limited_event.locked_not_running");
            return Tr("limited_event.locked_points", Grouped(milestone.requiredScore - _status->score));
        }
    }
    return Tr("limited_event.all_claimed");
}

Task<> LimitedProgressEventPopup::ClaimRewards() {
    if (_claiming || !IsGood() || _status->claimableMask == 0) co_return;
    _claiming = true;
    RefreshClaimState();
    // Both masks are read before the wait, since the status can be replaced while the claim is
    // under way.
    const int maskBefore = std::max(0, _status->claimedMask);
    const int claimMask = std::max(0, _status->claimableMask);
    const LimitedProgressEventClaimResult answer =
        co_await LimitedProgressEventManager::Claim(_status->eventId, claimMask);
    if (!IsAlive()) co_return;
    _claiming = false;
    // The status is tested again because it may have been cleared during the wait.
    if (answer.success && _status) {
        // The bits asked for are joined with those the server reports. With 1 claimed before, 6
        // sent and 7 returned, the claimed mask becomes 7 and the effect plays for 7 & ~1 = 6,
        // which is nodes 1 and 2.
        const int newlyClaimed = claimMask | std::max(0, answer.claimedMask);
        _status->claimedMask = maskBefore | newlyClaimed;
        _status->claimableMask = 0;
        // The shown score does not drop if the answer carries a lower one.
        _status->score = std::max(_status->score, answer.score);
        AudioManager::PlayVictory();
        StartRoutine(PlayClaimFx(newlyClaimed & ~maskBefore));
        Toast::Show(Tr("limited_event.claim_success"), 2.5f);
        RefreshAll();
        _nextStatusRefresh = Time::UnscaledNow() + 3;
        co_return;
    }
    Toast::Show(Trim(answer.errorMessage).empty() ? Tr("limited_event.unavailable") : answer.errorMessage, 3);
    RefreshAll();
    // Relies on _claiming having been cleared above; otherwise RefreshStatus would return without
    // loading.
    RefreshStatus();
}

// Takes back a claim that was already shown as done. A rejection for another player or another
// event is ignored.
void LimitedProgressEventPopup::HandleInstantClaimProjectionRejected(const std::string& playerId,
                                                                     const std::string& eventId, int targetMask,
                                                                     const std::string& message) {
    const auto player = GameServices::Player();
    if (!player || player->playerId != playerId || !_status || _status->eventId != eventId) return;
    _claiming = false;
    // Only the rejected bits are removed: 7 without 6 leaves 1. Nothing is claimable by mask until
    // a new status arrives.
    _status->claimedMask &= ~targetMask;
    _status->claimableMask = 0;
    RefreshAll();
    Toast::Show(Trim(message).empty() ? Tr("limited_event.unavailable") : message, 3);
    // RefreshStatus sets its own due time, so the zero matters when a load is already running: it
    // leaves another refresh due.
    _nextStatusRefresh = 0;
    if (!_loading) RefreshStatus();
}

}  // namespace qv
