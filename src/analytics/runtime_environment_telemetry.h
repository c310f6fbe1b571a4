// Describes the device once a player has signed in.
#pragma once

namespace qv {

namespace RuntimeEnvironmentTelemetry {

void TrackAfterAuthenticatedLogin(bool isNewPlayer);

}  // namespace RuntimeEnvironmentTelemetry
}  // namespace qv
