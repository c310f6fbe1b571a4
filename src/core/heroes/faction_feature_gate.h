// The switch that opens the faction campaign and faction talents.
#pragma once

namespace qv {

struct PlayerProfile;

class FactionFeatureGate {
public:
    static constexpr bool ReleaseEnabled = true;
    static constexpr bool EditorOverrideEnabled = false;

    // Always offline; online when the server has granted it.
    static bool IsAvailable();
    // The same question about a profile that the caller names, which is how the service asks it.
    static bool IsAvailableFor(const PlayerProfile& profile);
};

}  // namespace qv
