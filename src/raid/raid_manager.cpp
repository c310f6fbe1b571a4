#include "raid/raid_manager.h"

#include "app/game_services.h"
#include "raid/local_raid_backend.h"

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

Task<std::vector<std::string>> RaidManager::GetUsedHeroIdsAsync() { return Backend()->GetUsedHeroIdsAsync(); }

}  // namespace qv
