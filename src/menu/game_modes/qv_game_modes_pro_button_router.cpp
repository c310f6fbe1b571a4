/*
 * Turns a click on the button into a scene change, steered by public fields that the menu
 * controller rewrites whenever it refreshes its Enter button. Route handles the scenes with their
 * own entry steps first and ends with a plain load. The stage-select scene also needs a chapter,
 * which is put into CampaignContext before the load starts.
 */
#include "menu/game_modes/qv_game_modes_pro_button_router.h"

#include "app/scene_loader.h"
#include "base/log.h"
#include "base/strings.h"
#include "campaign/campaign_context.h"
#include "campaign/dungeon_weekly_rotation.h"
#include "campaign/rules/chapter_data.h"
#include "engine/scene/scenes.h"
#include "engine/scene_file/component_type.h"
#include "raid/raid_entry_preflight.h"
#include "tutorial/faction_talent_onboarding.h"
#include "tutorial/tutorial_popup.h"
#include "ui/common/toast.h"

namespace qv {

QV_COMPONENT(QVGameModesProButtonRouter);

void QVGameModesProButtonRouter::OnCreate() {
    // The scene's own scale is kept so that release and exit restore it exactly, however often the
    // button is pressed.
    _baseScale = GetNode().Scale();
    Widget(this).Button(this, &QVGameModesProButtonRouter::Route).Interactable(!locked);
}

void QVGameModesProButtonRouter::OnPointerDown(const PointerEvent&) {
    if (!locked) GetNode().SetScale(_baseScale * pressedScale);
}

void QVGameModesProButtonRouter::Route() {
    if (locked) return;
    if (targetSceneName == SceneLoader::SCENE_SUMMON) return SceneLoader::GoToSummon();
    if (IsBlank(targetSceneName)) {
        return Log::Warning("[QVGameModesProButtonRouter] No targetSceneName set on {}.", GetNode().Name());
    }
    if (targetSceneName == "GuildRaid") return RaidEntryPreflight::OpenLobby("game_modes_pro", targetSceneName);
    if (targetSceneName == SceneLoader::SCENE_FACTIONS) {
        // A refused entry stops here with a toast, so the onboarding hears of the hub only when
        // the player really goes on.
        if (!FactionTalentOnboarding::CanEnterFactionCampaigns()) {
            return Toast::Show("Faction access is syncing. Please try again shortly.", 3);
        }
        FactionTalentOnboarding::NotifyHubEntered();
    }
    if (targetSceneName == "Arena" || targetSceneName == "QV_Arena_Pro") TutorialPopup::NotifyAction("arena_entered");
    RunOrWarn(fmt::format("[QVGameModesProButtonRouter] Could not load scene '{}'. ", targetSceneName), [this] {
        // The short circuit loads a chapter only for stage select. If that fails, no scene is
        // loaded and the player stays in the hub.
        if (targetSceneName != SceneLoader::SCENE_STAGESELECT || SelectTargetChapter())
            SceneLoader::LoadScene(targetSceneName);
    });
}

bool QVGameModesProButtonRouter::SelectTargetChapter() const {
    const ChapterData* chapter = ChapterData::Load(targetChapterAssetPath);
    if (!chapter) {
        Log::Warning("[QVGameModesProButtonRouter] Chapter data could not be loaded from '{}'.",
                     targetChapterAssetPath);
        return false;
    }
    CampaignContext::SelectChapter(chapter);
    if (DungeonWeeklyRotation::IsDungeonChapter(chapter)) TutorialPopup::NotifyAction("dungeons_entered");
    // Must run before LoadScene, while the active scene is still the one to come back to.
    CampaignContext::SetStageSelectReturnScene(Scenes::ActiveName());
    return true;
}

}  // namespace qv
