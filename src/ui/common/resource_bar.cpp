/*
 * Counts the shown numbers towards the profile's, writes them, binds the plus buttons and points a
 * new player to the energy refill. The _displayed fields are what the methods share: Initialize
 * sets them at once, Update moves them step by step, and WriteAll turns them into text. Update
 * also makes up for an Initialize that found no profile. The energy guide has several triggers,
 * which all pass through MaybeShowEnergyIntro.
 */
#include "ui/common/resource_bar.h"

#include <cmath>

#include "analytics/analytics_consent_prompt.h"
#include "analytics/gameplay_events.h"
#include "app/game_services.h"
#include "arena/ladder_manager.h"
#include "arena/pvp_manager.h"
#include "base/format.h"
#include "base/log.h"
#include "core/profile/player_profile.h"
#include "economy/energy_manager.h"
#include "economy/energy_refill_button.h"
#include "engine/ui/ui.h"
#include "tutorial/energy_onboarding.h"
#include "tutorial/tutorial_popup.h"
#include "tutorial/tutorial_state.h"

namespace qv {
namespace {

constexpr float kEnergyIntroCheckSeconds = 1.5f;
constexpr double kEnergyPerSecond = 60;
constexpr const char* kEnergyIntro = "Running low on <color=#FFD64A>Energy</color>? Tap the <color=#FFD64A>+</color> "
                                     "to refill it - your first refill is <color=#FFD64A>FREE</color>!";

double CurrencyPerSecond(int64_t shown, int64_t target) {
    // The speed follows the remaining gap: 1000 to go moves at 1800 a second and slows down on the
    // way. Below a gap of about 28 the floor of 50 takes over, so that the end does not crawl. The
    // subtraction is done in double because two distant int64_t values could overflow.
    return std::max(std::abs(static_cast<double>(target) - static_cast<double>(shown)) * 1.8, 50.0);
}

// Asked before the routine starts and again after its wait.
bool EnergyIntroMayShow() {
    return EnergyOnboarding::IsIntroPending() && !TutorialPopup::IsShowing() &&
           !AnalyticsConsentPrompt::BlocksAutomaticMainMenuSurfaces();
}

}  // namespace

QV_COMPONENT(ResourceBar);

std::string ResourceBar::FormatNumber(int64_t value) { return ShortAmount(value); }

int64_t ResourceBar::MoveTowardsWhole(int64_t current, int64_t target, double maxDelta) {
    // Unsigned, so that the widest gap fits.
    const uint64_t step = maxDelta > 1 ? RoundToInt64(std::ceil(maxDelta)) : 1;
    const auto from = static_cast<uint64_t>(current);
    const auto to = static_cast<uint64_t>(target);
    // The gap is compared before the step is added, so the sum cannot pass the target: from 109 to
    // 110 with a step of 3 gives 110. Equal values fall through to the last line, where the gap is
    // 0.
    if (target > current) return to - from > step ? static_cast<int64_t>(from + step) : target;
    return from - to > step ? static_cast<int64_t>(from - step) : target;
}

void ResourceBar::OnEnable() {
    LadderManager::ArenaStateChanged().Subscribe(this, &ResourceBar::HandleArenaStateChanged);
    EnergyManager::OnEnergyChanged().Subscribe(this, &ResourceBar::MaybeShowEnergyIntro);
    // Copies the current values, so a bar that is enabled again shows them at once instead of
    // counting up from old ones.
    Initialize();
    BindButtons();
}

// Code that adds a bar fills in its fields after it was enabled.
void ResourceBar::OnFirstFrame() {
    BindButtons();
    WriteAll();
}

void ResourceBar::OnDisable() {
    LadderManager::ArenaStateChanged().Unsubscribe(this);
    EnergyManager::OnEnergyChanged().Unsubscribe(this);
}

void ResourceBar::OnApplicationFocus(bool focused) {
    // The player may come back on another day, so the arena state is asked for without waiting for
    // the next check.
    if (focused && IsActiveAndEnabled()) RefreshPvpFromBackend();
}

void ResourceBar::Initialize() {
    const auto profile = GameServices::Player();
    // Stays false without a profile, and Update then calls again each frame until there is one.
    _initialized = profile != nullptr;
    if (!profile) return;
    _displayedGold = profile->gold;
    _displayedGems = profile->gems;
    _displayedEnergy = profile->energy;
    // Forgets the last count, so the pill shows "--" unless the arena state is known below.
    _displayedPvp = -1;
    // Before the attempts are taken, so that an offline bar starts from the refreshed count.
    if (GameServices::IsOffline()) PvPManager::RefreshDailyAttacks(*profile);
    TakeArenaAttempts(*profile);
    WriteAll();
    ApplyArenaPillVisibility();
    RefreshPvpFromBackend();
}

void ResourceBar::Update() {
    const auto profile = GameServices::Player();
    if (!profile) return;
    if (!_initialized) Initialize();
    // Before the counting, so that energy regained in this frame is already part of the target.
    EnergyManager::TickRegen(*profile);
    if (Time::UnscaledNow() >= _nextEnergyIntroCheck) {
        _nextEnergyIntroCheck = Time::UnscaledNow() + kEnergyIntroCheckSeconds;
        MaybeShowEnergyIntro();
    }
    bool changed = CountTowards(*profile);
    if (pvpText) {
        CheckArenaDay(*profile);
        // With |= the attempts are taken even when another counter has already moved.
        changed |= TakeArenaAttempts(*profile);
    }
    // The energy limit is not counted up, so a change to it alone has to be noticed here.
    if (changed || profile->maxEnergy != _displayedMaxEnergy) WriteAll();
}

bool ResourceBar::CountTowards(const PlayerProfile& profile) {
    bool moved = false;
    const auto count = [&moved](int64_t& shown, int64_t target, double perSecond) {
        // Compared before the move, so the frame that reaches the target still reports true and
        // the final number gets written.
        moved |= shown != target;
        shown = MoveTowardsWhole(shown, target, perSecond * Time::UnscaledDelta());
    };
    count(_displayedGold, profile.gold, CurrencyPerSecond(_displayedGold, profile.gold));
    count(_displayedGems, profile.gems, CurrencyPerSecond(_displayedGems, profile.gems));
    count(_displayedEnergy, profile.energy, kEnergyPerSecond);
    return moved;
}

void ResourceBar::WriteAll() {
    const auto profile = GameServices::Player();
    Widget(goldText).SetText(FormatNumber(_displayedGold));
    Widget(gemsText).SetText(FormatNumber(_displayedGems));
    if (profile) {
        // Remembered here, or Update would see a changed limit in every frame.
        _displayedMaxEnergy = profile->maxEnergy;
        Widget(energyText).SetText(fmt::format("{}/{}", _displayedEnergy, _displayedMaxEnergy));
    }
    // Any negative count means that the attempts are not known yet.
    const std::string attempts = _displayedPvp < 0 ? "--" : std::to_string(_displayedPvp);
    Widget(pvpText).SetText(fmt::format("{}/{}", attempts, PvPManager::MaxDailyAttacksToday(profile.get())));
}

void ResourceBar::BindButtons() {
    BindCurrencyShopButtons();
    // A button that is already set is kept; otherwise the search goes outwards from the counter,
    // no further than this bar.
    if (!energyAddButton) energyAddButton = FindAddButtonFor(energyText, this);
    EnergyRefillButton::Bind(energyAddButton);
    MaybeShowEnergyIntro();
    // After the energy button has been looked for, because the arena's plus may be made as a copy
    // of it.
    BindArenaRefillButton();
}

void ResourceBar::MaybeShowEnergyIntro() {
    // A guide that is still running blocks a second one.
    if (!IsActiveAndEnabled() || !energyAddButton || _energyIntro) return;
    if (!TutorialState::IsActive() && EnergyIntroMayShow()) _energyIntro = StartRoutine(ShowEnergyIntro());
}

Routine ResourceBar::ShowEnergyIntro() {
    co_await Frames(2);
    // Another popup may have opened or the button may have been hidden during the two frames, so
    // everything is checked again.
    if (!EnergyIntroMayShow() || !energyAddButton || !energyAddButton->GetNode().IsActiveInHierarchy()) co_return;
    AnalyticsTracker::TrackOnboardingBeatStarted("Energy", 0);
    TutorialPopup::ShowGuide("energy_intro_pointer", {{.message = kEnergyIntro,
                                                       .highlight = energyAddButton,
                                                       .highlightSize = 200,
                                                       .alsoAdvanceOnAction = "energy_refilled"}});
    co_await NextFrame();
    // Marked as done only if a guide is up one frame later. Otherwise the intro stays pending and
    // a later check can try again.
    if (TutorialPopup::IsShowing()) EnergyOnboarding::MarkIntroDone();
}

}  // namespace qv
