// What the lobby's buttons do. Each action belongs to the visit of the screen that started it: an answer that comes
// after the screen was left is dropped.
#include "app/scene_loader.h"
#include "base/clock.h"
#include "base/log.h"
#include "raid/lobby/raid_lobby_controller.h"
#include "raid/raid_boss_database.h"
#include "raid/raid_combat_controller.h"
#include "raid/raid_context.h"
#include "raid/raid_entry_preflight.h"
#include "raid/raid_manager.h"
#include "raid/rules/raid_entry_rules.h"
#include "raid/rules/raid_result_texts.h"
#include "ui/common/back_key.h"
#include "ui/common/confirm_popup.h"
#include "ui/common/toast.h"

namespace qv {

// The outcome is stored before the flag goes up. ShowResultPopupIfAny needs both and lowers only
// the flag, so LastOutcome keeps its value after the popup has been shown.
void RaidLobbyController::RememberResult(const RaidAttemptOutcome& outcome) {
    RaidCombatController::LastOutcome() = outcome;
    RaidCombatController::HasUnseenResult = true;
}

// A Normal raid starts at once, and a Hard one only from the popup's confirm button. The flag
// _startingRaid is not raised here but in StartRaid, so a Hard popup that is cancelled leaves
// nothing to undo.
void RaidLobbyController::OnStart() {
    if (_startingRaid) return;
    if (RaidManager::HasPendingAttemptSubmission()) {
        RaidEntryPreflight::TrackStartBlockReason("lobby_summon", "attempt_submission_pending",
                                                  _lastStatus ? &*_lastStatus : nullptr);
        return Toast::Show("Saving the previous raid attempt. Please wait.");
    }
    // The scope is only tested here and not passed on. StartRaid captures its own, since a Hard
    // popup may stay open while the account changes.
    if (!CaptureRaidStatusAccountScope()) return Toast::Show("Raid service is unavailable. Please try again.");
    const RaidDifficulty tier = _selectedDifficulty;
    const int generation = _lifecycleGeneration;
    if (tier == RaidDifficulty::Normal) {
        StartRaid(tier, false, generation);
        return;
    }
    // Without a status the text names 18 contributors, and a count of 0 or less in the status is
    // shown as 1.
    const int target = std::max(1, _lastStatus ? _lastStatus->hardTargetContributorCount : 18);
    ConfirmPopup::Show(
        {.title = "START HARD DUZEZO?",
         .message = "Hard uses the full 72-hour guild cadence: 24h preparation, 24h active, then 24h cooldown. Normal "
                    "cannot be started during that cadence. Target: " +
                    std::to_string(target) + " contributors. Start Hard now?",
         .confirmLabel = "START HARD",
         .cancelLabel = "CANCEL",
         .onConfirm =
             [this, self = Ref<RaidLobbyController>(this), generation] {
                 // The popup can outlast the visit, so the confirm counts only while the lobby
                 // lives, the generation is the one of the tap and Hard is still selected. Refresh
                 // puts the selection back to Normal when the account changes, which also voids an
                 // open popup.
                 if (self && generation == _lifecycleGeneration && _selectedDifficulty == RaidDifficulty::Hard)
                     StartRaid(RaidDifficulty::Hard, true, generation);
             },
         .destructive = true,
         .autoSizeMessage = true});
}

// Sends the start for the account signed in now, tells the player only of a failure, and reads the
// status again so that a success shows as the raid's new state.
Task<> RaidLobbyController::StartRaid(RaidDifficulty tier, bool confirmed, int generation) {
    const std::optional<RaidStatusAccountScope> scope = CaptureRaidStatusAccountScope();
    // These tests repeat those of OnStart because the confirmation may come much later. They stand
    // before the flag is raised, so a refused call leaves the flag as it was.
    if (_startingRaid || generation != _lifecycleGeneration || !scope) co_return;
    _startingRaid = true;
    _startBtn["Label"].SetText(RaidDifficultySelectorPolicy::StartingLabel(tier));
    _startBtn.Interactable(false);
    const std::string raidId = _boss ? _boss->raidId : "";
    RaidOpResult result;
    try {
        result = co_await RaidManager::StartRaidAsync(raidId, tier, confirmed);
    } catch (const std::exception& fault) {
        Log::Warning("[RaidLobby] StartRaid failed safely: {}", fault.what());
        result.message = "The raid could not be started. Please try again.";
    }
    // A late answer must not lower a flag that a newer visit may have raised for its own start.
    // OnDisable has already cleared the flags of a visit that ended.
    if (!IsAlive() || generation != _lifecycleGeneration) co_return;
    // An answer for the account signed in before is not this player's to hear; the refresh reads the new one.
    const bool current = RaidStatusAccountScopeIsCurrent(scope);
    if (current) {
        Log::Info("[RaidLobby] StartRaid: {} {} {}", result.success ? "True" : "False",
                  RaidDifficultySelectorPolicy::Label(tier), result.message.empty() ? "empty result" : result.message);
    }
    if (current && !result.success) {
        RaidEntryPreflight::TrackStartBlockReason("lobby_summon", RaidEntryRules::OperationBlockReason(result),
                                                  _lastStatus ? &*_lastStatus : nullptr);
        Toast::Show(result.message.empty() ? "The raid could not be started. Please try again." : result.message);
    }
    // Lowered before the refresh, because Refresh ends in Paint and that must no longer see a
    // start as running.
    _startingRaid = false;
    co_await Refresh();
}

// Checks twice: here against the status last shown, so that a plain refusal needs no server call,
// and again in LaunchAttack against a fresh one. A null status is passed on to the rules, which
// name the reason for it.
void RaidLobbyController::OnAttack() {
    if (_launchingAttack) return;
    const RaidStatusView* status = _lastStatus ? &*_lastStatus : nullptr;
    const std::string reason = RaidEntryRules::StartBlockReason(status, RaidManager::HasQuarantinedAttemptSubmission(),
                                                                RaidManager::HasPendingAttemptSubmission());
    if (reason != "eligible") {
        if (reason == "participation_cadence" && status) TrackCadenceBlock(*status);
        RaidEntryPreflight::TrackStartBlockReason("lobby_attack_tap", reason, status);
        return Toast::Show(RaidEntryRules::StartBlockMessage(status, reason, Clock::UtcNow().Ticks()));
    }
    _launchingAttack = true;
    // Raising the generation makes the calls already waiting stale. If a refresh began at
    // generation 4 and the tap makes it 5, that refresh drops its answer and cannot replace the
    // status or repaint during the launch.
    LaunchAttack(++_lifecycleGeneration);
    Paint();
}

// Asks RaidManager directly instead of joining the lobby's shared read, which may have begun
// before the tap. It then either opens the hero selection or puts the lobby back as it was, with
// the reason in a toast.
Task<> RaidLobbyController::LaunchAttack(int generation) {
    const std::optional<RaidStatusAccountScope> scope = CaptureRaidStatusAccountScope();
    std::shared_ptr<RaidStatusView> status;
    try {
        status = co_await RaidManager::GetStatusAsync();
    } catch (const std::exception& fault) {
        Log::Warning("[RaidLobby] attack refresh failed: {}", fault.what());
    }
    // OnDisable clears _launchingAttack and raises the generation, so leaving the lobby gives up
    // the launch without a toast.
    if (!IsAlive() || generation != _lifecycleGeneration || !_launchingAttack) co_return;
    const std::string reason = RaidEntryRules::StartBlockReason(
        status.get(), RaidManager::HasQuarantinedAttemptSubmission(), RaidManager::HasPendingAttemptSubmission());
    // The fresh status names the boss. The lobby's own _boss stands in only when there is no
    // status or it has no boss id; an id without a definition stops the launch instead of opening
    // the wrong boss.
    const RaidBossDefinition* boss =
        status && !status->raidBossId.empty() ? RaidBossDatabase::GetById(status->raidBossId) : _boss;
    if (reason != "eligible" || !boss) {
        RaidEntryPreflight::TrackStartBlockReason("lobby_attack_refresh", reason, status.get());
        Toast::Show(boss ? RaidEntryRules::StartBlockMessage(status.get(), reason, Clock::UtcNow().Ticks())
                         : "Raid boss data is unavailable.");
        _launchingAttack = false;
        // Even a refused launch brought a newer status. It is kept for the repaint, so the screen
        // agrees with the toast, but only if the account it was read for is still signed in.
        if (status && RaidStatusAccountScopeIsCurrent(scope)) {
            _lastStatus = *status;
            _lastStatusScope = scope;
        }
        co_return Paint();
    }
    // The status is used without a null test, which relies on StartBlockReason not answering
    // "eligible" for a null one. _launchingAttack stays up on this path, so further taps on ATTACK
    // and BACK are turned away until the scene changes.
    RaidContext::Select(boss, status->RemainingHP(), status->difficultyTier, status->maxPoolHP);
    SceneLoader::Load(SceneLoader::SCENE_HEROSELECT);
}

// The flag and the label change in the tap itself, and Claim lowers the flag when the answer is
// in. The account is tested first, so a refusal leaves the button as it was.
void RaidLobbyController::OnClaim() {
    if (_claimingRaidRewards) return;
    if (!CaptureRaidStatusAccountScope()) return Toast::Show("Raid rewards are unavailable. Please try again.");
    _claimingRaidRewards = true;
    _claimBtn["Label"].SetText("CLAIMING...");
    _claimBtn.Interactable(false);
    Claim(_lifecycleGeneration);
}

Task<> RaidLobbyController::Claim(int generation) {
    const std::optional<RaidStatusAccountScope> scope = CaptureRaidStatusAccountScope();
    std::optional<RaidClaimResult> result;
    try {
        result = co_await RaidManager::ClaimRewardsAsync(_boss);
    } catch (const std::exception& fault) {
        Log::Warning("[RaidLobby] Claim failed safely: {}", fault.what());
    }
    if (!IsAlive()) co_return;
    // Lowered before the generation is tested, because OnAttack raises the generation without
    // clearing the flags. If that launch is then refused, the claim must not still count as
    // running.
    _claimingRaidRewards = false;
    if (generation != _lifecycleGeneration) co_return;
    if (RaidStatusAccountScopeIsCurrent(scope)) {
        Log::Info("[RaidLobby] Claim: {}", result ? result->summary : "null");
        // A missing result and one with an empty summary get the same failure text.
        Toast::Show(result && !result->summary.empty() ? result->summary
                                                       : "Raid rewards could not be claimed. Please try again.");
    }
    co_await Refresh();
}

// The back key leaves as the BACK button does, once no popup of the lobby's takes it.
void RaidLobbyController::Update() { BackKey::Press(_backBtn); }

// Refused during a launch, which is about to load a scene of its own. Otherwise the generation
// goes up first, so that no answer arriving during the scene change acts on this lobby.
void RaidLobbyController::OnBack() {
    if (_launchingAttack) return Toast::Show("Opening raid party...");
    ++_lifecycleGeneration;
    RaidContext::Reset();
    SceneLoader::GoToGameModes();
}

// The battle's own outcome first; else one that a recovery settled while the player was away.
void RaidLobbyController::ShowResultPopupIfAny() {
    // An open result popup blocks the next one before anything is consumed, so a second outcome
    // waits for a later call. Refresh makes one each time it completes.
    if (_root.Find("ResultBackdrop")) return;
    RaidAttemptOutcome outcome;
    if (RaidCombatController::HasUnseenResult && RaidCombatController::LastOutcome()) {
        outcome = *RaidCombatController::LastOutcome();
        RaidCombatController::HasUnseenResult = false;
    } else if (!RaidManager::TryConsumeRecoveredAttempt(outcome)) {
        return;
    }
    ShowResult(outcome);
}

void RaidLobbyController::OnRetrySavedAttempt() {
    if (_retryingQuarantinedAttempt) return;
    if (RaidManager::HasQuarantinedAttemptSubmission()) {
        RetryQuarantinedAttemptAsync({});
        return;
    }
    Toast::Show("No saved raid result needs review.");
    Refresh();
}

// Runs one retry at a time and closes the popup that asked for it; the lobby's own button passes
// an empty widget. Unlike the other actions it is not bound to a generation, so it carries on when
// the lobby is disabled and enabled again.
Task<> RaidLobbyController::RetryQuarantinedAttemptAsync(Widget popup) {
    if (_retryingQuarantinedAttempt) co_return;
    _retryingQuarantinedAttempt = true;
    UpdateQuarantineRetryAction();
    popup.Destroy();
    Toast::Show("Retrying the saved raid result...");
    std::shared_ptr<RaidAttemptOutcome> outcome;
    try {
        outcome = co_await RaidManager::RetryQuarantinedAttemptAsync();
    } catch (const std::exception& fault) {
        Log::Warning("[RaidLobby] quarantined retry failed: {}", fault.what());
    }
    if (!IsAlive()) co_return;
    if (IsActiveAndEnabled()) {
        using enum RaidSubmitFailureDisposition;
        // No outcome covers both a call that threw and one that answered nothing.
        if (!outcome) {
            Toast::Show("The saved result could not be released. Try again later.");
        } else if (outcome->success || outcome->failureDisposition == Terminal ||
                   outcome->failureDisposition == Quarantined) {
            RaidAttemptOutcome shown = *outcome;
            // Consuming the recovered outcome here keeps ShowResultPopupIfAny, which runs at the
            // end of the refresh below, from showing it a second time.
            RaidManager::TryConsumeRecoveredAttempt(shown);
            ShowResult(shown);
        } else {
            Toast::Show(outcome->message.empty() ? "The saved result is still waiting for the raid server."
                                                 : outcome->message);
        }
        co_await Refresh();
        if (!IsAlive()) co_return;
    }
    // ClearActionFlags leaves this flag alone, so it has to be lowered here even when the lobby
    // was disabled during the call. Otherwise the retry would stay locked.
    _retryingQuarantinedAttempt = false;
    UpdateQuarantineRetryAction();
}

}  // namespace qv
