// Maps the game's events to the few that the attribution service hears. It goes by attribution consent alone.
#pragma once

#include <string_view>

namespace qv {

class EventBody;

namespace TenjinBridge {

void RouteEvent(std::string_view eventName, const EventBody& body);

}  // namespace TenjinBridge
}  // namespace qv
