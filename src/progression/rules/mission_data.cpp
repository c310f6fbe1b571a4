/*
 * Decides whether a mission's second reward is complete enough to be paid out.
 */
#include "progression/rules/mission_data.h"

#include "base/strings.h"

namespace qv {

bool MissionData::HasBonusReward() const {
    return hasBonusReward && bonusRewardAmount >= 1 &&
           (bonusRewardType != MissionRewardType::Item || !IsBlank(bonusRewardItemKey));
}

}  // namespace qv
