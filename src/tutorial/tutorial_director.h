// Leads a new player through the first battle, keeps them in it until the victory is confirmed, keeps the tutorial in
// step with the confirmed progress, and ends a screen's guide sequence two frames after the next scene has loaded.
#pragma once

#include <string>

#include "engine/scene/singleton.h"

namespace qv {

struct BattleResult;
struct PlayerProfile;

class TutorialDirector : public Singleton<TutorialDirector> {
public:
    static constexpr const char* FirstBattleSequenceId = "battle_1_1";

    static void AutoBootstrap();
    static void ResetForAccountChange();

    // The first battle is still owed, and the battle scene is running it.
    static bool IsFirstBattleContext();
    // From the battle scene, once its unit views exist.
    static void NotifyFirstBattleViewsReady();
    static void ShowFirstBattleRecoveryPrompt(const std::string& source, const std::string& targetScene);
    static bool TryRestartFirstBattle(const std::string& source, const std::string& targetScene);

    // These two answer whether they changed the step.
    static bool OnServerConfirmedBattleResult(const std::string& stageId, const BattleResult& result,
                                              const std::string& source);
    static bool ReconcileServerConfirmedProgress(const std::string& source, bool allowLegacyCompletion);
    static bool TrustedProgressRequiresFirstBattle(const PlayerProfile& profile);
    static bool HasTrustedStageClear(const PlayerProfile& profile, const std::string& stageId);
    static bool HasTrustedLaterCampaignClear(const PlayerProfile& profile);

private:
    void OnCreate() override;
    Routine GuardScene(std::string sceneName);
    Routine WaitForBattleLayout(int sceneId);

    RoutineHandle _sceneGuard;
    bool _battleIntroShown = false;
    int _battleTutorialStartedSceneHandle = -1;
};

}  // namespace qv
