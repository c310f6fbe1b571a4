// Checks that the player may raid before the lobby opens.
#pragma once

#include <string>

namespace qv::RaidEntryPreflight {

void OpenLobby(const std::string& source, const std::string& lobbyScene);

}  // namespace qv::RaidEntryPreflight
