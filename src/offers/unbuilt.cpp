#include "offers/forge_offer_window.h"

namespace qv {

void ForgeOfferWindow::NotifyCampaignDefeat(PlayerProfile& profile, int chapterNumber, int stageNumber,
                                            const std::string& stageId, const std::string& battleType) {}

}  // namespace qv
