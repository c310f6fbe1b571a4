// What the player reads when the service does not save a battle's result: that the battle had expired, or that the
// service could not confirm it, and what to do next. Reconnecting mends neither, so only a result that found no
// answer at all says to reconnect.
#pragma once

#include <string>
#include <string_view>

namespace qv::RefusedResultTexts {

enum class Why { Unanswered, Expired, Unconfirmed };

// From the refusal's code, as the service and the game's own checks write them.
Why WhyNotSaved(std::string_view errorCode);

// The result panel's line under "<stage> was not saved".
std::string PanelLine(std::string_view errorCode, bool energyRefunded);
// The message that follows a victory that was not saved.
std::string Notice(std::string_view errorCode, bool energyRefunded);
// An arena match whose result was not saved; a refusal of its own kind keeps the service's words.
std::string ArenaNotice(std::string_view errorCode, std::string_view serverMessage);
// A raid attempt that was refused, under its title.
std::string RaidReason(std::string_view errorCode, std::string_view serverMessage);

}  // namespace qv::RefusedResultTexts
