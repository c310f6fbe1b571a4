// Keeps informational lines out of the player's log.
#pragma once

namespace qv::ReleaseLogFilter {

void Apply();

}  // namespace qv::ReleaseLogFilter
