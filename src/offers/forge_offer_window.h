// The time in which the forge pack is offered after a defeat.
#pragma once

#include <string>

namespace qv {

struct PlayerProfile;

namespace ForgeOfferWindow {

void NotifyCampaignDefeat(PlayerProfile& profile, int chapterNumber, int stageNumber, const std::string& stageId,
                          const std::string& battleType);

}  // namespace ForgeOfferWindow
}  // namespace qv
