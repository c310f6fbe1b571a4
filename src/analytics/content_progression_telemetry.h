// How far the players of the relic path experiment have come, and their ways into the game modes. Nothing is sent for
// anyone else.
#pragma once

#include <string>
#include <string_view>

#include "analytics/analytics_tracker.h"

namespace qv {
namespace ContentProgressionTelemetry {

void Bootstrap();

// Sends only when the progression differs from every sample of this run.
bool TrackVerifiedSnapshot(std::string_view reason);
// An extra field never replaces one of the event's own.
bool TrackModeFunnel(std::string_view mode, std::string_view phase, std::string_view source, std::string_view reason,
                     bool actionable, const EventBody& extra = {});

std::string ModeForScene(std::string_view sceneName);
std::string NormalizeAtom(std::string_view value, std::string_view fallback);

}  // namespace ContentProgressionTelemetry
}  // namespace qv
