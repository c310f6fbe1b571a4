/*
 * Opens faction content for everyone offline and otherwise by the profile's factionCampaignEnabled
 * flag.
 */
#include "core/heroes/faction_feature_gate.h"

#include "core/profile/current_player.h"
#include "core/profile/player_profile.h"

namespace qv {

bool FactionFeatureGate::IsAvailable() {
    if (CurrentPlayer::IsOffline()) return true;
    const auto player = CurrentPlayer::Get();
    // Online with no current player, the answer is false.
    return player && player->factionCampaignEnabled;
}

bool FactionFeatureGate::IsAvailableFor(const PlayerProfile& profile) {
    return CurrentPlayer::IsOffline() || profile.factionCampaignEnabled;
}

}  // namespace qv
