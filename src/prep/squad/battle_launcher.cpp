/*
 * Takes a squad from the battle button to the battle scene, and decides what the player sees when
 * the start is refused. Launch locks the screen and runs LaunchAsync, where a raid reserves an
 * attempt and any other battle with a backend asks for approval. After either wait the launch
 * generation is checked, so an answer to an abandoned launch is dropped. What was granted is left
 * in RaidContext or BattleApprovalGate before the scene loads, while HandleRefusal chooses between
 * a redirect, a dialog, a retry and a toast.
 */
#include "prep/squad/battle_launcher.h"

#include "analytics/analytics_tracker.h"
#include "analytics/retention_telemetry.h"
#include "app/audio_manager.h"
#include "app/boot/boot_controller.h"
#include "app/game_services.h"
#include "app/scene_loader.h"
#include "arena/ladder_manager.h"
#include "arena/pvp_context.h"
#include "arena/rules/arena_combat_snapshot_contract.h"
#include "backend/backend_service.h"
#include "backend/server_session.h"
#include "base/log.h"
#include "base/scope_exit.h"
#include "base/strings.h"
#include "battle/fight/battle_stage_authority.h"
#include "battle/scene/battle_approval_gate.h"
#include "campaign/campaign_context.h"
#include "core/records/battle_records.h"
#include "economy/energy_manager.h"
#include "economy/energy_redirect_dialog.h"
#include "engine/scene/scenes.h"
#include "events/boss/boss_context.h"
#include "prep/battle_choice.h"
#include "prep/squad/battle_start_refusal.h"
#include "prep/squad/squad_memory.h"
#include "raid/raid_backend.h"
#include "raid/raid_context.h"
#include "raid/raid_entry_preflight.h"
#include "raid/raid_manager.h"
#include "ui/common/system_popup_controller.h"
#include "ui/common/toast.h"

