#include "raid/raid_manager.h"

#include "app/game_services.h"
#include "app/scene_loader.h"
#include "base/log.h"
#include "raid/local_raid_backend.h"
#include "raid/raid_combat_controller.h"
#include "raid/raid_context.h"

namespace qv {

namespace {

std::shared_ptr<IRaidBackend>& Installed() {
    static std::shared_ptr<IRaidBackend> backend;
    return backend;
}

}  // namespace

std::shared_ptr<IRaidBackend> RaidManager::Backend() {
    if (!Installed()) Installed() = std::make_shared<LocalRaidBackend>();
    return Installed();
}

void RaidManager::SetBackend(std::shared_ptr<IRaidBackend> backend) { Installed() = std::move(backend); }

void RaidManager::InstallBackend() {
    if (GameServices::IsOffline()) SetBackend(std::make_shared<LocalRaidBackend>());
}

Task<RaidAttemptTicket> RaidManager::BeginAttemptAsync(std::vector<std::string> heroIds) {
    return Backend()->BeginAttemptAsync(std::move(heroIds));
}

Task<std::shared_ptr<RaidStatusView>> RaidManager::GetStatusAsync() {
    co_await RecoverPendingAttemptAsync("outbox_recovery");
    co_return co_await Backend()->GetStatusAsync();
}

Task<RaidOpResult> RaidManager::StartRaidAsync(std::string raidBossId, RaidDifficulty difficulty, bool confirm) {
    return Backend()->StartRaidAsync(std::move(raidBossId), difficulty, confirm);
}

Task<RaidClaimResult> RaidManager::ClaimRewardsAsync(const RaidBossDefinition* boss) {
    return Backend()->ClaimRewardsAsync(boss);
}

// The battle's own exits (give up, the back key) end a live attempt as a retreat, which settles what it dealt.
bool RaidManager::FinalizeOrStageZeroAndReturnToLobby(const std::string& reason) {
    if (RaidCombatController::Retreat()) return true;
    if (!RaidContext::IsActive()) return false;
    Log::Info("[Raid] Leaving the raid battle: {}", reason);
    RaidContext::Reset();
    SceneLoader::Load("GuildRaid");
    return true;
}

bool RaidManager::HasPendingAttemptSubmission() {
    const auto* journal = dynamic_cast<const IRaidSubmissionRecoveryBackend*>(Backend().get());
    return journal && journal->HasPendingAttemptSubmission();
}

bool RaidManager::HasQuarantinedAttemptSubmission() {
    const auto* journal = dynamic_cast<const IRaidSubmissionRecoveryBackend*>(Backend().get());
    return journal && journal->HasQuarantinedAttemptSubmission();
}

Task<std::vector<std::string>> RaidManager::GetUsedHeroIdsAsync() { return Backend()->GetUsedHeroIdsAsync(); }

}  // namespace qv
