/*
 * Turns the server's answer about a battle into its effects on the client, at most once for each
 * settlement until the account is forgotten. A live battle comes in through the observer and an
 * unfinished one through the recovery; both build a SettledBattle and pass it to Settle. Settle
 * claims the identity, applies the snapshot or the stage progress, informs the tutorial and
 * decides between publishing the profile and asking for a refresh. Notices come afterwards and
 * wait in a single slot while the boot scene is active. Both entries capture the account before
 * they wait and drop the effects if it has changed.
 */
#include "app/services/battle_settlement.h"

#include "analytics/battle_telemetry.h"
#include "app/scene_loader.h"
#include "app/services/settled_battle.h"
#include "backend/server_session.h"
#include "base/log.h"
#include "base/scope_exit.h"
#include "base/strings.h"
#include "base/time.h"
#include "battle/rules/refused_result_texts.h"
#include "campaign/dungeon_progress_store.h"
#include "core/profile/player_profile.h"
#include "core/profile/trusted_profile_snapshot.h"
#include "economy/player_level_manager.h"
#include "engine/scene/scenes.h"
#include "offers/forge_offer_window.h"
#include "tutorial/tutorial_director.h"
#include "ui/common/toast.h"

namespace qv {
namespace {

constexpr float kNoticeSeconds = 6;

// What differs between settling a running battle and a recovered one.
struct Wording {
    const char* confirmationFailed;
    const char* snapshotDeferred;
    const char* consequencesFailed;
    const char* tutorialFailed;
    const char* tutorialResultSource;
    const char* tutorialProfileSource;
};

// The texts are matched to the members by position. All are plain strings, so a swapped pair would
// compile and only show up in the logs or the tutorial's sources.
constexpr Wording kLive{"[GameServices] Battle confirmation telemetry failed: ",
                        "[GameServices] Battle snapshot apply deferred to refresh: ",
                        "[GameServices] Live battle consequences failed safely: ",
                        "[GameServices] Tutorial settlement reconciliation failed: ",
                        "live_battle_settlement",
                        "live_battle_profile"};
constexpr Wording kRecovered{"[GameServices] Recovered battle confirmation telemetry failed: ",
                             "[GameServices] Recovered battle snapshot deferred to refresh: ",
                             "[GameServices] Recovered battle consequences failed safely: ",
                             "[GameServices] Recovered tutorial settlement failed safely: ",
                             "pending_battle_result",
                             "pending_battle_profile"};

void RequestRefresh() { GameServices::Instance()->RequestTrustedProfileRefreshAfterProgression(); }

bool HasPendingBattleResult() { return GameServices::Server() && GameServices::Server()->HasPendingBattleResult(); }

// Turns an empty task or an exception into an ordinary failed result, so the observer has one path
// for every answer.
Task<BattleResult> AnswerOrFailure(Task<BattleResult> settlement) {
    if (!settlement) {
        co_return {.errorCode = "empty_result", .errorMessage = "The battle service returned no result"};
    }
    try {
        co_return co_await settlement;
    } catch (const std::exception& fault) {
        Log::Warning("[GameServices] Live battle settlement remains durable after exception: {}", fault.what());
        co_return {.errorCode = "client_settlement_exception", .errorMessage = fault.what()};
    }
}

// A snapshot that cannot be merged now comes again with the next refresh.
bool ApplySnapshot(const SettledBattle& battle, const Wording& wording) {
    const auto& snapshot = battle.result.trustedProfile;
    const bool usable = snapshot && snapshot->success;
    // The order matters: the snapshot is dereferenced only once it is known to be usable, and
    // applied only if no optimistic upgrade asks for a delay.
    const bool applied =
        usable && !OptimisticUpgradeCoordinator::ShouldDeferAuthoritativeSnapshot(*GameServices::Player(), *snapshot) &&
        RunOrWarn(wording.snapshotDeferred,
                  [&] { PlayerLevelManager::ApplyAuthoritativeSnapshot(*snapshot, battle.result.levelReward); });
    // A usable snapshot that was put off or failed leads to a refresh, and so does an accepted
    // battle that came without one. A refused battle without a snapshot has nothing to fetch.
    if (!applied && (usable || battle.IsAccepted())) RequestRefresh();
    return applied;
}

bool ProjectStageProgress(const SettledBattle& battle, PlayerProfile& profile) {
    // Only a live, saved victory is projected onto the profile. A recovered battle relies on its
    // snapshot or on a refresh.
    if (battle.recovered || !battle.IsSavedVictory() || battle.result.dungeonProgressSuperseded) return false;
    bool projected = false;
    RunOrWarn("[GameServices] Verified battle projection will use profile refresh: ", [&] {
        for (const std::string& stageId : {battle.context.gameplayStageId, battle.context.progressionStageId}) {
            if (stageId.empty()) continue;
            profile.ApplyVerifiedStageProgress(stageId, battle.Stars());
            // Set as soon as one stage is written. If the second stage or the dungeon store then
            // throws, the method still answers true, because the profile has changed.
            projected = true;
        }
        // Must follow the loop, since the store is filled from the profile that the loop has just
        // updated.
        if (battle.context.dungeonChapter) DungeonProgressStore::SaveFromProfile(profile);
    });
    return projected;
}

// True when stage progress was put on the profile.
bool ApplyLiveBattleSettlementConsequences(const SettledBattle& battle) {
    PlayerProfile& profile = *GameServices::Player();
    const bool projected = ProjectStageProgress(battle, profile);
    RunOrWarn("[GameServices] Battle completion telemetry failed safely: ",
              [&] { battle.TrackCompletion(profile.gold); });
    // What follows is for accepted defeats only; the completion above is tracked for the other
    // outcomes too.
    if (battle.submission.victory || !battle.IsAccepted()) return projected;
    RunOrWarn("[GameServices] Defeat offer projection failed safely: ", [&] {
        // Chapter and stage are raised to at least 1, so a context with 0 for both is reported as
        // chapter 1, stage 1.
        ForgeOfferWindow::NotifyCampaignDefeat(profile, std::max(1, battle.context.chapterNumber),
                                               std::max(1, battle.context.stageNumber), battle.submission.stageId,
                                               battle.submission.analyticsBattleType);
    });
    return projected;
}

void TellTutorial(const SettledBattle& battle, const Wording& wording, bool snapshotApplied) {
    if (!battle.submission.analyticsFirstTutorialBattle) return;
    const bool confirmed = TutorialDirector::OnServerConfirmedBattleResult(battle.submission.stageId, battle.result,
                                                                           wording.tutorialResultSource);
    // The fallback reads progress from the profile, which is of use only if this settlement has
    // just brought a snapshot into it.
    if (!confirmed && snapshotApplied) {
        TutorialDirector::ReconcileServerConfirmedProgress(wording.tutorialProfileSource, false);
    }
}

}  // namespace

Task<BattleResult> BattleSettlement::ObserveLiveBattleSettlementCoreAsync(
    Task<BattleResult> settlement, std::shared_ptr<BattleSubmission> submission, float started,
    GameServices::LiveBattleSettlementContext context) {
    // Captured before the wait, like the analytics owner below, because the signed-in account may
    // be another one when the answer arrives.
    const AccountFence owner = AccountFence::Capture();
    context.analyticsOwnerPlayerId = AnalyticsTracker::CaptureActiveBattleOwnerPlayerId(submission->analyticsBattleId);
    BattleResult result = co_await AnswerOrFailure(settlement);
    // Filled in before the account check, so even a caller whose account has changed gets a result
    // that names its stage.
    result.stageId = OrElse(result.stageId, submission->stageId);
    if (!owner.IsCurrent()) co_return result;

    const SettledBattle battle{.submission = *submission,
                               .result = result,
                               .context = context,
                               .ownerPlayerId = owner.playerId,
                               .pendingOutbox = HasPendingBattleResult(),
                               .elapsedSeconds = std::max(0.0f, Time::Realtime() - started)};
    // A false answer means that the settlement is deferred, has no identity or was handled before,
    // and then the player is not told again.
    if (Settle(battle)) {
        NotifyFactionBattleProgress(battle);
        NotifyTerminalRejectedVictory(battle);
    }
    co_return result;
}

Task<> BattleSettlement::RecoverPendingBattleResultAsync(NotifyPlayer notify) {
    // The boot can stop waiting for this coroutine while it runs on, so a second call may arrive
    // in the middle. The flag turns that call away.
    if (_recoveringPendingBattle || !HasPendingBattleResult()) co_return;
    const AccountFence owner = AccountFence::Capture();
    _recoveringPendingBattle = true;
    const ScopeExit finish([&] {
        // Cleared before the call below, which would otherwise be turned away by its own guard.
        _recoveringPendingBattle = false;
        // The next account's own recovery was turned away while this one ran.
        if (!owner.IsCurrent() && GameServices::Player()) RecoverPendingBattleResultAsync(notify);
    });

    const std::optional<BattleResult> result = co_await GameServices::Server()->RecoverPendingBattleResult();
    if (!result) co_return;
    if (!owner.IsCurrent()) {
        co_return Log::Warning("[GameServices] Ignored recovered battle settlement after account change.");
    }
    SettledBattle battle = SettledBattle::FromRecovered(*result, owner.playerId);
    battle.pendingOutbox = HasPendingBattleResult();
    if (!Settle(battle)) co_return;
    // Listeners may throw; the wrapper keeps that from cutting off the notices below.
    RunOrWarn("[GameServices] A recovered battle's listener failed safely: ",
              [&] { RecoveredBattleSettled().RaiseOrThrow(*result); });

    const bool factionNotice = NotifyFactionBattleProgress(battle);
    // The refused victory is checked first on purpose of order: it is announced even with
    // NotifyPlayer::No, as is faction progress. That setting silences only the two general toasts
    // below.
    if (NotifyTerminalRejectedVictory(battle) || notify == NotifyPlayer::No) co_return;
    if (!factionNotice && result->success) {
        Toast::Show("Previous battle rewards recovered.", 3.5f);
    } else if (result->energyRefunded) {
        Toast::Show("The battle expired, so its energy was restored.", 4);
    }
}

Event<const BattleResult&>& BattleSettlement::RecoveredBattleSettled() {
    static Event<const BattleResult&> event;
    return event;
}

bool BattleSettlement::Settle(const SettledBattle& battle) {
    // An answer that is not final must not be claimed, or the final one would later be taken for a
    // duplicate.
    if (!battle.IsTerminalBattleSettlement()) {
        RunOrWarn("[GameServices] Deferred battle telemetry failed: ", [&] { battle.TrackDeferredBattleSettlement(); });
        return false;
    }
    // Claimed before the first effect. The steps below catch their own failures and the claim is
    // not given back, so a failed step is made up for by a refresh and not by settling again.
    if (!TryClaimBattleSettlement(battle)) return false;

    const Wording& wording = battle.recovered ? kRecovered : kLive;
    RunOrWarn(wording.confirmationFailed, [&] { battle.TrackConfirmation(); });
    const bool snapshotApplied = ApplySnapshot(battle, wording);

    // Offline, the battle scene settles the rewards itself.
    bool projected = false;
    // Offline the left side is already true, so the consequences are skipped, projected stays
    // false and no refresh is requested here.
    const bool sound = GameServices::IsOffline() || RunOrWarn(wording.consequencesFailed, [&] {
                           projected = ApplyLiveBattleSettlementConsequences(battle);
                       });
    const bool optimistic = HasOptimisticWorkPending();
    // Progress projected while optimistic work is pending is not published on its own account but
    // refreshed from the server. With no such work, the same projection is published below without
    // a refresh.
    if (!sound || (projected && optimistic)) RequestRefresh();

    RunOrWarn(wording.tutorialFailed, [&] { TellTutorial(battle, wording, snapshotApplied); });
    if (snapshotApplied || (projected && !optimistic)) GameServices::Instance()->PublishAuthoritativeProfileApplied();
    return true;
}

bool BattleSettlement::TryClaimBattleSettlement(const SettledBattle& battle) {
    const std::string settlementId = battle.SettlementId();
    // Without an identity a repeat could not be recognised, so nothing is applied at all.
    if (settlementId.empty()) {
        Log::Warning(
            "[GameServices] Terminal battle settlement had no stable identity; client consequences were left to "
            "profile recovery.");
        return false;
    }
    // The insertion succeeds only for a new key. Owner "p1" with settlement "s9" gives "p1|s9":
    // the first call answers true and a repeat false. An empty owner gives "local|s9".
    return _finalizedBattleSettlements.insert(OrElse(battle.ownerPlayerId, "local") + "|" + settlementId).second;
}

bool BattleSettlement::NotifyFactionBattleProgress(const SettledBattle& battle) {
    const int scene = battle.context.battleSceneHandle;
    // Handle 0 stands for no known battle scene and never matches, so the notice is shown. It is
    // left out while the battle's own scene is still active.
    const bool resultPanelShowsIt = scene != 0 && scene == Scenes::Active().id;
    const std::string notice = battle.FactionProgressNotice();
    if (notice.empty() || resultPanelShowsIt) return false;
    PresentOrQueueBattleSettlementNotice(notice);
    return true;
}

bool BattleSettlement::NotifyTerminalRejectedVictory(const SettledBattle& battle) {
    if (!battle.submission.victory || battle.IsSavedVictory()) return false;
    PresentOrQueueBattleSettlementNotice(
        RefusedResultTexts::Notice(battle.result.errorCode, battle.result.energyRefunded));
    return true;
}

void BattleSettlement::PresentOrQueueBattleSettlementNotice(std::string message) {
    // There is one slot, so a newer notice replaces one that is still waiting. The owner is stored
    // with it for the check at display time.
    _pendingBattleSettlementNotice = std::move(message);
    _pendingBattleSettlementNoticeOwner = GameServices::SignedInPlayerId();
    TryPresentPendingBattleSettlementNotice();
}

void BattleSettlement::TryPresentPendingBattleSettlementNotice() {
    // A notice that waited through an account change is dropped, not shown to the next player.
    if (_pendingBattleSettlementNoticeOwner != GameServices::SignedInPlayerId()) _pendingBattleSettlementNotice.clear();
    if (_pendingBattleSettlementNotice.empty() || Scenes::ActiveName() == SceneLoader::SCENE_BOOT) return;
    const bool shown = RunOrWarn("[GameServices] Queued battle result notice remains pending: ",
                                 [&] { Toast::Show(_pendingBattleSettlementNotice, kNoticeSeconds); });
    // Cleared only after the toast was shown. In the boot scene, or after a failure, the text
    // stays for the next call.
    if (shown) _pendingBattleSettlementNotice.clear();
}

void BattleSettlement::ForgetAccount() {
    // The running-recovery flag is left alone: that recovery clears it when it ends and then
    // starts one for the new account.
    _finalizedBattleSettlements.clear();
    _pendingBattleSettlementNotice.clear();
}

}  // namespace qv
