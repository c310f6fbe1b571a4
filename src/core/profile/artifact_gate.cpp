/*
 * Decides whether gear upgrades are open by searching the owned gear for a boss artifact.
 */
#include "core/profile/artifact_gate.h"

#include "base/collections.h"
#include "core/profile/current_player.h"
#include "core/profile/player_profile.h"
#include "core/profile/starter_gear_granter.h"

namespace qv {

bool ArtifactGate::OwnsAnyArtifact(const PlayerProfile* profile) {
    if (!profile) profile = CurrentPlayer::Get().get();
    // With neither a given profile nor a current player, the answer is no.
    return profile && AnyOf(profile->ownedGear, StarterGearGranter::IsBossArtifactInstance);
}

bool ArtifactGate::IsUpgradeUnlocked(const PlayerProfile* profile) { return OwnsAnyArtifact(profile); }

}  // namespace qv
