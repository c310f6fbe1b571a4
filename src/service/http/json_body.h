// A request body as the service accepts it: a JSON object, nested no deeper than a limit.
#pragma once

#include <string_view>

#include "base/json.h"

namespace qv::service {

inline constexpr int kMaxJsonDepth = 32;

// Throws ServiceFailure (InvalidParams) for anything else. An empty body is an empty object.
Json ParseBody(std::string_view text);

}  // namespace qv::service
