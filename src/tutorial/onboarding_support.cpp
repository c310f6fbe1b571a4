/*
 * Answers the lessons' questions about the current player and the screen, asking the services
 * afresh each time so that a change of account shows at once.
 */
#include "tutorial/onboarding_support.h"

#include "app/game_services.h"
#include "base/collections.h"
#include "base/strings.h"
#include "core/profile/player_profile.h"
#include "platform/prefs.h"
#include "ui/common/hero_unlock_announcement.h"
#include "ui/common/overlay_registry.h"

namespace qv::Onboarding {

void SaveFlag(std::string_view key) {
    Prefs::SetBool(key, true);
    Prefs::Save();
}

std::string CurrentPlayerScope() {
    const auto player = GameServices::Player();
    // A missing player and a blank id both end up in the shared local scope.
    return OrElse(player ? Trim(player->playerId) : "", "local_profile");
}

bool IsTutorialComplete() {
    const auto player = GameServices::Player();
    return player && player->tutorialComplete;
}

bool HasCleared(std::string_view stageId) {
    const auto player = GameServices::Player();
    return player && Contains(player->clearedStages, stageId);
}

bool IsScreenBusy() {
    using enum OverlayKind;
    // An announcement that is still pending counts too, since it could come up over an
    // introduction started now.
    return HeroUnlockAnnouncement::HasPending() || OverlayRegistry::APopupHoldsTheScreen() ||
           OverlayRegistry::AnyOpen({TutorialPopup, SettingsPanel, Chat, RankingPanel, Roulette, AccountRecoveryPopup});
}

}  // namespace qv::Onboarding
