// The daily login reward tracks.
#pragma once

#include "engine/async/task.h"

namespace qv {

namespace DailyRewardManager {

Task<> CheckAndAdvanceAsync();

}  // namespace DailyRewardManager
}  // namespace qv
