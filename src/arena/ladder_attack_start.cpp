/*
 * Checks that the player can fight, then records the ladder entry as the target and loads the hero
 * selection.
 */
#include "arena/ladder_attack_start.h"

#include "app/audio_manager.h"
#include "app/scene_loader.h"
#include "arena/ladder_manager.h"
#include "arena/pvp_context.h"
#include "arena/pvp_manager.h"
#include "core/profile/player_profile.h"
#include "ui/common/toast.h"

namespace qv {

bool StartLadderAttack(PlayerProfile& profile, const std::shared_ptr<LadderEntry>& entry) {
    // Both refusals come before anything is changed, so a refused attack leaves an earlier target
    // as it was.
    if (!PvPManager::HasAttacksRemaining(profile)) {
        Toast::Show("No attacks remaining today!", 2.5f);
        return false;
    }
    if (profile.ownedHeroes.empty()) {
        Toast::Show("You need at least one hero to fight!", 2.5f);
        return false;
    }
    // The target is set before the scene is loaded.
    LadderManager::SetAttackTarget(entry);
    PvPContext::StartLadderMatch(entry);
    AudioManager::PlayButtonClick();
    SceneLoader::LoadScene(SceneLoader::SCENE_HEROSELECT);
    return true;
}

}  // namespace qv
