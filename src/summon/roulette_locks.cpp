// What the wheel's controls say when they cannot act: a stake or a summon that the purse cannot pay, and a stake that
// a spin still waiting to be sent again keeps.
#include "app/game_services.h"
#include "core/profile/player_profile.h"
#include "engine/ui/ui.h"
#include "summon/roulette_controller.h"
#include "summon/roulette_style.h"
#include "summon/rules/roulette_screen_texts.h"
#include "ui/common/locked_button.h"
#include "ui/common/toast.h"

namespace qv {
namespace {

using RouletteManager::Stake;

// Why the purse cannot pay for `stake`, or nothing.
std::string PurseShortFor(const PlayerProfile* profile, Stake stake) {
    if (!profile || RouletteManager::CanAfford(*profile, stake)) return "";
    return LockedButton::NeedMoreGems(RouletteManager::CostFor(*profile, stake) - profile->gems);
}

}  // namespace

std::string RouletteController::StakeLockReason(Stake stake) const {
    if (_spinning || _requestInFlight) return "";
    // The spin waiting to be sent again keeps its stake, which the selection follows and which is not paid again.
    if (!_pendingRouletteRequestId.empty()) return stake == _stake ? "" : RouletteScreenTexts::kFinishThePendingSpin;
    return PurseShortFor(GameServices::Player().get(), stake);
}

void RouletteController::RefreshSpinButtonLock() {
    if (!_spinButton) return;
    // A spin waiting to be sent again is not paid again, so only a new one needs the gems. The button stays pressable:
    // its press flashes the purse and says what it lacks (`RefuseUnpaidSpin`).
    const bool busy = _spinning || _requestInFlight;
    const bool unpaid =
        !busy && _pendingRouletteRequestId.empty() && !PurseShortFor(GameServices::Player().get(), _stake).empty();
    _spinButton.Image(unpaid ? RouletteStyle::kCircleGray : RouletteStyle::kCircleYellow);
    const Color* ink = unpaid ? RouletteStyle::kSpinInkLocked : RouletteStyle::kSpinInk;
    if (_spinButtonText) _spinButtonText.Gradient(ink[0], ink[1]);
}

void RouletteController::RefuseUnpaidSpin() {
    RestartRoutine(_flash, FlashInsufficient());
    const std::string why = PurseShortFor(GameServices::Player().get(), _stake);
    if (!why.empty()) Toast::Show(why);
}

}  // namespace qv
