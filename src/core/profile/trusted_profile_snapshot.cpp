/*
 * Sorts the failures a server snapshot can report into those worth another request and those that
 * are final, by looking its error code up in a fixed list.
 */
#include "core/profile/trusted_profile_snapshot.h"

#include <string_view>

#include "base/collections.h"

namespace qv {

bool TrustedProfileSnapshot::IsRetryableFailure() const {
    // A code that is not listed, the empty one included, counts as final, so a new temporary code
    // must be added here. Neither success nor retryAfterMs is looked at.
    static constexpr std::string_view kRetryableCodes[] = {"transport_transient",
                                                           "timeout",
                                                           "cloudscript_error",
                                                           "economy_recovery_pending",
                                                           "resource_recovery_pending",
                                                           "player_resource_processing",
                                                           "player_resource_lock_unavailable",
                                                           "arena_processing",
                                                           "arena_lock_unavailable",
                                                           "raid_processing",
                                                           "raid_storage_unavailable"};
    return Contains(kRetryableCodes, errorCode);
}

}  // namespace qv
