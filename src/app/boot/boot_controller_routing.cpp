// From a loaded profile to the first playable scene.
#include "analytics/analytics_tracker.h"
#include "analytics/boot_telemetry.h"
#include "app/boot/boot_controller.h"
#include "app/boot/boot_watchdog.h"
#include "app/boot/starter_bootstrap.h"
#include "app/scene_loader.h"
#include "arena/pvp_context.h"
#include "backend/backend_service.h"
#include "backend/server_session.h"
#include "base/collections.h"
#include "base/log.h"
#include "battle/rules/stage_data.h"
#include "campaign/campaign_context.h"
#include "campaign/rules/chapter_data.h"
#include "core/definitions/hero_database.h"
#include "core/profile/player_profile.h"
#include "engine/scene/scenes.h"
#include "events/boss/boss_context.h"
#include "raid/raid_context.h"
#include "tutorial/tutorial_director.h"
#include "ui/common/system_popup_controller.h"

namespace qv {
namespace {

using AnalyticsTracker::UpdateBootToFirstPlayableStep;

// The tutorial step that leads to the stage map; unfinished tutorials at other steps go to the
// battle.
constexpr int kStepAfterFirstBattle = 50;
// A step beyond this counts as finished even without the flag: 100 is done, 99 is not.
constexpr int kLastTutorialStep = 99;

bool IsOwnerCurrent(const AccountFence& owner) { return StarterBootstrap::IsStarterOwnerCurrent(owner); }

// Logs and returns false, so that a route can refuse in a single statement.
bool Refuse(const char* error) {
    Log::Error("{}", error);
    return false;
}

// Called before the scene is loaded, so that the watchdog already waits and the telemetry already
// knows which scene to expect when it arrives.
void PreparePlayableSceneTransition(const std::string& sceneName) {
    BootWatchdog::DeferRetryForPhase(BootController::PlayableScenePresentationWaitMs);
    AnalyticsTracker::ExpectBootFirstPlayableScene(sceneName);
}

// Passes the player and server generation caught in the fence, so the completion names the account
// this attempt loaded, not whichever is current by now.
void CompleteFreshBootstrapIfOwned(const AccountFence& owner) {
    if (const auto server = GameServices::Server()) {
        server->CompleteFreshAccountBootstrap(owner.playerId, owner.serverGeneration);
    }
}

// The hero must be both defined in the content and present in the profile. This reads the current
// profile, since the static routes that need it are given no fence.
bool HasCanonicalTutorialDiza() {
    const auto profile = GameServices::Player();
    return profile && HeroDatabase::GetById(kStarterHeroId) && StarterBootstrap::ProfileHasCanonicalStarter(*profile);
}

// A stage without waves is judged by its own enemies. Once it has waves only the first counts, so
// an empty first wave fails whatever the enemies list holds.
bool StageHasPlayableFirstWave(const StageData& stage) {
    return !(stage.waves.empty() ? stage.enemies : stage.waves.front().enemies).empty();
}

// Drops what an earlier arena, boss, raid or campaign visit had selected, then sets the chapter. A
// stage must be selected after this call, not before it.
void PrepareTutorialCampaignContext(const ChapterData* chapter) {
    PvPContext::Clear();
    BossContext::Clear();
    RaidContext::Reset();
    CampaignContext::Clear();
    CampaignContext::SetStageSelectReturnScene(SceneLoader::SCENE_GAMEMODES);
    CampaignContext::SelectChapter(chapter);
}

}  // namespace

// Passes through starter hero, tutorial step and route in that order, and the first text that is
// not empty ends the chain as the reason for failing. If the attempt is outdated the remaining
// steps are skipped, and FailBootAttempt ignores it too.
Task<> BootController::LoadNextSceneAsync(bool offerOptionalUpdate, int bootAttempt) {
    UpdateBootToFirstPlayableStep("profile_route", "profile_available");
    // Taken once and handed to each step, which compares it again after its waits to notice a
    // change of account.
    const AccountFence owner = AccountFence::Capture();
    if (!owner.profile) {
        Log::Error("[BootController] Profile route refused: profile is null");
        co_return FailBootAttempt(bootAttempt, "profile_missing");
    }
    if (!IsOwnerCurrent(owner)) {
        Log::Error("[BootController] Profile route has no current account authority");
        co_return FailBootAttempt(bootAttempt, "profile_authority_changed");
    }

    std::string failure = co_await EnsureStarterHeroAsync(owner, bootAttempt);
    if (failure.empty() && IsBootAttemptCurrent(bootAttempt)) failure = co_await RecoverTutorialStepAsync(owner);
    if (failure.empty() && IsBootAttemptCurrent(bootAttempt)) {
        // Read only now, because the recovery step before it may have changed the tutorial's
        // progress.
        const bool tutorialDone = owner.profile->tutorialComplete || owner.profile->tutorialStep > kLastTutorialStep;
        failure = tutorialDone ? RouteToNextScene(owner, offerOptionalUpdate) : RouteIntoTutorial(owner);
    }
    if (!failure.empty()) FailBootAttempt(bootAttempt, failure);
}

// The fence is taken by value because the coroutine still uses it after suspending, when a
// reference could have lost its object.
Task<std::string> BootController::EnsureStarterHeroAsync(AccountFence owner, int bootAttempt) {
    if (!StarterBootstrap::NeedsCanonicalStarterRepair(*owner.profile)) co_return "";
    // The grant may take up to this long, so the watchdog's retry is put off for the same time.
    BootWatchdog::DeferRetryForPhase(StarterBootstrap::StarterBootstrapWaitMs);
    UpdateBootToFirstPlayableStep("starter_registration", "starter_trusted_roster");
    SetStatus("Preparing your first hero...", 0.98f);
    Log::Info("[BootController] First-time login: registering Diza before tutorial routing");

    // Kept in the controller, so a retry in the same scene goes on with the same bootstrap object.
    if (!_starter) _starter = std::make_shared<StarterBootstrap>();
    const bool granted = co_await _starter->WaitForStarterHeroAsync(owner);
    // Checked before the result, since after a change of account the grant says nothing about the
    // player now signed in.
    if (!IsOwnerCurrent(owner)) co_return "starter_authority_changed";
    if (!granted) co_return "starter_registration_failed";
    if (IsBootAttemptCurrent(bootAttempt)) UpdateBootToFirstPlayableStep("starter_registered", "tutorial_reconcile");
    co_return "";
}

Task<std::string> BootController::RecoverTutorialStepAsync(AccountFence owner) {
    // Comes first because progress confirmed by the server may already settle the step. Only a
    // step still below 1 is then raised to 1; a player at 50 keeps it.
    TutorialDirector::ReconcileServerConfirmedProgress("boot_trusted_profile", true);
    PlayerProfile& profile = *owner.profile;
    if (profile.tutorialComplete || profile.tutorialStep >= 1) co_return "";

    UpdateBootToFirstPlayableStep("tutorial_state_recovery", "tutorial_route_ready");
    profile.tutorialStep = 1;
    // Only an offline backend saves here. Online the left side is already true, so the save is not
    // called and the recovery counts as saved.
    const bool saved = !owner.backend->IsOffline() || co_await owner.backend->SavePlayerProfile(owner.profile);
    if (!IsOwnerCurrent(owner)) co_return "tutorial_state_authority_changed";
    if (!saved) {
        Log::Error("[BootController] Could not persist recovered tutorial state");
        co_return "tutorial_state_save_failed";
    }
    AnalyticsTracker::TrackTutorialStep("tutorial_state_recovered", profile.tutorialStep);
    co_return "";
}

std::string BootController::RouteToNextScene(const AccountFence& owner, bool offerOptionalUpdate) {
    if (!IsOwnerCurrent(owner)) return "normal_route_authority_changed";
    // Checked before the popup, the completed bootstrap and the load, so that a missing scene
    // leaves nothing half done and the retry popup can take over.
    if (!Scenes::Exists(nextSceneName)) {
        Log::Error("[BootController] Playable scene is not loadable: {}", nextSceneName);
        return "playable_scene_missing";
    }
    Log::Info("[BootController] Routing to {}", nextSceneName);
    if (offerOptionalUpdate) SystemPopupController::ShowVersionUpdate(GameServices::Instance()->TitleConfig(), false);
    CompleteFreshBootstrapIfOwned(owner);
    PreparePlayableSceneTransition(nextSceneName);
    Scenes::Load(nextSceneName);
    return "";
}

// Step 50 opens the stage map; steps such as 1 or 51 start battle 1-1.
std::string BootController::RouteIntoTutorial(const AccountFence& owner) {
    if (!IsOwnerCurrent(owner)) return "tutorial_route_authority_changed";
    const int step = owner.profile->tutorialStep;
    const bool toMap = step == kStepAfterFirstBattle;
    // Announced before the route is tried. If the route then fails, the caller's FailBootAttempt
    // cancels the expectation again.
    PreparePlayableSceneTransition(toMap ? SceneLoader::SCENE_STAGESELECT : SceneLoader::SCENE_BATTLE);
    const bool routed = toMap ? TryRouteToStage2Select() : TryRouteToTutorialBattle();
    AnalyticsTracker::TrackTutorialRouting("boot", toMap ? "stage_2_pointer" : "battle_1_1",
                                           routed ? "trusted_tutorial_route" : "tutorial_route_failed", routed, step);
    if (!routed) {
        Log::Error("[BootController] Tutorial route failed; keeping the onboarding gate closed.");
        return "tutorial_route_failed";
    }
    // A new account's bootstrap stays open until its first stage is cleared, so a player on the
    // way to the first battle does not complete it yet.
    if (StarterBootstrap::ProfileHasClearedFirstStage(*owner.profile)) CompleteFreshBootstrapIfOwned(owner);
    return "";
}

// Every check comes before the contexts are touched, so a refusal leaves the earlier selections as
// they were.
bool BootController::TryRouteToTutorialBattle() {
    if (!Scenes::Exists(SceneLoader::SCENE_BATTLE)) {
        return Refuse("[BootController] Battle scene is not enabled in Build Settings");
    }
    if (!HasCanonicalTutorialDiza())
        return Refuse("[BootController] Trusted Diza/content is unavailable for tutorial 1-1");
    const ChapterData* chapter = ChapterData::LoadStory(1);
    // The chapter's own number and its gameplay number must both be 1, so other content found in
    // its place is refused.
    if (!chapter || chapter->chapterNumber != 1 || chapter->GameplayChapterNumber() != 1 || chapter->stages.empty()) {
        return Refuse("[BootController] Chapter 1 not found — can't route to tutorial battle");
    }
    // The list may hold null entries, which the search skips. The result points at the list's
    // element, hence the double dereference below.
    const auto* stage = FindIf(chapter->stages, [](const StageData* each) { return each && each->stageNumber == 1; });
    if (!stage || (*stage)->GameplayStageNumber() != 1 || !StageHasPlayableFirstWave(**stage)) {
        return Refuse("[BootController] Exact playable Stage 1-1 not found — can't route to tutorial battle");
    }
    PrepareTutorialCampaignContext(chapter);
    CampaignContext::SelectStage(*stage);
    Log::Info("[BootController] Tutorial routing → Battle (Chapter 1 / Stage 1-1)");
    return Scenes::Load(SceneLoader::SCENE_BATTLE);
}

// Asks for neither the starter hero nor a playable stage, and selects no stage: the player picks
// one on the map.
bool BootController::TryRouteToStage2Select() {
    if (!Scenes::Exists(SceneLoader::SCENE_STAGESELECT)) {
        return Refuse("[BootController] StageSelect scene is not enabled in Build Settings");
    }
    const ChapterData* chapter = ChapterData::LoadStory(1);
    if (!chapter) return Refuse("[BootController] Chapter 1 not found — can't route to stage select");
    PrepareTutorialCampaignContext(chapter);
    Log::Info("[BootController] Tutorial routing → StageSelect (stage-2 pointer)");
    return Scenes::Load(SceneLoader::SCENE_STAGESELECT);
}

}  // namespace qv
