// A service error, as the direct guild backend's operations see it.
#pragma once

#include <stdexcept>

#include "guild/service/legacy/play_fab_group_client.h"

namespace qv::legacy {

class PlayFabException : public std::runtime_error {
public:
    explicit PlayFabException(PlayFabError error)
        : std::runtime_error(error.errorMessage.empty() ? "PlayFab error" : error.errorMessage),
          Error(std::move(error)) {}

    PlayFabError Error;
};

}  // namespace qv::legacy
