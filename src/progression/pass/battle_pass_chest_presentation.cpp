// The chests of a claimed battle pass reward, opened on the pass screen one after another: on the device offline, by
// the server's journalled open online once the claim is confirmed.
#include "app/game_services.h"
#include "backend/backend_service.h"
#include "base/log.h"
#include "core/definitions/item_database.h"
#include "core/profile/player_profile.h"
#include "engine/async/scheduler.h"
#include "engine/async/wait.h"
#include "engine/ui/ui.h"
#include "progression/pass/battle_pass_controller.h"
#include "shop/chest_open_cinematic.h"
#include "shop/trusted_chest_opener.h"

namespace qv {
namespace {

// False when the screen closed or was disabled meanwhile.
Task<bool> WaitForChestCinematicAsync(Ref<BattlePassController> screen) {
    // The screen is tested before each pause, so one that goes away while a cinematic plays ends
    // the wait with false. With no cinematic open nothing is awaited and the last line alone
    // decides.
    while (ChestOpenCinematic::IsOpen()) {
        if (!screen || !screen->IsActiveAndEnabled()) co_return false;
        co_await RealSeconds(0.05f);
    }
    co_return screen && screen->IsActiveAndEnabled();
}

}  // namespace

bool BattlePassController::IsPassChestReward(const BattlePassReward* reward) {
    // The key is matched exactly, so a reward under some other key gets no chest opening from this
    // screen.
    if (!reward) return false;
    const std::string& key = reward->rewardItemKey;
    return key == "Silver Chest" || key == "Golden Chest" || key == "Epic Chest";
}

void BattlePassController::MaybeOpenClaimedChest(const BattlePassReward* reward) {
    // An amount below 1 still opens one chest: 0 becomes 1, while 3 stays 3.
    if (IsPassChestReward(reward)) StartChestOpenChain(reward->rewardItemKey, std::max(1, reward->rewardAmount));
}

// Opens one chest and calls itself with one fewer when that cinematic is done: 3 runs as 3, 2, 1
// and ends at 0. The chain also ends if a cinematic is already open or the key names no item.
void BattlePassController::StartChestOpenChain(const std::string& chestKey, int chestsLeft) {
    if (chestsLeft <= 0 || ChestOpenCinematic::IsOpen()) return;
    const ItemData* chest = ItemDatabase::GetByItemName(chestKey);
    if (!chest) {
        Log::Warning("[BattlePass] Chest ItemData not found: {}", chestKey);
        return;
    }
    const Ref<BattlePassController> self(this);
    // The callback may run after the screen is gone, so self is tested before any member is
    // touched.
    const Action done = [this, self, chestKey, chestsLeft] {
        if (!self) return;
        RefreshHeader();
        // The closing cinematic still counts as open in the frame that calls this.
        Scheduler::After(NextFrame(), this,
                         [this, chestKey, chestsLeft] { StartChestOpenChain(chestKey, chestsLeft - 1); });
    };
    ChestOpenCinematic::PlayOwnedChest(
        Widget(this), chest, 0, "battle_pass", [chest] { return TrustedChestOpener::Open(chest, "battle_pass"); },
        done);
}

// Holds while the signed-in player, the loaded profile and the season on screen are still those
// the claim was made for.
bool BattlePassController::IsCurrentChestPresentationContext(const ConfirmedChestPresentation& entry) const {
    const std::shared_ptr<IBackendService> backend = GameServices::ActiveBackend();
    const std::shared_ptr<PlayerProfile> profile = GameServices::Player();
    return IsPassChestReward(&entry.reward) && backend && profile && _season && entry.ownerId == backend->PlayerId() &&
           entry.ownerId == profile->playerId && entry.seasonId == _season->seasonId;
}

void BattlePassController::OnInstantBattlePassClaimConfirmed(const std::string& ownerId, const std::string& seasonId,
                                                             int, bool, const BattlePassReward& reward) {
    if (!IsActiveAndEnabled()) return;
    const ConfirmedChestPresentation entry{ownerId, seasonId, reward};
    if (!IsCurrentChestPresentationContext(entry)) return;
    // The reward is queued, not opened here, because a cinematic may be playing. If the pump is
    // already running, the second call returns at once and the running loop reaches this entry.
    _confirmedChestRewards.push_back(entry);
    (void)OpenConfirmedChestsSequentiallyAsync();
}

Task<> BattlePassController::OpenConfirmedChestsSequentiallyAsync() {
    if (_confirmedChestOpenPumpInFlight) co_return;
    const Ref<BattlePassController> self(this);
    _confirmedChestOpenPumpInFlight = true;
    while (self && !_confirmedChestRewards.empty()) {
        // Leaving before the pop keeps the entry queued, and OnEnable starts the pump again for
        // it.
        if (!co_await WaitForChestCinematicAsync(self)) break;
        const ConfirmedChestPresentation entry = _confirmedChestRewards.front();
        _confirmedChestRewards.pop_front();
        // Account or season can change during the wait, so the check made on queueing is repeated
        // and a stale entry is dropped.
        if (!IsCurrentChestPresentationContext(entry)) continue;
        MaybeOpenClaimedChest(&entry.reward);
        co_await NextFrame();
        if (!co_await WaitForChestCinematicAsync(self)) break;
    }
    if (self) _confirmedChestOpenPumpInFlight = false;
}

}  // namespace qv
