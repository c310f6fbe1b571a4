// The resource bar's arena pill: the day's attempts, and the button that buys more.
#include "app/game_services.h"
#include "arena/arena_attempt_refill_button.h"
#include "arena/ladder_manager.h"
#include "arena/pvp_manager.h"
#include "base/clock.h"
#include "base/math.h"
#include "base/time.h"
#include "core/profile/player_profile.h"
#include "economy/energy_refill_button.h"
#include "tutorial/arena_onboarding.h"
#include "ui/common/resource_bar.h"

namespace qv {
namespace {

constexpr float kArenaCheckSeconds = 5;
constexpr float kClonedPlusGap = 5;

// Offline the profile's own count is good enough. Online it is shown only once the ladder manager
// has an authoritative state.
bool KnowsArenaState() { return GameServices::IsOffline() || LadderManager::HasAuthoritativeArenaState(); }

}  // namespace

void ResourceBar::DropArenaCounter() {
    // Hidden first, because ArenaPill finds the pill through the fields cleared below. Afterwards
    // it finds none, and the checks for pvpText in Update and RefreshPvpFromBackend end the
    // arena's work on this bar.
    ArenaPill().Hidden();
    pvpText = nullptr;
    pvpGroup = nullptr;
    pvpAddButton = nullptr;
}

// True when the shown number changed.
bool ResourceBar::TakeArenaAttempts(const PlayerProfile& profile) {
    if (!KnowsArenaState()) return false;
    // Kept within the day's limit: 7 attempts stored with a limit of 5 show as 5.
    const int attempts = Clamp(profile.pvpDailyAttacks, 0, PvPManager::MaxDailyAttacksToday(&profile));
    return std::exchange(_displayedPvp, attempts) != attempts;
}

void ResourceBar::CheckArenaDay(PlayerProfile& profile) {
    // Update calls this every frame, but the work below runs once in five seconds.
    if (Time::UnscaledNow() < _nextPvpRefresh) return;
    _nextPvpRefresh = Time::UnscaledNow() + kArenaCheckSeconds;
    if (GameServices::IsOffline()) {
        PvPManager::RefreshDailyAttacks(profile);
    } else if (Clock::UtcNow().DayKey() != _lastPvpServerRefreshDay) {
        RefreshPvpFromBackend();
    }
    // Repeated here because the arena may be unlocked while the bar is on screen.
    ApplyArenaPillVisibility();
}

Task<> ResourceBar::RefreshPvpFromBackend() {
    const auto profile = GameServices::Player();
    // Leaves before the day is noted, so an arena unlocked later the same day is still asked for
    // at the next check.
    if (!pvpText || !profile || !GameServices::ActiveBackend() || !ArenaOnboarding::IsArenaUnlocked()) co_return;
    // Noted first, so that a failing server is asked only once a day.
    _lastPvpServerRefreshDay = Clock::UtcNow().DayKey();
    if (GameServices::IsOffline()) {
        PvPManager::RefreshDailyAttacks(*profile);
    } else {
        co_await LadderManager::RefreshArenaState(false);
    }
    // The bar may have been destroyed while the answer was on its way.
    if (IsAlive()) HandleArenaStateChanged();
}

void ResourceBar::HandleArenaStateChanged() {
    const auto profile = GameServices::Player();
    // The answer may also arrive while the bar is disabled; Initialize takes the numbers when it
    // is enabled again.
    if (!IsActiveAndEnabled() || !profile || !KnowsArenaState()) return;
    TakeArenaAttempts(*profile);
    WriteAll();
    ApplyArenaPillVisibility();
}

Widget ResourceBar::ArenaPill() const {
    // A group that was set wins. Without one the pill is worked out from the counter, and without
    // a counter the result is empty.
    if (pvpGroup || !pvpText) return pvpGroup;
    const Widget parent = Widget(pvpText).Parent();
    if (!parent) return pvpText;
    for (const Ref<Text>& other : {goldText, gemsText, energyText}) {
        // A parent that also holds gold, gems or energy is the shared row. Hiding it would take
        // those counters along, so the text alone counts as the pill.
        if (other && other->GetNode().IsWithin(*parent)) return pvpText;
    }
    return parent;
}

void ResourceBar::ApplyArenaPillVisibility() { ArenaPill().Active(ArenaOnboarding::IsArenaUnlocked()); }

void ResourceBar::BindArenaRefillButton() {
    const Widget pill = ArenaPill();
    // The pill is both the root and the counter, which keeps the search inside it and away from
    // the other counters' buttons.
    if (pill && !pvpAddButton) pvpAddButton = FindClosestAddButton(pill, pill);
    // The last resort. The copy is kept in pvpAddButton, so a later binding does not make a second
    // one.
    if (pill && !pvpAddButton) pvpAddButton = ClonePlusButtonForPvp();
    if (pvpAddButton) ArenaAttemptRefillButton::Bind(pvpAddButton);
}

Ref<Button> ResourceBar::ClonePlusButtonForPvp() {
    const Widget pill = ArenaPill();
    const Widget original = energyAddButton;
    // Nothing is made when there is no energy button to copy or when it already stands directly in
    // the pill.
    if (!original || original.Parent() == pill) return nullptr;
    const Widget copy = pill.AddCopyOf(original).Named("Button_Add");
    // The copy brings the energy refill along, which has no place on an arena button. It is
    // switched off and removed, and the copied click handlers are cleared, before the arena's own
    // binding is added.
    if (const Ref<EnergyRefillButton> refill = copy) {
        refill->SetEnabled(false);
        refill->Destroy();
    }
    copy.With<Button>().OnClick().Clear();

    // The sizes read below are current only after a layout pass.
    Layout::Update();
    const Vec2 pillSize = pill->Size();
    // A length of 1 or less counts as not laid out: 0 by 48 in a pill 60 high becomes 60 by 48.
    const auto orPillHeight = [&](float length) { return length > 1 ? length : pillSize.y; };
    const Vec2 size{orPillHeight(original->Size().x), orPillHeight(original->Size().y)};
    // Hung from the pill's top left corner, so that widening the pill does not move it away from
    // the counter. In a pill 200 wide a button of 50 starts at 205, and the pill grows by 55 to
    // 255, where the unscaled button ends.
    copy.Place({0, 1}, size, {pillSize.x + kClonedPlusGap, -pillSize.y / 2}, {0, 0.5f}).Scale(original->Scale());
    pill.Size(pill->SizeDelta() + Vec2{kClonedPlusGap + size.x, 0});
    return copy;
}

}  // namespace qv
