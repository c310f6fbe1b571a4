// Gear upgrades open with the player's first artifact.
#pragma once

namespace qv {

struct PlayerProfile;

class ArtifactGate {
public:
    static constexpr const char* LockedHint = "Claim an artifact in the Crypt to unlock Upgrade.";

    // Without a profile these ask about the current player.
    static bool OwnsAnyArtifact(const PlayerProfile* profile = nullptr);
    static bool IsUpgradeUnlocked(const PlayerProfile* profile = nullptr);
};

}  // namespace qv
