// The server client.
#pragma once

#include <memory>

#include "backend/backend_service.h"

namespace qv {

namespace PlayFabBackend {

// Also installs the guild backend that goes with it. Null when this build has no server client.
std::shared_ptr<IBackendService> Create();

}  // namespace PlayFabBackend
}  // namespace qv
