/*
 * Carries a finished raid attempt from the battle to the lobby. Settle stages the damage, runs the
 * handoff, starts the submission without waiting for it and shows the pending result. The
 * submission goes through the manager's recovery if the backend journals its attempts, and
 * otherwise through a retry loop here. Both ways, and the panel's Continue, end in ReturnToLobby,
 * where _lobbyReturnStarted lets only the first one load the scene. The account is checked again
 * after waits, because the player may have changed it meanwhile. Telemetry and display faults are
 * logged and do not stop the settlement.
 */
#include "raid/raid_attempt_settlement.h"

#include "analytics/analytics_tracker.h"
#include "app/game_services.h"
#include "app/scene_loader.h"
#include "backend/backend_service.h"
#include "backend/server/play_fab_backend.h"
#include "backend/server_session.h"
#include "base/format.h"
#include "base/log.h"
#include "base/strings.h"
#include "base/time.h"
#include "battle/fight/battle_manager.h"
#include "battle/rules/fight/battle_presenter.h"
#include "battle/scene/result/victory_result_panel.h"
#include "raid/raid_backend.h"
#include "raid/raid_boss_definition.h"
#include "raid/raid_combat_controller.h"
#include "raid/raid_context.h"
#include "raid/raid_manager.h"
#include "raid/server/raid_server_contract.h"
#include "ui/common/toast.h"

