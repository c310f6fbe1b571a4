// Starts all telemetry.
#pragma once

namespace qv {

// Once, before the first scene loads.
void StartAnalytics();

}  // namespace qv
