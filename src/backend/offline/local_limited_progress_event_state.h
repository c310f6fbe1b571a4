// The offline score of the limited progress events.
#pragma once

#include <cstdint>
#include <string_view>

namespace qv {

struct PlayerProfile;

namespace LocalLimitedProgressEventState {

void RecordAscensionUpgrade(const PlayerProfile& profile, std::string_view action, int64_t goldSpent, int levelsGained);

}  // namespace LocalLimitedProgressEventState

}  // namespace qv
