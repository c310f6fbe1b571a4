/*
 * Shows a week's element and the time left until the next reset, polling on a real-time interval
 * rather than every frame. Binding, enabling and RefreshNow redraw everything at once, while timed
 * refreshes rewrite the countdown and touch the element only when the week has changed.
 */
#include "campaign/dungeon_weekly_status_view.h"

#include "app/game_services.h"
#include "base/clock.h"
#include "base/time.h"
#include "campaign/dungeon_progress_store.h"
#include "campaign/dungeon_weekly_rotation.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "ui/common/element_badge.h"

namespace qv {
namespace {

constexpr double kRefreshSeconds = 30;

}  // namespace

void DungeonWeeklyStatusView::Bind(Ref<Image> elementIcon, Ref<Text> elementLabel, Ref<Text> timerLabel) {
    _elementIcon = elementIcon;
    _elementLabel = elementLabel;
    _timerLabel = timerLabel;
    RefreshNow();
}

void DungeonWeeklyStatusView::RefreshNow() {
    // An empty week equals no number, so the refresh that follows redraws the element even if the
    // week is the same, as newly bound widgets need.
    _visibleWeek.reset();
    Refresh();
}

void DungeonWeeklyStatusView::OnEnable() { RefreshNow(); }

void DungeonWeeklyStatusView::Update() {
    if (Time::RealtimePrecise() >= _nextRefresh) Refresh();
}

void DungeonWeeklyStatusView::Refresh() {
    const auto player = GameServices::Player();
    // The player's progress decides the week when there is a player; the countdown below reads the
    // clock either way.
    const int week =
        player ? DungeonProgressStore::ResolveWeek(*player) : DungeonWeeklyRotation::GetWeekIndex(Clock::UtcNow());
    if (week != _visibleWeek) ShowElementOf(week);
    if (_timerLabel) _timerLabel->SetText(DungeonWeeklyRotation::FormatRemaining(Clock::UtcNow()));
    _nextRefresh = Time::RealtimePrecise() + kRefreshSeconds;
}

void DungeonWeeklyStatusView::ShowElementOf(int week) {
    _visibleWeek = week;
    const Element element = DungeonWeeklyRotation::GetElementForWeek(week);
    if (_elementLabel) {
        _elementLabel->SetText("THIS WEEK: " + DungeonWeeklyRotation::GetDisplayName(element));
        _elementLabel->SetColor(DungeonWeeklyRotation::GetAccentColor(element));
    }
    if (_elementIcon) {
        _elementIcon->SetSprite(ElementBadge::GetGemSprite(element));
        _elementIcon->SetColor(kWhite);
        _elementIcon->SetPreserveAspect(true);
    }
}

}  // namespace qv
