/*
 * Leaves a battle by the route its kind needs. GiveUp first notes the retreat, then tries the
 * raid, then the ladder match, and last the plain exit to the arena or the map. The ladder path is
 * the one that waits for an answer, and it can call the exit off, which takes the retreat note
 * back and restores the game's speed.
 */
#include "battle/scene/battle_exit.h"

#include "battle/fight/battle_manager.h"

#include "analytics/battle_telemetry.h"
#include "app/game_services.h"
#include "app/scene_loader.h"
#include "arena/ladder_manager.h"
#include "arena/pvp_context.h"
#include "backend/server_session.h"
#include "base/collections.h"
#include "base/log.h"
#include "base/strings.h"
#include "base/time.h"
#include "core/records/arena_records.h"
#include "engine/scene/scenes.h"
#include "events/boss/boss_context.h"
#include "raid/raid_manager.h"
#include "ui/common/system_popup_controller.h"
#include "ui/common/toast.h"

namespace qv {
namespace {

constexpr float kToastSeconds = 4;

// With these the server client has kept the result, and will deliver it.
constexpr std::string_view kDurablyPendingCodes[] = {"transport_transient",
                                                     "economy_recovery_pending",
                                                     "parse_error",
                                                     "cloudscript_error",
                                                     "player_resource_lock_unavailable",
                                                     "raid_processing",
                                                     "raid_storage_unavailable",
                                                     "transport_error",
                                                     "timeout",
                                                     "arena_result_too_early",
                                                     "user_data_throttle",
                                                     "resource_recovery_pending",
                                                     "player_resource_processing",
                                                     "arena_lock_unavailable",
                                                     "arena_processing"};

// Without a server client nothing can be pending, so offline a failed result is never treated as
// saved.
bool IsDurablyPendingArenaResult(const LadderAttackResult& result) {
    return GameServices::Server() && !result.success && Contains(kDurablyPendingCodes, result.errorCode);
}

// What must still hold when the backend answers.
struct ArenaExitSnapshot {
    // The initialisers run where the snapshot is constructed, so it must be made before the wait
    // it guards.
    int sceneHandle = Scenes::Active().id;
    AccountFence account = AccountFence::Capture();
    std::shared_ptr<LadderEntry> target = PvPContext::LadderTarget();

    // The target is compared by pointer, so another entry for the same player counts as a
    // different match. A missing target or a blank player id fails at once, which stops a give-up
    // before anything is submitted.
    bool IsCurrent() const {
        return Scenes::Active().id == sceneHandle && account.IsCurrent() && target && !IsBlank(target->playerId) &&
               PvPContext::LadderTarget() == target;
    }
};

// The result is recorded before ReturnToArena, because that clears PvPContext.
void CompleteArenaExit(const std::string& reason) {
    AnalyticsTracker::TrackBattleExit(reason);
    PvPContext::RecordResult(0, false);
    BattleExit::ReturnToArena();
}

// Returns true when the player has left or the scene is no longer this one, and false when the
// fight goes on. Three answers are told apart: a success leaves, a failure with a pending code
// leaves with a notice, and any other failure resumes the fight.
Task<bool> GiveUpLadderMatch() {
    // Read before the scale is set to 0 below, so that a resumed fight runs at the speed it had on
    // entry, not at a fixed 1.
    const float timeScale = Time::Scale();
    // The player stays: the fight's log goes on as if they had never asked to leave, so that a victory still counts.
    const auto fightOn = [timeScale](const std::string& message) {
        // Undoes the NoteRetreat that GiveUp made before it came here.
        if (BattleManager* battle = BattleManager::Instance()) battle->WithdrawRetreat();
        Time::SetScale(timeScale);
        Toast::Show(message, kToastSeconds);
        return false;
    };
    const ArenaExitSnapshot snapshot;
    if (!snapshot.IsCurrent()) co_return fightOn("Arena retreat could not be prepared. Please try again.");

    // The fight stands still while the backend is asked, so it cannot be decided in the meantime.
    Time::SetScale(0);
    LadderAttackResult result;
    try {
        // If this throws, result keeps its default values and goes through the same checks as an
        // answer from the backend.
        result = co_await LadderManager::SubmitAttackResult(false);
    } catch (const std::exception& fault) {
        Log::Warning("[Arena] Give-up settlement threw before it could be presented: {}", fault.what());
    }
    // The scene, account or opponent changed during the wait, so the answer no longer concerns
    // what is on screen. Nothing is shown, recorded or loaded for it.
    if (!snapshot.IsCurrent()) co_return true;
    if (!result.success && !IsDurablyPendingArenaResult(result)) {
        co_return fightOn(IsBlank(result.errorMessage) ? "Arena retreat could not be verified. Please try again."
                                                       : result.errorMessage);
    }
    if (!result.success) Toast::Show("Arena defeat saved. The result will sync automatically.", kToastSeconds);
    // The two reasons keep a confirmed defeat apart in the analytics from one that is still to be
    // delivered.
    CompleteArenaExit(result.success ? "give_up" : "arena_give_up_pending");
    co_return true;
}

}  // namespace

const char* BattleExit::MapScene() {
    return BossContext::IsActive() ? SceneLoader::SCENE_BOSSSTAGESELECT : SceneLoader::SCENE_STAGESELECT;
}

void BattleExit::ReturnToArena() {
    // GiveUpLadderMatch arrives here with the scale at 0, and without this the arena would load
    // with time stopped.
    Time::SetScale(1);
    SystemPopupController::HideNetwork(SystemPopupController::BattleStartOwner);
    PvPContext::Clear();
    Scenes::Load(kArenaScene);
}

bool BattleExit::TryConcludeRaidAttempt() {
    return RaidManager::FinalizeOrStageZeroAndReturnToLobby("raid_retreat_controller_missing");
}

Task<bool> BattleExit::GiveUp() {
    // The fight's log ends where the player left, so that a replay stops there too.
    if (BattleManager* battle = BattleManager::Instance()) battle->NoteRetreat();
    // This runs before the ladder check because a concluded raid is already loading its lobby. No
    // other scene may be loaded after it.
    const bool raidConcluded = TryConcludeRaidAttempt();
    // The ladder path manages the time scale itself, so it must branch off before the reset to 1
    // below.
    if (!raidConcluded && PvPContext::IsLadderMatch()) co_return co_await GiveUpLadderMatch();
    Time::SetScale(1);
    if (raidConcluded) co_return true;
    AnalyticsTracker::TrackBattleExit("give_up");
    // Online the battle stays approved until the server settles it; unsettled, it would refuse every other start.
    if (const auto server = GameServices::Server()) server->SettleAbandonedBattle();
    // Ladder matches have returned by now, so this covers the other arena matches.
    if (PvPContext::IsActiveMatch()) {
        ReturnToArena();
    } else {
        Scenes::Load(MapScene());
    }
    co_return true;
}

}  // namespace qv
