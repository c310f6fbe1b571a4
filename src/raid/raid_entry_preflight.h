// Checks that the player may raid before the lobby opens, and reports the reason when not.
#pragma once

#include <string>
#include <string_view>

namespace qv {

struct RaidAttemptTicket;

namespace RaidEntryPreflight {

void OpenLobby(const std::string& source, const std::string& lobbyScene);
std::string TicketBlockReason(const RaidAttemptTicket* ticket);
void TrackStartBlockReason(std::string_view source, std::string_view reason);

}  // namespace RaidEntryPreflight
}  // namespace qv
