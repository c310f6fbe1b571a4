/*
 * Decides which three error codes allow a repeated call and turns the suggested delay into a wait
 * of 250 to 10,000 ms.
 */
#include <algorithm>

#include "backend/server/play_fab_backend.h"

namespace qv {

bool PlayFabBackend::IsExplicitPlayerResourcePreHandlerError(std::string_view errorCode) {
    return errorCode == "player_resource_processing" || errorCode == "player_resource_lock_unavailable" ||
           errorCode == "economy_recovery_pending";
}

std::optional<int> PlayFabBackend::TryGetPlayerResourceRetryDelay(std::string_view errorCode, int retryAfterMs) {
    if (!IsExplicitPlayerResourcePreHandlerError(errorCode) || retryAfterMs < 0 || retryAfterMs > 10'000)
        return std::nullopt;
    // Zero takes the code's default: 3000 for an unavailable lock, otherwise 1200.
    if (retryAfterMs == 0) retryAfterMs = errorCode == "player_resource_lock_unavailable" ? 3000 : 1200;
    return std::max(250, retryAfterMs);
}

}  // namespace qv
