/*
 * Calls the features' own resets in three fixed lists and keeps no state itself. The retry list is
 * the narrower one: each reset in it also belongs to one half of an account change. An account
 * change needs both halves, one on each side of the switch, because neither repeats the resets of
 * the other.
 */
#include "app/services/account_resets.h"

#include "analytics/acquisition_link_consent_prompt.h"
#include "analytics/analytics_consent_prompt.h"
#include "analytics/session_end_reporter.h"
#include "arena/ladder_manager.h"
#include "arena/pvp_context.h"
#include "battle/scene/battle_approval_gate.h"
#include "campaign/campaign_context.h"
#include "economy/durable_pending_economy.h"
#include "economy/energy_refill_claim_service.h"
#include "economy/optimistic_claim_coordinator.h"
#include "economy/optimistic_upgrade_coordinator.h"
#include "economy/player_level_popup_controller.h"
#include "events/boss/boss_context.h"
#include "menu/energy_notification_manager.h"
#include "prep/sweep_dialog.h"
#include "progression/battle_pass_xp_tracker.h"
#include "progression/comeback_reward_banner.h"
#include "progression/comeback_reward_manager.h"
#include "raid/raid_combat_controller.h"
#include "raid/raid_context.h"
#include "shop/trusted_chest_opener.h"
#include "tutorial/early_retention_onboarding.h"
#include "tutorial/faction_talent_onboarding.h"
#include "tutorial/tutorial_director.h"

namespace qv::AccountResets {
namespace {

// Shared by the boot retry and the second half of an account change, so a new selection context
// added here is cleared in both.
void ClearSelections() {
    PvPContext::Clear();
    LadderManager::ResetForAccountChange();
    CampaignContext::Clear();
    BossContext::Clear();
    RaidContext::Reset();
}

}  // namespace

// Leaves the durable economy journal, the comeback state and the tutorial alone, since a retry
// does not by itself mean another account.
void ForBootRetry() {
    BattleApprovalGate::Clear();
    OptimisticUpgradeCoordinator::ResetForAccountChange();
    OptimisticClaimCoordinator::ResetForAccountChange();
    PlayerLevelPopupController::ResetForAccountChange();
    SweepDialog::ResetForAccountChange();
    AnalyticsConsentPrompt::ResetForAccountChange();
    BattlePassXpTracker::ResetForAccountChange();
    EnergyNotificationManager::ResetForAccountChange();
    ClearSelections();
}

void BeforeLeavingAccount() {
    // The session must end before the next line resets its reporter; the other way round, End
    // would meet a reporter that has already forgotten the account.
    SessionEndReporter::End("account_change");
    SessionEndReporter::ResetForAccountChange();
    TutorialDirector::ResetForAccountChange();
    FactionTalentOnboarding::RestartForAccountChange();
    EarlyRetentionOnboarding::ResetForAccountChange();
    TrustedChestOpener::ClearPending();
    PlayerLevelPopupController::ResetForAccountChange();
    SweepDialog::ResetForAccountChange();
    AnalyticsConsentPrompt::ResetForAccountChange();
    AcquisitionLinkConsentPrompt::ResetForAccountChange();
    BattleApprovalGate::Clear();
}

void AfterLeavingAccount() {
    OptimisticUpgradeCoordinator::ResetForAccountChange();
    OptimisticClaimCoordinator::ResetForAccountChange();
    // Lets go of the journal that the sign-in may have bound, so the next account does not start
    // on it.
    DurablePendingEconomy::ResetForAccountChange();
    EnergyRefillClaimService::ResetForAccountChange();
    ComebackRewardBanner::ResetForAccountChange();
    ComebackRewardManager::ResetForAccountChange();
    BattlePassXpTracker::ResetForAccountChange();
    EnergyNotificationManager::ResetForAccountChange();
    ClearSelections();
    RaidCombatController::ResetForAccountChange();
}

}  // namespace qv::AccountResets
