// How the lobby shows the last status: the pool, the raid's state, the difficulty and which actions are open.
#include "base/clock.h"
#include "base/format.h"
#include "raid/lobby/raid_lobby_controller.h"
#include "raid/raid_boss_definition.h"
#include "raid/raid_manager.h"
#include "raid/rules/raid_attempt_rules.h"
#include "raid/rules/raid_entry_rules.h"
#include "raid/rules/raid_lobby_info.h"
#include "raid/rules/raid_result_texts.h"
#include "raid/rules/raid_rewards.h"

namespace qv {

namespace {

// An empty handle is skipped, so painting goes on when a button does not exist.
void Enable(Widget button, bool on) {
    if (button) button.Interactable(on);
}

}  // namespace

// Only the signed-in account's status is ever shown.
void RaidLobbyController::Paint() {
    // Null stands for both no answer yet and an answer that belongs to another account, so
    // everything below must cope with null. The pointer looks into _lastStatus and is valid only
    // until that is replaced.
    const RaidStatusView* status = LastStatusBelongsToCurrentAccount() ? &*_lastStatus : nullptr;
    if (_boss) _bossNameText.SetText(_boss->displayName);
    UpdateRaidStateText();
    _stateIcon.Active(status && status->state == RaidState::Active && !status->BossDefeated());
    // At least one member is assumed, so a count of 0 still gives the estimate a guild of one.
    const int members = status ? std::max(1, status->guildMemberCount) : 1;
    // A positive pool from the status wins. Otherwise the pool is estimated from the boss at the
    // selected difficulty, and without a boss it is 0. With maxPoolHP 0 and an estimate of 5000,
    // the remaining HP is also 5000 and the fraction 1, so the bar stands full.
    const int64_t pool = status && status->maxPoolHP > 0 ? status->maxPoolHP
                         : _boss ? RaidAttemptRules::PoolFor(*_boss, _selectedDifficulty, members)
                                 : 0;
    const int64_t remaining = status && status->maxPoolHP > 0 ? status->RemainingHP() : pool;
    const float fraction = status && status->maxPoolHP > 0 ? status->HpFraction() : 1;
    // The right anchor carries the fraction, so 0.25 fills the left quarter of the bar.
    _hpFill.Anchors({0, 0}, {fraction, 1}, 4);
    _hpFill.Tint(RaidLobbyInfo::HpBarColor(fraction));
    _hpText.SetText(RaidLobbyInfo::HpBarText(remaining, pool));
    _yourDamageText.SetText(RaidLobbyInfo::ProgressText({.status = status,
                                                         .boss = _boss,
                                                         .selected = _selectedDifficulty,
                                                         .quarantined = RaidManager::HasQuarantinedAttemptSubmission(),
                                                         .pending = RaidManager::HasPendingAttemptSubmission(),
                                                         .nowTicks = Clock::UtcNow().Ticks()}));
    PaintDifficulty();

    const std::string reason = RaidEntryRules::StartBlockReason(status, RaidManager::HasQuarantinedAttemptSubmission(),
                                                                RaidManager::HasPendingAttemptSubmission());
    const bool idle = status && status->state == RaidState::Idle;
    const bool leader = status && status->isLeader;
    const bool quarantined = RaidManager::HasQuarantinedAttemptSubmission();
    // Until the first answer the buttons stand as built, and a tap meets their handlers' checks.
    if (status) {
        // _startingRaid keeps the button on screen while a start is under way, even if a newer
        // status is no longer idle.
        _startBtn->SetActive((idle && leader) || _startingRaid);
        _attackBtn->SetActive(status->state == RaidState::Active && !quarantined && !status->BossDefeated());
    }
    Enable(_startBtn, !_startingRaid && (!status || (idle && leader && !RaidManager::HasPendingAttemptSubmission())));
    // The rule answers with a reason text, and only the exact word "eligible" opens the attack.
    // The same text then picks the button's label, so the two cannot disagree.
    Enable(_attackBtn, reason == "eligible" && !_launchingAttack);
    _attackBtn["Label"].SetText(RaidLobbyInfo::AttackButtonLabel(status, reason, Clock::UtcNow().Ticks()));
    if (status) {
        // The claim depends on the tiers of the boss and difficulty in force, so it is worked out
        // anew on each paint that has a status.
        const RaidLobbyInfo::ClaimAction claim = RaidLobbyInfo::ClaimActionFor(
            *status, RaidLobbyInfo::RewardTiersFor(status, _boss, _selectedDifficulty), _claimingRaidRewards);
        _claimBtn->SetActive(claim.shown);
        Enable(_claimBtn, claim.enabled && !_claimingRaidRewards);
    }
    _claimBtn["Label"].SetText(_claimingRaidRewards ? "CLAIMING..." : "CLAIM REWARDS");
    // The way back is shut while an attack launches, so the player cannot leave the lobby by this
    // button halfway through.
    Enable(_backBtn, !_launchingAttack);
    UpdateQuarantineRetryAction();
}

// Without a status the line keeps what it showed.
void RaidLobbyController::UpdateRaidStateText() {
    if (!LastStatusBelongsToCurrentAccount() || !_stateText) return;
    _stateText.SetText(RaidLobbyInfo::StateText(*_lastStatus, Clock::UtcNow().Ticks()));
}

// This asks RaidManager and not the status, so a held attempt can be retried before any status has
// arrived. During a retry the button stays visible but cannot be pressed. The result popup's LATER
// also calls this.
void RaidLobbyController::UpdateQuarantineRetryAction() {
    const bool shown = RaidManager::HasQuarantinedAttemptSubmission();
    _retryBtn->SetActive(shown);
    Enable(_retryBtn, shown && !_retryingQuarantinedAttempt);
}

// Kept apart from Paint so that a popup's refresh can redraw the selector alone.
void RaidLobbyController::PaintDifficulty() {
    RepaintDifficultySelector(LastStatusBelongsToCurrentAccount() ? &*_lastStatus : nullptr);
}

void RaidLobbyController::SelectDifficulty(RaidDifficulty difficulty) {
    const RaidStatusView* status = LastStatusBelongsToCurrentAccount() ? &*_lastStatus : nullptr;
    // A refused choice leaves the selection and the screen as they were.
    if (!RaidDifficultySelectorPolicy::CanChoose(status, difficulty, _startingRaid,
                                                 RaidManager::HasPendingAttemptSubmission()))
        return;
    _selectedDifficulty = RaidDifficultySelectorPolicy::Normalize(difficulty);
    // The whole lobby is repainted, because the estimated pool, the progress text and the
    // claimable tiers all take the selected difficulty as input.
    Paint();
}

}  // namespace qv
