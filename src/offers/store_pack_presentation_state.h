// Remembers what the player was short of, so that the store can lead with the pack that helps.
#pragma once

#include <string_view>

namespace qv {

struct HeroData;
struct PlayerProfile;

namespace StorePackPresentationState {

void NoteBlockedStarUp(const PlayerProfile& profile, const HeroData& hero, int ownedShards, int requiredShards,
                       std::string_view source);

}  // namespace StorePackPresentationState
}  // namespace qv
