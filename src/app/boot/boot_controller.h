// The boot scene: shows the loading screen, runs one start-up attempt and routes by its outcome. Every continuation
// checks that its attempt is still the current one.
#pragma once

#include <string>

#include "app/game_services.h"
#include "engine/ui/ui.h"

namespace qv {

class StarterBootstrap;

class BootController : public Component {
public:
    static constexpr int DailyRewardBootTimeoutMs = 100;
    static constexpr int PlayableScenePresentationWaitMs = 10'000;

    // Works from any scene.
    static void RetryFreshBoot();
    // Each loads its scene directly, with the campaign selection prepared; false, with an error logged, when the
    // content for it is missing.
    static bool TryRouteToTutorialBattle();
    static bool TryRouteToStage2Select();

    Ref<Slider> progressBar;
    Ref<Text> statusText;
    Ref<Text> versionText;
    Ref<Node> errorPanel;
    Ref<Button> retryButton;
    Ref<Image> loadingBackground;
    std::string standardLoadingBackground;
    std::string ultrawideLoadingBackground;
    float ultrawideAspectThreshold = 1.95f;
    std::string nextSceneName = "MainMenu";

    QV_RECORD(progressBar, statusText, versionText, errorPanel, retryButton, loadingBackground,
              standardLoadingBackground, ultrawideLoadingBackground, ultrawideAspectThreshold, nextSceneName)

private:
    void OnCreate() override;
    void OnFirstFrame() override;
    void OnApplicationPause(bool paused) override;
    void OnApplicationQuit() override;
    void OnDestroy() override;

    void ApplyResponsiveLoadingBackground();
    void SetStatus(const std::string& message, float progress);
    void StartBoot();
    Routine StartBootAfterFirstFrames(int bootAttempt);
    Task<> RunBootAsync(int bootAttempt);
    Task<> RouteAfterSuccessAsync(bool isNewPlayer, int bootAttempt);
    void StopForRequiredUpdate();
    void StopForSignIn(int bootAttempt);
    bool IsBootAttemptCurrent(int bootAttempt) const;
    // `message` is the player-facing words of what failed, when there are any.
    void FailBootAttempt(int bootAttempt, const std::string& reason, const std::string& message = "");
    void ShowManualBootRetry(const std::string& reason, const std::string& message) const;
    void RetryCurrentBootScene();

    Task<> LoadNextSceneAsync(bool offerOptionalUpdate, int bootAttempt);
    // These four answer the reason why the route must fail, or the empty text.
    Task<std::string> EnsureStarterHeroAsync(AccountFence owner, int bootAttempt);
    Task<std::string> RecoverTutorialStepAsync(AccountFence owner);
    std::string RouteToNextScene(const AccountFence& owner, bool offerOptionalUpdate);
    std::string RouteIntoTutorial(const AccountFence& owner);

    bool _bootInProgress = false;
    // The attempt met a connection that failed, so the servers were out of reach rather than its data unusable.
    bool _connectionFailedInAttempt = false;
    int _bootAttemptGeneration = 0;
    std::shared_ptr<StarterBootstrap> _starter;
};

}  // namespace qv