namespace qv {
namespace {

using RaidServerContract::BalanceRevision;

constexpr Color kTurnLabelColor{1, 0.82f, 0.3f, 1};

// A return to the lobby is under way.
bool _lobbyReturnStarted = false;

// Decided by the backend's type alone; a null backend counts as not capable. Stage, SettleGuarded
// and Settle all ask here, so they agree on the path.
bool IsRecoveryCapable(const RaidAttemptFacts& facts) {
    return dynamic_cast<IRaidSubmissionRecoveryBackend*>(facts.raidBackend.get()) != nullptr;
}

std::string JoinedHeroes(const RaidAttemptFacts& facts) { return Join(facts.fieldedHeroIds, ","); }

// The facts in the form the manager stages. Without a definition the raid's id and name stay
// empty.
RaidManager::CombatSummary SummaryOf(const RaidAttemptFacts& f, const std::string& battleId) {
    RaidManager::CombatSummary summary{.battleId = battleId,
                                       .balanceRevision = BalanceRevision,
                                       .raidId = f.definition ? f.definition->raidId : "",
                                       .raidName = f.definition ? f.definition->displayName : "",
                                       .difficultyTier = f.difficulty == RaidDifficulty::Hard ? "tier_2" : "tier_1",
                                       .raidTierContractVersion = RaidServerContract::TierContractVersion,
                                       .raidTierCombatRevision = RaidServerContract::TierCombatRevision,
                                       .partyPower = f.partyPower,
                                       .dynamicDamageCap = f.dynamicDamageCap,
                                       .startRemainingHp = f.startRemainingHp,
                                       .startPoolFraction = f.startPoolFraction,
                                       .clientDamageReported = f.damage,
                                       .fieldedHeroesUsed = static_cast<int>(f.fieldedHeroIds.size()),
                                       .fieldedHeroIds = JoinedHeroes(f),
                                       .attemptEndReason = f.endReason};
    // Copies the whole tally in one go through the shared base, whose members the designated
    // initialisers above cannot name.
    static_cast<RaidCombatTally&>(summary) = f;
    return summary;
}

// Reports the damage the client counted next to the damage the backend accepted, so that the two
// can be compared. `tries` counts the submissions made, the successful one included.
void TrackCompleted(const RaidAttemptFacts& f, const RaidAttemptOutcome& o, const std::string& battleId, int tries) {
    EventBody body{{"battle_id", battleId},
                   {"ticket_key", o.ticketKey},
                   {"balance_rev", BalanceRevision},
                   {"raid_id", f.definition ? f.definition->raidId : ""},
                   {"raid_name", f.definition ? f.definition->displayName : ""},
                   {"party_power", f.partyPower},
                   {"dynamic_damage_cap", f.dynamicDamageCap},
                   {"start_remaining_hp", f.startRemainingHp},
                   {"start_pool_fraction", f.startPoolFraction},
                   {"client_damage_reported", f.damage},
                   {"damage_dealt", o.damageDealt},
                   {"new_personal_total", o.newPersonalTotal},
                   {"new_remaining_hp", o.newRemainingHP},
                   {"boss_defeated", o.bossDefeated},
                   {"new_tiers_unlocked", o.newTiersUnlocked},
                   {"fielded_heroes_used", static_cast<int>(f.fieldedHeroIds.size())},
                   {"fielded_hero_ids", JoinedHeroes(f)},
                   {"attempt_end_reason", f.endReason},
                   {"submit_attempts", tries}};
    AnalyticsTracker::Track("raid_attempt_completed", body.Merge(f.Fields()));
}

// The text fallback when no result panel could be shown. A failing label is logged and the toast
// still appears.
void FlashTurnLabel(bool staged) {
    try {
        if (BattleManager* battle = BattleManager::Instance())
            battle->Presenter().ShowTurnLabel(
                staged ? "ATTEMPT COMPLETE — SAVING RESULT..." : "ATTEMPT COMPLETE — SECURING RESULT...",
                kTurnLabelColor);
    } catch (const std::exception& fault) {
        Log::Warning("[Raid] Result label failed: {}", fault.what());
    }
    Toast::Show(
        staged ? "Attempt complete. Raid result is saving safely." : "Securing raid result. Keep the game open.", 3.5f);
}

// Shows the result before the backend has answered, hence "pending" in the panel and in the
// telemetry.
void PresentPending(const RaidAttemptFacts& facts, bool staged, const std::string& battleId) {
    bool shown = false;
    try {
        if (VictoryResultPanel* panel = VictoryResultPanel::Instance()) {
            // The action keeps its own copy of the facts, because the tap comes long after this
            // call has returned.
            panel->SetContinueAction([facts] { RaidAttemptSettlement::ReturnToLobby(facts); });
            panel->ShowPendingRaidResult(staged);
            // Reached only if neither panel call threw, so a panel that fails halfway still gets
            // the text fallback.
            shown = true;
        }
    } catch (const std::exception& fault) {
        Log::Warning("[Raid] Result panel failed; using text feedback: {}", fault.what());
    }
    if (!shown) FlashTurnLabel(staged);
    try {
        AnalyticsTracker::Track("raid_result_presented", {{"battle_id", battleId},
                                                          {"presentation", "combat_complete"},
                                                          {"durable_outbox_staged", staged},
                                                          {"settlement_pending", true}});
    } catch (const std::exception& fault) {
        Log::Warning("[Raid] Result telemetry failed without blocking settlement: {}", fault.what());
    }
}

// `since` is in seconds: 1.25 seconds ago gives 1250, and fractions of a millisecond are cut off.
int64_t ElapsedMs(double since) { return static_cast<int64_t>((Time::RealtimePrecise() - since) * 1000); }

// Needs no damage or heroes of its own, since Stage has already handed them to the journal. The
// facts serve only for the account check and the way back.
Task<> SettleThroughRecovery(RaidAttemptFacts facts) {
    const double started = Time::RealtimePrecise();
    const Task<std::shared_ptr<RaidAttemptOutcome>> recovery = RaidManager::RecoverPendingAttemptAsync("foreground");
    // The limit ends the waiting, not the submission: after 4 seconds the player goes on to the
    // lobby without the answer. Testing this and then the fault first means Result() is read only
    // from a task that finished well.
    if (!co_await CompletesWithin(recovery, RaidAttemptSettlement::RecoveryLimitMs)) {
        Log::Info("[Raid] Submission continues in the lobby/boot recovery single-flight.");
    } else if (recovery.IsFaulted()) {
        Log::Warning("[Raid] Manager-owned submission failed: {}", recovery.FaultMessage());
    } else if (const auto outcome = recovery.Result()) {
        Log::Info("[Raid] Manager-owned submission finished in foreground: {}",
                  outcome->success ? "accepted" : outcome->errorCode);
    }
    // Counted from the start of the recovery: an answer after 600 ms leaves 1000 ms to wait, and
    // one after 2 seconds leaves none.
    const int64_t left = RaidAttemptSettlement::MinimumBannerMs - ElapsedMs(started);
    if (left > 0) co_await Delay(static_cast<int>(left));
    if (RaidAttemptSettlement::AccountIsCurrent(facts)) RaidAttemptSettlement::ReturnToLobby(facts);
}

// Submits up to DirectSubmitTries times. `last` holds the reply to the latest try, or nothing if
// that try threw. Facts and id come by value because the coroutine outlives its caller's
// arguments.
Task<> SettleDirectly(RaidAttemptFacts facts, std::string battleId) {
    std::optional<RaidAttemptOutcome> last;
    std::string failureAction = "raid_submit_failed";
    int tries = 0;
    for (int attempt = 1; attempt <= RaidAttemptSettlement::DirectSubmitTries; ++attempt) {
        tries = attempt;
        // Otherwise a try that throws would be judged by the reply to the one before it.
        last.reset();
        try {
            last = co_await facts.raidBackend->SubmitAttemptAsync(facts.damage, facts.fieldedHeroIds);
        } catch (const std::exception& fault) {
            failureAction = "raid_submit_exception";
            Log::Warning("[Raid] SubmitAttempt failed (try {}/{}): {}", attempt,
                         RaidAttemptSettlement::DirectSubmitTries, fault.what());
        }
        // The account changed during the call: nothing is published or tracked for the new one,
        // its RaidContext is left alone and no scene is loaded.
        if (!RaidAttemptSettlement::AccountIsCurrent(facts)) co_return;
        if (last && last->success) break;
        if (last && !last->message.empty())
            Log::Warning("[Raid] SubmitAttempt rejected (try {}/{}): {}", attempt,
                         RaidAttemptSettlement::DirectSubmitTries, last->message);
        using D = RaidSubmitFailureDisposition;
        // These refusals are taken as final. Any other refusal, and an exception, is tried again.
        if (last && (last->failureDisposition == D::Terminal || last->failureDisposition == D::Quarantined ||
                     last->failureDisposition == D::StaleAccount))
            break;
        // Waits 400 ms after the first try and 800 ms after the second, or longer if the backend
        // asks: a retryAfterMs of 1000 after the first try wins over 400. No wait follows the last
        // try.
        if (attempt < RaidAttemptSettlement::DirectSubmitTries)
            co_await Delay(std::max(400 * attempt, last ? last->retryAfterMs : 0));
    }
    if (last && last->success) {
        // The lobby shows this message, so the fight's own closing line fills in when the backend
        // sends none.
        if (last->message.empty()) last->message = facts.endMessage;
        // The battle id came in as a parameter, so TrackCompleted below still has it after this.
        AnalyticsTracker::ClearActiveBattle();
        RaidAttemptSettlement::Publish(*last, true);
        if (last->guildXpAwarded > 0) Log::Info("[Raid] Server awarded Guild XP: {}", Grouped(last->guildXpAwarded));
        TrackCompleted(facts, *last, battleId, tries);
        Log::Info("[Raid] Submitted: personalTotal={} remainingHP={} defeated={} submitAttempts={}",
                  Grouped(last->newPersonalTotal), Grouped(last->newRemainingHP), last->bossDefeated ? "True" : "False",
                  tries);
    } else {
        // Only a terminal refusal reaches the lobby as a result; after other failures the last
        // published outcome stands.
        if (last && last->failureDisposition == RaidSubmitFailureDisposition::Terminal)
            RaidAttemptSettlement::Publish(*last, true);
        AnalyticsTracker::TrackBattleExit(failureAction);
    }
    // The attempt is over for this client whether the submission succeeded or not, and the context
    // is closed before the lobby loads.
    RaidContext::CompleteAttempt();
    // The full time again after the submission, unlike the recovery path, which subtracts what has
    // already passed.
    co_await Delay(RaidAttemptSettlement::MinimumBannerMs);
    if (RaidAttemptSettlement::AccountIsCurrent(facts)) RaidAttemptSettlement::ReturnToLobby(facts);
}

// Whatever goes wrong on the way, the player is not left in the battle.
Task<> SettleGuarded(RaidAttemptFacts facts, std::string battleId) {
    // Carries the failure out of the handler, because C++ does not allow co_await inside a catch
    // block.
    bool failed = false;
    try {
        if (!RaidAttemptSettlement::AccountIsCurrent(facts)) co_return;
        if (IsRecoveryCapable(facts)) {
            co_await SettleThroughRecovery(facts);
        } else {
            co_await SettleDirectly(facts, battleId);
        }
    } catch (const std::exception& fault) {
        Log::Warning("[Raid] Settlement continuation failed without trapping the player: {}", fault.what());
        failed = true;
    }
    if (!failed) co_return;
    co_await Delay(RaidAttemptSettlement::MinimumBannerMs);
    if (RaidAttemptSettlement::AccountIsCurrent(facts)) RaidAttemptSettlement::ReturnToLobby(facts);
}

// Telemetry only: a failure is logged and changes nothing in the settlement.
void StageSummary(const RaidAttemptFacts& facts, const std::string& battleId) {
    bool staged = false;
    try {
        staged =
            RaidManager::StageCombatSummaryTelemetry(facts.ownerPlayerId, facts.ticket, SummaryOf(facts, battleId));
    } catch (const std::exception& fault) {
        Log::Warning("[Raid] Combat mechanics summary staging failed safely: {}", fault.what());
    }
    if (!staged) Log::Warning("[Raid] Combat mechanics summary could not be staged.");
}

// A backend without a journal has nothing to stage and counts as staged. That test comes first and
// also keeps the reference cast, which throws on a mismatch, from running on such a backend.
bool Stage(const RaidAttemptFacts& facts) {
    bool staged = false;
    try {
        staged = !IsRecoveryCapable(facts) ||
                 dynamic_cast<IRaidSubmissionRecoveryBackend&>(*facts.raidBackend)
                     .StageAttemptSubmission(facts.ticket, facts.damage, facts.fieldedHeroIds, facts.fightLog);
    } catch (const std::exception& fault) {
        Log::Warning("[Raid] Final submit staging threw; Begin recovery remains armed: {}", fault.what());
    }
    if (!staged)
        Log::Warning(
            "[Raid] Final submit outbox could not be staged; the durable Begin journal will close the ticket during "
            "recovery.");
    return staged;
}

}  // namespace

// Takes a snapshot, so that later changes to RaidContext or the active backend cannot alter what
// the attempt is settled with. Heroes, damage and end reason stay at their defaults until the
// fight ends. The definition is only pointed to and must outlive the facts.
RaidAttemptFacts RaidAttemptSettlement::CaptureAtBegin(const RaidBossDefinition& definition) {
    return {.ticket = RaidContext::AttemptTicket(),
            .ownerPlayerId = RaidContext::AttemptOwnerPlayerId(),
            .accountGeneration = RaidContext::AttemptAccountGeneration(),
            .accountBackend = GameServices::ActiveBackend(),
            .raidBackend = RaidManager::Backend(),
            .definition = &definition,
            .difficulty = RaidContext::Difficulty(),
            .partyPower = RaidContext::PartyPower(),
            .dynamicDamageCap = RaidContext::DynamicDamageCap(),
            .startRemainingHp = RaidContext::StartRemainingPoolHP(),
            .startPoolFraction = RaidContext::StartPoolFraction()};
}

// False as soon as either backend has been replaced since the attempt began. An attempt without an
// owner needs only the same raid backend.
bool RaidAttemptSettlement::AccountIsCurrent(const RaidAttemptFacts& facts) {
    if (!facts.raidBackend || facts.raidBackend != RaidManager::Backend()) return false;
    if (facts.ownerPlayerId.empty()) return true;
    const auto backend = GameServices::ActiveBackend();
    // The facts share ownership of the old backend, so its address cannot be reused and comparing
    // pointers is enough.
    if (!backend || backend->IsOffline() || backend != facts.accountBackend) return false;
    if (const auto* server = dynamic_cast<const PlayFabBackend*>(backend.get()))
        return server->IsCurrentAccountOperation(facts.ownerPlayerId, facts.accountGeneration);
    // Other online backends must show both the same player and the same generation; an equal
    // player id alone is not enough.
    const auto* session = dynamic_cast<const IServerSession*>(backend.get());
    return session && backend->PlayerId() == facts.ownerPlayerId &&
           session->AccountGeneration() == facts.accountGeneration;
}

// The outcome is stored before the event is raised, so a listener that reads LastOutcome sees the
// one it is told of. Passing false for `unseen` leaves the flag as it was.
void RaidAttemptSettlement::Publish(const RaidAttemptOutcome& outcome, bool unseen) {
    RaidCombatController::LastOutcome() = outcome;
    if (unseen) RaidCombatController::HasUnseenResult = true;
    // Each listener hears the outcome, whatever the one before it threw.
    RaidCombatController::OnAttemptResolved.RaiseReporting(
        [](const std::exception& fault) {
            Log::Warning("[Raid] Attempt-result subscriber failed safely: {}", fault.what());
        },
        outcome);
}

bool RaidAttemptSettlement::Settle(RaidAttemptFacts facts, const std::function<void()>& onHandoff) {
    // Left over from an earlier attempt, a true here would block every return from this one.
    _lobbyReturnStarted = false;
    const bool staged = Stage(facts);
    // Runs even if staging failed; the result only decides what the player is told.
    onHandoff();
    std::string battleId;
    try {
        // Read before the settlement starts, because the direct path clears the active battle. If
        // this throws, the id stays empty and the settlement goes on.
        battleId = AnalyticsTracker::CurrentBattleId();
    } catch (const std::exception& fault) {
        Log::Warning("[Raid] Could not read the analytics battle id: {}", fault.what());
    }
    // Not awaited, so the pending result can be shown while the submission runs. SettleGuarded
    // handles its own exceptions, as nobody here looks at the task.
    SettleGuarded(facts, battleId);
    PresentPending(facts, staged, battleId);
    try {
        AnalyticsTracker::UpdateActiveBattlePhase("raid_submitting");
    } catch (const std::exception& fault) {
        Log::Warning("[Raid] Could not update the submitting phase: {}", fault.what());
    }
    if (IsRecoveryCapable(facts)) StageSummary(facts, battleId);
    return staged;
}

// Called by the settlement and by the Continue button, in whichever order they come.
void RaidAttemptSettlement::ReturnToLobby(const RaidAttemptFacts& facts) {
    if (!AccountIsCurrent(facts) || _lobbyReturnStarted) return;
    _lobbyReturnStarted = true;
    try {
        // The lobby must not inherit a time scale set during the battle.
        Time::SetScale(1);
        SceneLoader::Load("GuildRaid");
    } catch (const std::exception& fault) {
        // Cleared again so that a tap on Continue can start a new attempt at loading.
        _lobbyReturnStarted = false;
        Log::Warning("[Raid] Could not return to the raid lobby: {}", fault.what());
        Toast::Show("Could not open the raid lobby. Tap Continue to retry.", 3);
    }
}

}  // namespace qv