namespace qv {
namespace {

using Arena = ArenaCombatSnapshotContract;

void HideRetryPopup() { SystemPopupController::HideNetwork(SystemPopupController::BattleStartOwner); }

// Tells the player why not, when the party may not fight.
bool CheckParty(const SquadSelection& squad) {
    if (const std::string reason = squad.PartyBlockReason(); !reason.empty()) {
        BattleLauncher::CountPartyRefusal(squad);
        Toast::Show(reason, 3);
        return false;
    }
    const Arena::HeroIds unsupported = Arena::UnsupportedHeroIds(squad.SelectedHeroAssetIds());
    // Unsupported heroes block only an arena match; in other battles the list is ignored.
    if (!PvPContext::IsActiveMatch() || unsupported.empty()) return true;
    Toast::Show(Arena::UnsupportedHeroMessage(unsupported, false), 5);
    return false;
}

// The order matters: an arena opponent comes before an active boss, and both before the campaign's
// selection. An empty id means that nothing is chosen, and BuildBattleSubmission then returns
// null.
std::string ChosenStageId() {
    if (const auto opponent = PvPContext::Opponent()) return std::string(Arena::kStagePrefix) + opponent->opponentId;
    if (BossContext::IsActive()) return BossContext::GetStageId();
    if (!CampaignContext::SelectedChapter() || !CampaignContext::SelectedStage()) return {};
    return BattleStageAuthority::Resolve(CampaignContext::SelectedChapter(), CampaignContext::SelectedStage(),
                                         GameServices::ActiveBackend().get(), GameServices::Player().get());
}

// An attempt that will not be fought is closed with no damage, or it would hold its heroes.
Task<> ReleaseRaidReservationAsync(std::shared_ptr<IRaidBackend> backend, std::string ticket,
                                   std::vector<std::string> party) {
    // The caller does not await this task, so a fault is logged here and goes no further. For the
    // same reason the arguments are taken by value: the caller's frame may be gone before the
    // backend answers.
    try {
        // Only a backend with this interface is given the ticket, and it is told of the submission
        // before it is sent.
        if (auto* journalled = dynamic_cast<IRaidSubmissionRecoveryBackend*>(backend.get())) {
            journalled->StageAttemptSubmission(ticket, 0, party);
            co_await journalled->SubmitAttemptAsync(ticket, 0, party);
        } else {
            co_await backend->SubmitAttemptAsync(0, party);
        }
    } catch (const std::exception& fault) {
        Log::Warning("[HeroSelector] Deferred raid reservation cleanup: {}", fault.what());
    }
}

void ReturnToArenaAfterStaleStart(const BattleStartRefusal& refusal, const std::string& ownerPlayerId,
                                  const std::string& stageId) {
    AnalyticsTracker::Track("arena_stale_target_redirect",
                            {{"error_code", refusal.code}, {"source", "hero_select_begin"}});
    if (refusal.IsDefenderUnavailable()) {
        // Undoes the prefix that ChosenStageId put on: the prefix followed by "p7" gives "p7". An
        // id without the prefix is passed on as an empty name.
        const bool named = stageId.starts_with(Arena::kStagePrefix);
        LadderManager::MarkAttackTargetTemporarilyUnavailable(ownerPlayerId,
                                                              named ? stageId.substr(Arena::kStagePrefix.size()) : "");
    }
    // The approval and the match are cleared before the load, so the arena scene does not start
    // with the old match still active.
    BattleApprovalGate::Clear();
    PvPContext::Clear();
    Toast::Show("Arena rankings changed. Opponents were refreshed.", 3.5f);
    Scenes::Load("QV_Arena_Pro");
}

}  // namespace

// A server takes the energy itself, with its approval.
bool BattleLauncher::PayEnergyOnDevice() {
    if (PvPContext::IsActiveMatch() || !GameServices::IsOffline()) return true;
    const int cost = BattleChoice::CurrentBattleEnergyCost();
    // TryConsume both tests and spends, so it must run once for each start. A cost of 0 returns
    // true without calling it.
    if (cost <= 0 || EnergyManager::TryConsume(cost)) return true;
    RetentionTelemetry::ReportEnergyBlocked("battle_start_local", cost);
    if (!EnergyRedirectDialog::TryShowForBlockedBattle(cost)) Toast::Show("Not enough Energy!", 2.5f);
    return false;
}

std::shared_ptr<BattleSubmission> BattleLauncher::BuildBattleSubmission(const SquadSelection& squad) {
    auto submission = std::make_shared<BattleSubmission>();
    submission->stageId = ChosenStageId();
    submission->heroInstanceIds = squad.SelectedHeroAssetIds();
    if (submission->stageId.empty() || submission->heroInstanceIds.empty()) return nullptr;
    if (PvPContext::IsActiveMatch()) Arena::PopulateCapabilities(*submission);
    return submission;
}

void BattleLauncher::CountPartyRefusal(const SquadSelection& squad) {
    // Only the raid's own party rule is counted; a refusal for another reason passes uncounted.
    if (!squad.RaidPartyBlockReason().empty())
        RaidEntryPreflight::TrackStartBlockReason("party_select", "full_raid_party_required");
}

void BattleLauncher::Launch(const SquadSelection& squad) {
    // CheckParty comes last because it may show a toast, which a second press during a launch
    // should not cause.
    if (_launching || !squad.HasLeader() || !CheckParty(squad)) return;
    SetLaunching(true);
    LaunchAsync(squad, ++_launchGeneration);
}

void BattleLauncher::OnDisable() {
    // Moving the generation on outdates a waiting launch even if the screen is enabled and used
    // again: launch 1 waits, this makes it 2, the next launch is 3, and the answer for 1 no longer
    // matches. The flag is cleared directly, so OnLaunchingChanged is not raised here.
    ++_launchGeneration;
    _launching = false;
    HideRetryPopup();
}

bool BattleLauncher::LaunchIsCurrent(int generation) const {
    // IsAlive is asked first, as the component may have been destroyed during a wait.
    return IsAlive() && IsActiveAndEnabled() && _launching && generation == _launchGeneration;
}

void BattleLauncher::SetLaunching(bool launching) {
    // The flag changes before the event, so listeners that ask IsLaunching get the new value.
    _launching = launching;
    OnLaunchingChanged.Raise();
}

Task<> BattleLauncher::LaunchAsync(SquadSelection squad, int generation) {
    // The screen has no back key, so every way out but the battle must unlock its buttons: a fault too.
    bool leaving = false;
    // The generation check keeps an outdated launch from unlocking the buttons of a newer one.
    const ScopeExit unlock([&] {
        if (!leaving && LaunchIsCurrent(generation)) SetLaunching(false);
    });

    const bool raid = RaidContext::IsActive();
    // A raid that is refused returns before the party is stored. Other battles store it before
    // asking, so it stays remembered even when the start is refused.
    if (raid && !co_await ReserveRaidAttemptAsync(squad.FilledSlotIds(), generation)) co_return;
    squad.StoreParty();
    SquadMemory::Remember(squad.slots);
    // An approval left from an earlier battle must not carry over, and a raid or a start without a
    // backend notes no new one below.
    BattleApprovalGate::Clear();

    if (!raid && GameServices::ActiveBackend()) {
        const std::shared_ptr<BattleSubmission> verification = BuildBattleSubmission(squad);
        // Energy is spent only after approval, so a refused start costs nothing on the device. A
        // null submission is answered with false, so the lines below can rely on `verification`.
        if (!co_await RequestApprovalAsync(verification, generation) || !PayEnergyOnDevice()) co_return;
        const auto server = GameServices::Server();
        BattleApprovalGate::NoteApproved(verification->stageId, GameServices::ActiveBackend()->PlayerId(),
                                         server ? server->AccountGeneration() : 0, verification->heroInstanceIds,
                                         verification->fightSeed);
    }
    HideRetryPopup();
    AudioManager::PlayButtonClick();
    SceneLoader::GoToBattle();
    // When the battle scene does not exist this stays false, and the scope exit unlocks the
    // buttons.
    leaving = Scenes::Exists(SceneLoader::SCENE_BATTLE);
}

Task<bool> BattleLauncher::ReserveRaidAttemptAsync(std::vector<std::string> party, int generation) {
    // Held across the wait, so that an attempt no longer wanted is released to the backend that
    // was current when it was requested.
    const std::shared_ptr<IRaidBackend> backend = RaidManager::Backend();
    std::optional<RaidAttemptTicket> ticket;
    try {
        ticket = co_await RaidManager::BeginAttemptAsync(party);
    } catch (const std::exception& fault) {
        Log::Warning("[HeroSelector] Raid attempt could not start: {}", fault.what());
    }

    const bool granted = ticket && ticket->success && !ticket->ticket.empty();
    // The launch was abandoned during the wait, so the player is told nothing. A granted attempt
    // is handed back without waiting for the result.
    if (!LaunchIsCurrent(generation) || !RaidContext::IsActive() || RaidManager::Backend() != backend) {
        if (granted) ReleaseRaidReservationAsync(backend, ticket->ticket, party);
        co_return false;
    }
    if (!granted) {
        RaidEntryPreflight::TrackStartBlockReason("party_confirm",
                                                  RaidEntryPreflight::TicketBlockReason(ticket ? &*ticket : nullptr));
        Toast::Show(OrElse(ticket ? ticket->message : "", "Could not start raid attempt"), 2.5f);
        co_return false;
    }
    // A dynamic cap above 0 wins over the plain one: 3000 against 5000 gives 3000, while 0 against
    // 5000 gives 5000.
    RaidContext::AuthorizeAttempt(ticket->ticket, ticket->remainingPoolHP, ticket->partyPower,
                                  ticket->dynamicDamageCap > 0 ? ticket->dynamicDamageCap : ticket->damageCap,
                                  ticket->startRemainingPoolHP, ticket->startPoolFraction);
    RaidContext::SetAttemptFightSeed(ticket->fightSeed);
    // Acknowledged only once RaidContext holds the ticket and the seed.
    RaidManager::AcknowledgeAttemptBegin(ticket->ticket);
    co_return true;
}

Task<bool> BattleLauncher::RequestApprovalAsync(std::shared_ptr<BattleSubmission> verification, int generation) {
    // Nothing is sent, so the server's last error would be that of an earlier start.
    if (!verification) {
        HandleRefusal({}, {}, {});
        co_return false;
    }

    // Remembers who is asking. If the account has changed by the time the answer comes, even an
    // approval is dropped.
    const AccountFence account = AccountFence::Capture();
    bool approved = false;
    try {
        approved = co_await account.backend->BeginBattle(verification);
    } catch (const std::exception& fault) {
        // A fault leaves `approved` false, so it continues below like a refusal.
        Log::Warning("[HeroSelector] Battle verification failed: {}", fault.what());
    }
    if (!LaunchIsCurrent(generation) || !account.IsCurrent()) co_return false;
    if (approved) co_return true;

    BattleStartRefusal refusal;
    // Without a server the refusal stays blank, and HandleRefusal still deals with it.
    if (const auto server = GameServices::Server()) {
        refusal = {server->LastBattleStartErrorCode(), server->LastBattleStartErrorMessage()};
    }
    HandleRefusal(refusal, account.playerId, verification->stageId);
    co_return false;
}

void BattleLauncher::HandleRefusal(const BattleStartRefusal& refusal, const std::string& ownerPlayerId,
                                   const std::string& stageId) {
    HideRetryPopup();
    if (refusal.code == "tutorial_result_recovered") return RouteRecoveredTutorial();
    // Tested before the general retry, since a stale target calls for new opponents and not for
    // the same request again. Outside an arena match the code is treated like any other.
    if (PvPContext::IsActiveMatch() && refusal.IsStaleArenaStartCode()) {
        return ReturnToArenaAfterStaleStart(refusal, ownerPlayerId, stageId);
    }
    if (refusal.ShouldShowBattleStartRetry()) {
        // Raises an event instead of launching again, because the launcher keeps no squad of its
        // own.
        return ShowRetry("Battle could not start", refusal.BattleStartFailureMessage(), [this] { OnRetry.Raise(); });
    }
    if (refusal.code == "not_enough_energy") {
        const int cost = BattleChoice::CurrentBattleEnergyCost();
        // The block is reported here only when the dialog did not open, and the toast below then
        // tells the player. PayEnergyOnDevice reports before it tries its dialog.
        if (EnergyRedirectDialog::TryShowForServerBlockedStart(GameServices::ActiveBackend().get(), cost)) return;
        RetentionTelemetry::ReportEnergyBlocked("battle_start_server", cost);
    }
    Toast::Show(refusal.BattleStartFailureMessage(), 4.5f);
}

void BattleLauncher::RouteRecoveredTutorial() {
    if (BootController::TryRouteToStage2Select()) return;
    // Retrying calls this method again, so the popup returns until the route succeeds.
    ShowRetry("Tutorial could not continue",
              "Your first victory is safe, but Stage 2 could not be opened. Please retry.",
              [this] { RouteRecoveredTutorial(); });
}

void BattleLauncher::ShowRetry(const std::string& title, const std::string& body, Action onRetry) {
    // The popup may outlast this component, and `onRetry` captures a bare `this`, so `self` is
    // tested before it runs. Hiding comes first because the action may put up a new retry popup,
    // which a later hide would remove.
    SystemPopupController::ShowRetry(title, body, "RETRY", [self = Ref<BattleLauncher>(this), onRetry] {
        HideRetryPopup();
        if (self) onRetry();
    });
}

}  // namespace qv
