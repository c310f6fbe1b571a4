// Who wears which artifact, and the order in which the forge offers them to a hero.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace qv {

struct OwnedGearData;
struct PlayerProfile;

namespace Forge {

// The hero's artifact, or null. Any other piece in that slot counts as none.
const OwnedGearData* GetReferenceAccessory(const PlayerProfile& profile, std::string_view heroId);
// The name of another hero who wears the piece; empty when there is none.
std::string FindReferenceAccessoryOwner(const PlayerProfile& profile, std::string_view instanceId,
                                        std::string_view selectedHeroId);
// The one the hero wears, then the free ones, then those of other heroes.
std::vector<OwnedGearData> ListArtifacts(const PlayerProfile& profile, std::string_view heroId);
// The id itself for a hero with no definition.
std::string HeroNameOrId(std::string_view heroId);

}  // namespace Forge
}  // namespace qv
