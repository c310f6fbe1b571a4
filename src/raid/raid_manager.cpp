/*
 * Passes raid operations to the one installed backend and answers with a failure or empty result
 * when there is none. Journal operations first ask whether that backend also keeps submissions for
 * recovery, and do without when it does not. A status request or a new attempt gives an unsettled
 * submission its chance to be recovered first. Replacing the backend wipes the shared recovery
 * state under its lock. The last function leaves a stuck raid battle, and reads all it needs from
 * the raid context before resetting it.
 */
#include "raid/raid_manager.h"

#include <algorithm>

#include "analytics/analytics_tracker.h"
#include "app/game_services.h"
#include "app/scene_loader.h"
#include "backend/backend_service.h"
#include "backend/server_session.h"
#include "base/log.h"
#include "base/time.h"
#include "battle/fight/battle_manager.h"
#include "battle/rules/fight/battle_unit.h"
#include "campaign/campaign_context.h"
#include "core/definitions/hero_data.h"
#include "core/profile/player_profile.h"
#include "guild/service/guild_manager.h"
#include "raid/local_raid_backend.h"
#include "raid/raid_boss_database.h"
#include "raid/raid_combat_controller.h"
#include "raid/raid_context.h"
#include "raid/raid_manager_state.h"
#include "raid/server/raid_server_contract.h"
#include "raid/server/trusted_play_fab_raid_backend.h"

