/*
 * Defines the recording of an ascension upgrade as a no-op.
 */
#include "backend/offline/local_limited_progress_event_state.h"

namespace qv {

void LocalLimitedProgressEventState::RecordAscensionUpgrade(const PlayerProfile&, std::string_view, int64_t, int) {}

}  // namespace qv
