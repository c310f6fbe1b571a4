// Who fights on the player's side.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "core/definitions/owned_hero.h"

namespace qv::BattleParty {

// The chosen squad, leader first; failing that the first heroes owned; and offline, the first of the hero table.
std::vector<OwnedHero> Build();
// The one hero of the scripted first battle.
std::optional<OwnedHero> TryBuildFirstTutorialDiza(std::string& errorCode);
std::vector<std::string> HeroAssetIds(const std::vector<OwnedHero>& heroes);

}  // namespace qv::BattleParty
