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

// Online the raid is the service's alone: the device's own raid never stands in for it.
std::shared_ptr<IRaidBackend> RaidManager::Backend() {
    if (!Installed() && !GameServices::IsOnline()) Installed() = std::make_shared<LocalRaidBackend>();
    return Installed();
}

void RaidManager::SetBackend(std::shared_ptr<IRaidBackend> backend) { Installed() = std::move(backend); }

void RaidManager::InstallBackend() {
    SetBackend(GameServices::IsOffline() ? std::make_shared<LocalRaidBackend>() : CreateServerRaidBackend());
}

Task<RaidAttemptTicket> RaidManager::BeginAttemptAsync(std::vector<std::string> heroIds) {
    const auto backend = Backend();
    if (!backend) return FromResult(RaidAttemptTicket{.message = "Could not reach the raid server"});
    return backend->BeginAttemptAsync(std::move(heroIds));
}

Task<std::shared_ptr<RaidStatusView>> RaidManager::GetStatusAsync() {
    co_await RecoverPendingAttemptAsync("outbox_recovery");
    const auto backend = Backend();
    if (!backend) co_return nullptr;
    co_return co_await backend->GetStatusAsync();
}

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

Task<std::vector<std::string>> RaidManager::GetUsedHeroIdsAsync() {
    const auto backend = Backend();
    return backend ? backend->GetUsedHeroIdsAsync() : FromResult(std::vector<std::string>{});
}

}  // namespace qv
