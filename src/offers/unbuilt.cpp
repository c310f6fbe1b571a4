#include "offers/forge_offer_window.h"
#include "offers/store_pack_presentation_state.h"

namespace qv {

void ForgeOfferWindow::NotifyCampaignDefeat(PlayerProfile& profile, int chapterNumber, int stageNumber,
                                            const std::string& stageId, const std::string& battleType) {}

void StorePackPresentationState::NoteBlockedStarUp(const PlayerProfile&, const HeroData&, int, int, std::string_view) {}

}  // namespace qv
