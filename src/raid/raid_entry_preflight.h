// Checks that the player may raid before the lobby opens, and reports the reason when not.
#pragma once

#include <string>
#include <string_view>

namespace qv {

struct RaidAttemptTicket;
struct RaidStatusView;

namespace RaidEntryPreflight {

void OpenLobby(const std::string& source, const std::string& lobbyScene);
std::string TicketBlockReason(const RaidAttemptTicket* ticket);
// Reports what blocks an attack, unless nothing does; the status, when known, says what the raid was doing.
void TrackStartBlockReason(std::string_view source, std::string_view reason, const RaidStatusView* status = nullptr);

}  // namespace RaidEntryPreflight
}  // namespace qv
