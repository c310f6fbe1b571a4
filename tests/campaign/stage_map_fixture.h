// A veteran of the tutorial on the stage map, with the game's real chapters, under the offline rules.
#pragma once

#include "campaign/campaign_context.h"
#include "campaign/map/stage_button.h"
#include "campaign/map/stage_select_controller.h"
#include "campaign/rules/chapter_data.h"
#include "campaign/rules/faction_campaign_progression.h"
#include "campaign/rules/stage_position.h"
#include "core/profile/player_profile.h"
#include "engine/scene/scenes.h"
#include "support/builders.h"
#include "support/game_test.h"
#include "support/scripted_server.h"
#include "support/test_account.h"
#include "tutorial/dungeon_onboarding.h"
#include "tutorial/energy_onboarding.h"
#include "tutorial/tutorial_state.h"

namespace qv::test {

// The constructor leaves a signed-in profile that is past the tutorial and the energy
// introduction, on a server that is offline. A test then records progress with Clear, loads the
// scene with Open and acts on it. Map, Stage and IsOpen look the controller up in the loaded scene
// and dereference it, so they need Open first.
class StageMapTest : public GameTest {
protected:
    StageMapTest() {
        server->offline = true;
        profile->playerId = server->playerId;
        profile->tutorialComplete = true;
        profile->tutorialStep = TutorialState::STEP_COMPLETE;
        SignIn(server, profile);
        EnergyOnboarding::MarkIntroDone();
    }

    static const ChapterData* Story(int number) { return ChapterData::LoadStory(number); }
    static const ChapterData* Faction(int number) {
        return ChapterData::Load(FactionCampaignProgression::ChapterAssetPath(number));
    }
    static const ChapterData* Crypt() { return ChapterData::Load("Chapters/Chapter_Dungeon_Test"); }

    // Appends without looking for duplicates, so clearing the same stage twice lists its id twice.
    void Clear(int chapter, int stages, int stars = 3) {
        for (int stage = 1; stage <= stages; ++stage) {
            const std::string id = StagePosition{chapter, stage}.Id();
            profile->clearedStages.push_back(id);
            profile->SetStarsForStage(id, stars);
        }
    }
    void ClearStoryThrough(int lastChapter) {
        // Ten stages at the default three stars give each of these chapters 30 stars.
        for (int chapter = 1; chapter <= lastChapter; ++chapter) Clear(chapter, 10);
    }
    void Open(const ChapterData* chapter) {
        // The map takes its chapter from the context, so the selection has to come before the
        // load.
        CampaignContext::SelectChapter(chapter);
        game.Load("StageSelect");
    }

    static StageSelectController& Map() { return *Scenes::FindComponent<StageSelectController>(); }
    static Widget Stage(int number) { return Map().FindStageButton(number); }
    static bool IsOpen(int stage) { return Map().FindStageButton(stage)->button->IsInteractable(); }
    // Taps by node name, so a locked stage can be tapped as well as an open one.
    void TapStage(int number) { game.Tap(fmt::format("@Stage_{}", number)); }

    // Both members are initialised before the constructor's body runs, which is why the body can
    // already use them.
    std::shared_ptr<ScriptedServer> server = std::make_shared<ScriptedServer>();
    std::shared_ptr<PlayerProfile> profile = MakeProfile({"Archer_01"});
};

}  // namespace qv::test
