// The address of the service that the game plays against, kept in the data folder beside the save, so that a player
// who started online stays online. Empty: the game plays offline.
#pragma once

#include <string>

namespace qv::ServerAddress {

std::string Get();
// An empty address goes back to playing offline. False when it could not be kept.
bool Set(const std::string& url);

// What the options --server URL and --offline ask for, once the data folder is open: nothing when neither was given.
// Empty when done, else why not, as one line.
std::string Choose(const std::string& url, bool offline);

}  // namespace qv::ServerAddress
