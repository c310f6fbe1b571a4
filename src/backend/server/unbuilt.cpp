#include "backend/server/play_fab_backend.h"

namespace qv {

std::shared_ptr<IBackendService> PlayFabBackend::Create() { return nullptr; }
void PlayFabBackend::InstallGuildBackend() {}

}  // namespace qv
