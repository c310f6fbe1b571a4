/*
 * Defines the popup's Show with an empty body that does nothing.
 */
#include "events/rewards/weekly_arena_event_rewards_popup.h"

namespace qv {

void WeeklyArenaEventRewardsPopup::Show() {}

}  // namespace qv
