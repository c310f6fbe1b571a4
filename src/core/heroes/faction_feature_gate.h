// The switch that opens the faction campaign and faction talents.
#pragma once

namespace qv {

class FactionFeatureGate {
public:
    static constexpr bool ReleaseEnabled = true;
    static constexpr bool EditorOverrideEnabled = false;

    // Always offline; online when the server has granted it.
    static bool IsAvailable();
};

}  // namespace qv
