#include "core/heroes/faction_feature_gate.h"

#include "app/game_services.h"
#include "core/profile/player_profile.h"

namespace qv {

bool FactionFeatureGate::IsAvailable() {
    if (GameServices::IsOffline()) return true;
    const auto player = GameServices::Player();
    return player && player->factionCampaignEnabled;
}

}  // namespace qv
