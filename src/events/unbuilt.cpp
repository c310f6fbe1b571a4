#include "events/limited_progress_event_popup.h"
#include "events/rewards/weekly_arena_event_rewards_popup.h"

namespace qv {

bool LimitedProgressEventPopup::IsOpen() { return false; }
void LimitedProgressEventPopup::Show(const std::optional<LimitedProgressEventStatus>&) {}
void WeeklyArenaEventRewardsPopup::Show() {}

}  // namespace qv