namespace qv {

namespace {

// Stays null online until a backend is installed, so whoever calls Backend() has to check the
// result.
std::shared_ptr<IRaidBackend> _backend;

// Null when there is no backend or it keeps no journal. The pointer is borrowed from the installed
// backend, so use it at once and never hold it across an await or a SetBackend.
IRaidSubmissionRecoveryBackend* Journal() {
    return dynamic_cast<IRaidSubmissionRecoveryBackend*>(RaidManager::Backend().get());
}

// The names of the heroes that fight in the current battle, else the party that was selected for it.
std::vector<std::string> CollectFieldedHeroIds() {
    std::vector<std::string> names;
    if (const BattleManager* battle = BattleManager::Instance()) {
        for (const auto& unit : battle->GetPlayerUnits()) {
            if (!unit || !unit->data || unit->data->heroName.empty()) continue;
            // Two units of the same hero count once, and the order of the units is kept.
            if (std::find(names.begin(), names.end(), unit->data->heroName) == names.end())
                names.push_back(unit->data->heroName);
        }
    }
    return names.empty() ? CampaignContext::GetSelectedPartyIds() : names;
}

bool AttemptAccountIsCurrent() {
    const std::string& owner = RaidContext::AttemptOwnerPlayerId();
    // Without a noted owner there is nothing to compare, so the attempt counts as current.
    if (owner.empty()) return true;
    const auto backend = GameServices::ActiveBackend();
    const auto session = GameServices::Server();
    // A matching player id is not enough: the session's account generation must also equal the one
    // noted with the attempt. Being offline fails the check as well.
    return backend && session && !backend->IsOffline() && backend->PlayerId() == owner &&
           session->AccountGeneration() == RaidContext::AttemptAccountGeneration();
}

}  // namespace

// Online the raid is the service's alone: the device's own raid never stands in for it.
std::shared_ptr<IRaidBackend> RaidManager::Backend() {
    if (!_backend && !GameServices::IsOnline()) SetBackend(std::make_shared<LocalRaidBackend>());
    return _backend;
}

void RaidManager::SetBackend(std::shared_ptr<IRaidBackend> backend) {
    // Setting the same backend again must not lose a recovered outcome that the lobby has yet to
    // show.
    if (backend == _backend) return;
    RecoveryState& state = Recovery();
    // RecoverPendingAttemptAsync reads and replaces the task and its backend under this gate, so
    // both must change together here.
    const std::lock_guard gate(state._recoveryGate);
    state._recoveredAttempt.reset();
    state._hasUnseenRecoveredAttempt = false;
    // Forgetting the task makes the next request start a new flight. One still running for the old
    // backend notices the change when it resumes and records nothing.
    state._recoveryTask = {};
    state._recoveryBackend = nullptr;
    state.RecordedRecoveryDeliveries.clear();
    state.RecoveryTelemetryInFlight.clear();
    _backend = std::move(backend);
}

void RaidManager::InstallBackend() {
    // Each call builds a new object, so the early return in SetBackend never applies and every
    // install clears the recovery state.
    SetBackend(GameServices::IsOffline() ? std::make_shared<LocalRaidBackend>() : CreateServerRaidBackend());
}

std::shared_ptr<IRaidBackend> RaidManager::CreateServerRaidBackend() {
    const auto backend = GameServices::ActiveBackend();
    // An offline service is passed on as null, so the server raid is never built over it.
    return std::make_shared<TrustedPlayFabRaidBackend>(backend && !backend->IsOffline() ? backend : nullptr);
}

const RaidBossDefinition* RaidManager::ResolveBoss(const std::string& raidId) {
    const RaidBossDefinition* boss = RaidBossDatabase::GetById(raidId);
    return boss ? boss : RaidBossDatabase::Default();
}

Task<RaidAttemptTicket> RaidManager::BeginAttemptAsync(std::vector<std::string> heroIds) {
    const auto backend = Backend();
    if (!backend) co_return RaidAttemptTicket{.message = "Could not reach the raid server"};
    // An earlier submission has to be settled before a new attempt may begin.
    if (HasPendingAttemptSubmission()) {
        co_await RecoverPendingAttemptAsync("outbox_recovery");
        // The installed backend can be replaced during the await. Going on would begin the attempt
        // on the one that was installed before.
        if (Backend() != backend) co_return RaidAttemptTicket{.message = "Account changed while recovering the raid"};
        // A recovery can end without settling anything, for instance after a network failure, so
        // the journal is asked again.
        if (HasPendingAttemptSubmission())
            co_return RaidAttemptTicket{.message = "Saving the previous raid attempt. Reconnect and try again."};
    }
    co_return co_await backend->BeginAttemptAsync(std::move(heroIds));
}

Task<std::shared_ptr<RaidStatusView>> RaidManager::GetStatusAsync() {
    // The outcome is ignored: a failed recovery does not keep the player from seeing the status.
    // The backend is fetched only afterwards, so after a replacement the new one answers.
    co_await RecoverPendingAttemptAsync("outbox_recovery");
    const auto backend = Backend();
    if (!backend) co_return nullptr;
    co_return co_await backend->GetStatusAsync();
}

// Hands on the backend's own task, or an already finished one that holds the failure.
Task<RaidOpResult> RaidManager::StartRaidAsync(std::string raidBossId, RaidDifficulty difficulty, bool confirm) {
    const auto backend = Backend();
    if (!backend) return FromResult(RaidOpResult::Fail(RaidErrorCode::NetworkError, "Could not reach the raid server"));
    return backend->StartRaidAsync(std::move(raidBossId), difficulty, confirm);
}

Task<RaidClaimResult> RaidManager::ClaimRewardsAsync(const RaidBossDefinition* boss) {
    const auto backend = Backend();
    if (!backend) return FromResult(RaidClaimResult{.summary = "Could not reach the raid server"});
    return backend->ClaimRewardsAsync(boss);
}

Task<RaidOpResult> RaidManager::EndRaidAsync() {
    const auto backend = Backend();
    if (!backend) return FromResult(RaidOpResult::Fail(RaidErrorCode::NetworkError, "Could not reach the raid server"));
    return backend->EndRaidAsync();
}

Task<RaidAttemptOutcome> RaidManager::SubmitAttemptAsync(int64_t damage, std::vector<std::string> heroIds) {
    const auto backend = Backend();
    if (!backend) return FromResult(RaidAttemptOutcome{.message = "Could not reach the raid server"});
    return backend->SubmitAttemptAsync(damage, std::move(heroIds));
}

Task<RaidAttemptOutcome> RaidManager::SubmitAttemptAsync(std::string ticket, int64_t damage,
                                                         std::vector<std::string> heroIds) {
    if (auto* journal = Journal()) return journal->SubmitAttemptAsync(std::move(ticket), damage, std::move(heroIds));
    // Without a journal the ticket is dropped, and the backend gets only the damage and the
    // heroes.
    return SubmitAttemptAsync(damage, std::move(heroIds));
}

bool RaidManager::StageAttemptSubmission(const std::string& ticket, int64_t damage,
                                         const std::vector<std::string>& heroIds) {
    auto* journal = Journal();
    return !journal || journal->StageAttemptSubmission(ticket, damage, heroIds);
}

void RaidManager::AcknowledgeAttemptBegin(const std::string& attemptTicket) {
    if (auto* journal = Journal()) journal->AcknowledgeAttemptBegin(attemptTicket);
}

bool RaidManager::HasPendingAttemptSubmission() {
    const auto* journal = Journal();
    return journal && journal->HasPendingAttemptSubmission();
}

bool RaidManager::HasQuarantinedAttemptSubmission() {
    const auto* journal = Journal();
    return journal && journal->HasQuarantinedAttemptSubmission();
}

Task<std::vector<std::string>> RaidManager::GetUsedHeroIdsAsync() {
    const auto backend = Backend();
    return backend ? backend->GetUsedHeroIdsAsync() : FromResult(std::vector<std::string>{});
}

bool RaidManager::IsInGuild() {
    const auto profile = GameServices::Player();
    return profile && !profile->playerGuildId.empty();
}

Task<bool> RaidManager::IsLocalPlayerGuildLeaderAsync() {
    const auto profile = GameServices::Player();
    if (!profile) co_return false;
    // With the device's own raid any player who has a profile counts as leader, and the guild is
    // not asked.
    if (std::dynamic_pointer_cast<LocalRaidBackend>(Backend())) co_return true;
    const GuildPtr guild = co_await GuildManager::GetCurrentGuildAsync();
    if (!guild) co_return false;
    const std::string name = profile->displayName.empty() ? "You" : profile->displayName;
    const auto member =
        std::find_if(guild->members.begin(), guild->members.end(), [&](const auto& m) { return m.name == name; });
    // A member list without the player falls back to the guild's leader name. For a listed member
    // only the role decides, and priority 0 is the leader.
    if (member == guild->members.end()) co_return guild->leaderName == name;
    co_return member->rolePriority == 0;
}

// Leaving a raid battle that cannot finish by itself: its attempt is closed with nothing dealt, for its own account.
bool RaidManager::FinalizeOrStageZeroAndReturnToLobby(const std::string& reason) {
    // When the combat controller takes the retreat, it handles the exit, and nothing below may run
    // a second time.
    if (RaidCombatController::Retreat()) return true;
    const BattleManager* battle = BattleManager::Instance();
    // Either sign of a raid is enough, so a raid battle can be left even when the context holds no
    // selection.
    if (!RaidContext::IsActive() && !(battle && battle->raidMode)) return false;
    // Copied rather than referenced, because the reset below forgets the attempt. The heroes and
    // the account check are likewise taken before it.
    const std::string ticket = RaidContext::AttemptTicket();
    const std::vector<std::string> heroes = CollectFieldedHeroIds();
    const bool current = AttemptAccountIsCurrent();
    // The order matters: after an account change nothing is staged, so one account's attempt never
    // enters the journal on behalf of another.
    const bool staged = current && StageAttemptSubmission(ticket, 0, heroes);
    AnalyticsTracker::TrackBattleExit(reason.empty() ? "raid_retreat_fallback" : reason);
    // The two flags separate the causes: staged false with account_current true means that the
    // journal refused the entry, while both false means that the account had changed.
    AnalyticsTracker::Track("raid_attempt_fallback_staged", {{"balance_rev", RaidServerContract::BalanceRevision},
                                                             {"reason", reason},
                                                             {"staged", staged},
                                                             {"account_current", current},
                                                             {"fielded_heroes_used", static_cast<int>(heroes.size())}});
    RecoverPendingAttemptAsync("outbox_recovery");
    RaidContext::Reset();
    // Restores normal speed, so that a paused or sped-up battle does not carry over into the
    // lobby.
    Time::SetScale(1);
    SceneLoader::Load("GuildRaid");
    return true;
}

}  // namespace qv
