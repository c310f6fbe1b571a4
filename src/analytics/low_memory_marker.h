// A low-memory warning, kept in the preference store until its event is delivered: the process may not live that long.
#pragma once

namespace qv::RuntimeErrorTelemetry {

// Only the first warning of a run counts.
void HandleLowMemory();

}  // namespace qv::RuntimeErrorTelemetry
