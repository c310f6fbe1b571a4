// The server client.
#pragma once

#include <memory>

#include "backend/backend_service.h"

namespace qv {

namespace PlayFabBackend {

// Null when this build has no server client.
std::shared_ptr<IBackendService> Create();
void InstallGuildBackend();

}  // namespace PlayFabBackend
}  // namespace qv
