// The spins that the service committed while their answer was lost, revealed when the Orrery next opens.
#include "app/game_services.h"
#include "core/profile/player_profile.h"
#include "summon/recovered_pulls.h"
#include "summon/roulette_controller.h"
#include "summon/rules/roulette_spin.h"
#include "ui/common/toast.h"

namespace qv {

void RouletteController::ShowRecoveredPulls() {
    const auto profile = GameServices::Player();
    if (!profile || _spinning || _requestInFlight) return;
    std::optional<RouletteManager::SpinResult> batch;
    for (const RouletteSpinResult& answer : RecoveredPulls::Take(profile->playerId)) {
        // A spin still pending here is shown by the press that finishes it.
        if (answer.requestId == _pendingRouletteRequestId) continue;
        std::optional<RouletteManager::SpinResult> result = RouletteManager::DescribeRecoveredResult(answer, *profile);
        if (!result) continue;
        if (!batch) {
            batch = std::move(result);
            continue;
        }
        batch->rewards.insert(batch->rewards.end(), result->rewards.begin(), result->rewards.end());
        batch->pullCount += result->pullCount;
    }
    if (!batch) return;
    Toast::Show("RECOVERED PULL: your last summon was completed before its card could be shown.", 4);
    ShowResultBatch(*batch);
}

}  // namespace qv
