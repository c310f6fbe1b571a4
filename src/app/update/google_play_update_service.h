// Runs the store's immediate in-app update, and falls back to the store page when that is not to be had.
#pragma once

#include <string>

#include "base/event.h"

namespace qv {

class Component;

namespace GooglePlayUpdateService {

// False while a flow is running. The flow is a routine of the host.
bool TryStartImmediate(Component& host, std::string targetVersion, bool required, Action openStore, Action onCanceled);

}  // namespace GooglePlayUpdateService
}  // namespace qv
