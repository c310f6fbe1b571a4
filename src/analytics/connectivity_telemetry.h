// Reports each outage and its end. One that is still open when the game closes is reported again at the next launch.
#pragma once

namespace qv::ConnectivityTelemetry {

// Only the first call does anything.
void Install();
// Deletes the stored outage.
void Clear();

}  // namespace qv::ConnectivityTelemetry
