/*
 * Leads a player who has cleared stage 1-2 but not 1-3 to a gear upgrade and then on to stage 1-3,
 * by two prompts that share TryShow. After an upgrade, a waiting task confirms the result before
 * the second prompt is offered. Accepting that prompt away from the stage map saves a request
 * under the account's key and changes scene; RunOnStageMap finds the request there and clicks the
 * stage's button. Work that spans a popup or a wait remembers its owner and stops if the player
 * has changed.
 */
#include "tutorial/early_retention_onboarding.h"

#include "analytics/analytics_consent_prompt.h"
#include "analytics/analytics_tracker.h"
#include "analytics/retention_experiment_registry.h"
#include "app/game_services.h"
#include "app/scene_loader.h"
#include "arena/pvp_context.h"
#include "base/strings.h"
#include "base/time.h"
#include "campaign/campaign_context.h"
#include "campaign/rules/chapter_data.h"
#include "core/profile/player_profile.h"
#include "economy/optimistic_upgrade_coordinator.h"
#include "events/boss/boss_context.h"
#include "platform/prefs.h"
#include "raid/raid_context.h"
#include "tutorial/dedadev_squad_tutorial.h"
#include "tutorial/gear_onboarding.h"
#include "tutorial/onboarding_gate.h"
#include "tutorial/onboarding_support.h"
#include "tutorial/overlay/target_geometry.h"
#include "tutorial/tutorial_director.h"
#include "ui/common/confirm_popup.h"
#include "ui/common/overlay_registry.h"
#include "ui/common/toast.h"

namespace qv::EarlyRetentionOnboarding {
namespace {

constexpr const char* TitleDataKey = "early_retention_onboarding_v1";
constexpr const char* ContinueRequestPrefix = "early_retention_continue_1_3_v1_";
constexpr int SettlementTimeoutMs = 30'000;
constexpr float kStageMapPatienceSeconds = 12;
constexpr float kStageMapPollSeconds = 0.2f;

// One of the two questions. `snoozedOwner` declined it in this run.
struct Prompt {
    std::string eventPrefix;
    bool (*isOwed)();
    std::string snoozedOwner = {};
};

bool IsGearHandoffOwed() { return OwnsEarlyWindow() && GearOnboarding::IsPending(); }

// The popup's callbacks hold references to these two, so they must outlive any popup; as globals
// they do.
Prompt gearHandoff{"gear_handoff", IsGearHandoffOwed};
Prompt continuePrompt{"continue_1_3", CanContinueToStageOneThree};
// Held so that a change of account can close a prompt still on the screen.
Ref<ConfirmPopup> activePrompt;

std::string CurrentOwner() { return OwnerScope(GameServices::Player().get()); }
std::string ContinueKey() { return AccountKey(ContinueRequestPrefix, GameServices::Player().get()); }

bool HasTrustedClear(const std::string& stageId) {
    const auto player = GameServices::Player();
    return player && TutorialDirector::HasTrustedStageClear(*player, stageId);
}

bool HasTrustedEarlyWindow() {
    // Without a player HasTrustedClear("1-2") is false and the chain stops there, so this
    // dereference needs the clear to be tested first.
    return Onboarding::IsTutorialComplete() && HasTrustedClear("1-2") && !HasTrustedClear("1-3") &&
           !GameServices::Player()->OwnsHero(DedadevSquadTutorial::HeroName);
}

void Track(std::string_view action, std::string_view source, std::string_view destination, bool success) {
    const auto player = GameServices::Player();
    AnalyticsTracker::Track("early_retention_onboarding",
                            {{"schema_version", 1},
                             {"action", action},
                             {"source", OrElse(source, "unknown")},
                             {"destination", destination},
                             {"success", success},
                             {"feature_enabled", IsEnabled()},
                             {"tutorial_step", player ? player->tutorialStep : 0},
                             {"trusted_1_2", HasTrustedClear("1-2")},
                             {"trusted_1_3", HasTrustedClear("1-3")},
                             {"gear_done", GearOnboarding::IsDone()},
                             {"upgrade_queue_pending", OptimisticUpgradeCoordinator::HasPending()}});
}

bool PresentationSurfaceIsClear() {
    return !Onboarding::IsScreenBusy() && !AnalyticsConsentPrompt::BlocksAutomaticMainMenuSurfaces();
}

// `options` holds the texts, and actions that run only if the answer comes from the player who was asked.
bool TryShow(Prompt& prompt, const std::string& source, const char* destination, ConfirmOptions options) {
    const std::string owner = CurrentOwner();
    // An empty owner means that no player is loaded. A prompt declined by this owner stays away,
    // while the other prompt may still be shown.
    if (owner.empty() || owner == prompt.snoozedOwner || !PresentationSurfaceIsClear() || !prompt.isOwed())
        return false;
    Track(prompt.eventPrefix + "_shown", source, destination, true);
    // The caller's action is copied into `accept` before the new callback replaces it. What is
    // owed can change while the popup is open, so it is asked again on confirm, and an outdated
    // prompt is only tracked.
    options.onConfirm = [&prompt, owner, source, accept = options.onConfirm] {
        if (owner != CurrentOwner()) return;
        if (prompt.isOwed()) return accept();
        Track(prompt.eventPrefix + "_stale", source, "stay", false);
    };
    options.onCancel = [&prompt, owner, source, onDismissed = options.onCancel] {
        if (owner != CurrentOwner()) return;
        // Snoozed in memory only, so the question can return after a restart or once ForgetSnoozes
        // has run.
        prompt.snoozedOwner = owner;
        Track(prompt.eventPrefix + "_later", source, "stay", true);
        if (onDismissed) onDismissed();
    };
    activePrompt = ConfirmPopup::Show(std::move(options));
    return true;
}

void ForgetSnoozes() { gearHandoff.snoozedOwner = continuePrompt.snoozedOwner = ""; }

bool HasStageOneThree(const ChapterData* chapter) {
    return chapter && chapter->chapterNumber == 1 && chapter->StageAt(3);
}

bool PrepareChapterOneContext() {
    const ChapterData* selected = CampaignContext::SelectedChapter();
    // Keeps the selected chapter if it already is chapter 1 with a third stage, and loads the
    // story's chapter 1 otherwise.
    const ChapterData* chapter = HasStageOneThree(selected) ? selected : ChapterData::LoadStory(1);
    if (!HasStageOneThree(chapter)) return false;
    // The other modes' contexts are cleared only once a usable chapter is found, so a failure
    // leaves them untouched.
    PvPContext::Clear();
    BossContext::Clear();
    RaidContext::Reset();
    if (chapter != selected) {
        CampaignContext::Clear();
        CampaignContext::SelectChapter(chapter);
    }
    // A return scene that is already set is kept; only a blank one gets the game modes scene.
    if (IsBlank(CampaignContext::StageSelectReturnSceneName())) {
        CampaignContext::SetStageSelectReturnScene(SceneLoader::SCENE_GAMEMODES);
    }
    return true;
}

Task<> WaitForAuthoritativeGearSettlement(Widget popup, Action beforeRoute) {
    const std::string source = "gear_upgrade_popup";
    const std::string owner = CurrentOwner();
    Track(OptimisticUpgradeCoordinator::HasPending() ? "gear_settlement_wait_started" : "gear_settlement_local", source,
          "stay", true);
    const bool settled = co_await OptimisticUpgradeCoordinator::WaitForSettlementAsync(SettlementTimeoutMs,
                                                                                       "early_retention_onboarding");
    // The wait can last 30 seconds, and the player may change meanwhile. A matching owner that
    // isn't empty also proves that a player is loaded, which the dereferences below rely on.
    if (owner.empty() || owner != CurrentOwner()) co_return;

    const bool popupShown = TargetGeometry::IsLive(popup);
    // A timeout proves neither success nor failure, so nothing is marked. The toast appears only
    // if the upgrade popup is still there.
    if (!settled) {
        Track("gear_settlement_timeout", source, "stay", false);
        if (popupShown) Toast::Show("Your upgrade is still saving. You can continue once it is confirmed.", 3);
        co_return;
    }
    // Settled means only that nothing is left to wait for. The upgrade counts once the profile
    // itself shows evidence of it.
    const bool confirmed = GearOnboarding::HasConfirmedUpgradeEvidence(*GameServices::Player());
    Track(confirmed ? "gear_settlement_confirmed" : "gear_settlement_rejected", source, "stay", confirmed);
    if (!confirmed) co_return;
    // Marked before the prompt is tried, because the prompt is owed only when
    // GearOnboarding::IsDone() is true.
    GearOnboarding::MarkConfirmedUpgrade(*GameServices::Player());
    if (popupShown) {
        TryShowContinuePrompt(source, {}, {}, beforeRoute);
    } else {
        // With its popup gone the question isn't asked here; the stage map can still offer it
        // later.
        Track("continue_1_3_surface_lost", source, "deferred", true);
    }
}

// Besides the player's progress, this needs the right chapter on the map and a button that is live
// and can be pressed.
bool CanUseStageOneThreeButton(const Ref<Button>& button) {
    return CanContinueToStageOneThree() && HasStageOneThree(CampaignContext::SelectedChapter()) &&
           TargetGeometry::IsLive(button) && button->IsInteractable();
}

void TrackStageOneThreeUnavailable(const char* source) {
    Track("continue_1_3_button_unavailable", source, "stage_select", false);
}

void PressStageOneThree(const Ref<Button>& button, const char* source) {
    Track("continue_1_3_button_invoked", source, "stage_1_3_button", true);
    button->Click();
}

bool TryConsumeContinueRequest(const Ref<Button>& button) {
    if (!CanUseStageOneThreeButton(button)) return false;
    // The request is deleted and saved before the click, so it is used once even if the click
    // leaves the scene.
    Prefs::DeleteKey(ContinueKey());
    Prefs::Save();
    Track("continue_1_3_handoff_consumed", "stage_select_route", "stage_1_3_button", true);
    PressStageOneThree(button, "stage_select_route");
    return true;
}

// A frame later, when the prompt has gone.
Task<> ContinueOnStageMap(Ref<Button> button) {
    co_await NextFrame();
    // Tested again because the button or the player's state may have changed since the prompt was
    // shown.
    if (CanUseStageOneThreeButton(button)) {
        PressStageOneThree(button, "stage_select_prompt");
    } else {
        TrackStageOneThreeUnavailable("stage_select_prompt");
        Toast::Show("Stage 1-3 is not ready yet. Please try again.");
    }
}

bool TryActOnStageMap(const Ref<Button>& button) {
    // A saved request means that the player has already said yes, so no prompt is shown again.
    // False here makes RunOnStageMap try again at its next poll.
    if (HasPendingContinueRequest()) return TryConsumeContinueRequest(button);
    // The gear question goes first, and the continue prompt is tried only if that one was not
    // shown.
    return TryShowGearHandoffPrompt("stage_select") ||
           TryShowContinuePrompt("stage_select", [button] { ContinueOnStageMap(button); });
}

}  // namespace

std::string OwnerScope(const PlayerProfile* profile) {
    if (!profile) return {};
    // Offline play may have no player id, so a fixed name stands in for it and the flow still has
    // an owner.
    const bool anonymous = IsBlank(profile->playerId) && GameServices::IsOffline();
    return AnalyticsTracker::HashScopedId("early-retention-owner:", anonymous ? "local-mock" : profile->playerId);
}

std::string AccountKey(std::string_view prefix, const PlayerProfile* profile) {
    const std::string owner = OwnerScope(profile);
    // Without an owner the key is empty rather than the bare prefix, which different accounts
    // would otherwise share.
    return owner.empty() ? owner : std::string(prefix) + owner;
}

bool IsEnabled() {
    // Offline play has the flow without conditions. Online, both the title data switch and the
    // experiment's treatment group are needed.
    return GameServices::IsOffline() ||
           (OnboardingGate::IsExplicitlyEnabled(TitleDataKey) &&
            RetentionExperimentRegistry::IsTreatment(RetentionExperimentRegistry::EarlyFlowExperimentId));
}

bool OwnsEarlyWindow() { return IsEnabled() && HasTrustedEarlyWindow(); }

bool ShouldOwnGearHandoff() {
    // An upgrade still being saved counts too, so the flow keeps its hold between the tap and the
    // confirmation.
    return OwnsEarlyWindow() && (GearOnboarding::IsPending() || OptimisticUpgradeCoordinator::HasPending());
}

bool CanContinueToStageOneThree() {
    // Waits for pending upgrades to settle, so the player isn't sent on before the upgrade is
    // confirmed.
    return OwnsEarlyWindow() && !OptimisticUpgradeCoordinator::HasPending() && GearOnboarding::IsDone();
}

bool HasPendingContinueRequest() { return IsEnabled() && !ContinueKey().empty() && Prefs::GetBool(ContinueKey()); }

bool TryShowGearHandoffPrompt(const std::string& source, Action onDismissed) {
    const auto route = [source] {
        const bool routed = TryRouteToGearGuide();
        Track("gear_handoff_selected", source, routed ? "hero_collection" : "stay", routed);
        if (!routed) Toast::Show("Heroes could not be opened. Please try again.");
    };
    return TryShow(gearHandoff, source, "hero_collection",
                   {.title = "POWER UP FOR STAGE 1-3",
                    .message = "Stage 1-2 is cleared. Upgrade one equipped armor piece now, then continue straight to "
                               "Stage 1-3.",
                    .confirmLabel = "UPGRADE GEAR",
                    .cancelLabel = "LATER",
                    .onConfirm = route,
                    .onCancel = std::move(onDismissed)});
}

bool TryShowContinuePrompt(const std::string& source, Action continueOnCurrentStageMap, Action onDismissed,
                           Action beforeRoute) {
    // With an action for the current map the player stays in the scene; without one, confirming
    // goes through TryRouteToStageOneThree.
    const char* destination = continueOnCurrentStageMap ? "stage_select" : "stage_select_route";
    const auto route = [source, destination, continueOnCurrentStageMap, beforeRoute] {
        if (beforeRoute) beforeRoute();
        // The action's presence skips the routing, so no request is saved when the map is already
        // open.
        const bool routed = continueOnCurrentStageMap || TryRouteToStageOneThree();
        Track("continue_1_3_selected", source, routed ? destination : "stay", routed);
        if (!routed) Toast::Show("Stage 1-3 could not be opened. Please try again.");
        if (continueOnCurrentStageMap) continueOnCurrentStageMap();
    };
    return TryShow(continuePrompt, source, destination,
                   {.title = "GEAR UPGRADED",
                    .message = "Your squad is stronger. Continue to Stage 1-3 and recruit Dedadev.",
                    .confirmLabel = "CONTINUE TO 1-3",
                    .cancelLabel = "STAY HERE",
                    .onConfirm = route,
                    .onCancel = std::move(onDismissed)});
}

bool TryHandleSuccessfulGearUpgrade(Widget popup, Action beforeRoute) {
    // True means that this flow has taken over what follows the upgrade, not that a prompt will
    // appear: the task started below may still time out or find the upgrade rejected.
    if (!OwnsEarlyWindow()) return false;
    WaitForAuthoritativeGearSettlement(popup, std::move(beforeRoute));
    return true;
}

// Takes a function instead of a button because the map may build its button late; it is asked
// again at every poll.
Routine RunOnStageMap(std::function<Ref<Button>()> stageOneThreeButton) {
    const auto hasBusiness = [] { return OwnsEarlyWindow() || HasPendingContinueRequest(); };
    if (!hasBusiness()) co_return;
    co_await Frames(2);
    co_await RealSeconds(0.2f);
    // With 12 seconds of patience and a poll every 0.2 seconds, the map gets about 60 tries to
    // become ready.
    float deadline = Time::UnscaledNow() + kStageMapPatienceSeconds;
    while (Time::UnscaledNow() < deadline) {
        if (!hasBusiness() || TryActOnStageMap(stageOneThreeButton())) co_return;
        // The player reading another popup, a level's rewards say, is no time lost waiting for the map.
        if (OverlayRegistry::APopupHoldsTheScreen()) deadline += kStageMapPollSeconds;
        co_await RealSeconds(kStageMapPollSeconds);
    }
    // Only an unanswered request is reported; a prompt that never found its moment ends without an
    // event.
    if (HasPendingContinueRequest()) TrackStageOneThreeUnavailable("stage_select_route_timeout");
}

bool TryRouteToGearGuide() {
    // The chapter is prepared before the scene changes, so that the campaign already has stage 1-3
    // at hand for the way back.
    if (!HasTrustedEarlyWindow() || !PrepareChapterOneContext()) return false;
    SceneLoader::GoToHeroCollection();
    return true;
}

bool TryRouteToStageOneThree() {
    if (!CanContinueToStageOneThree() || !PrepareChapterOneContext() || ContinueKey().empty()) return false;
    // Saved before the scene changes, as RunOnStageMap looks for the request on the other side.
    Onboarding::SaveFlag(ContinueKey());
    SceneLoader::GoToStageSelect();
    return true;
}

void ResetForTutorialReplay() {
    activePrompt = nullptr;
    ForgetSnoozes();
    // Drops a saved request too, or a replay could jump to stage 1-3 on the strength of an old
    // answer.
    Prefs::DeleteKey(ContinueKey());
    Prefs::Save();
}

void ResetForAccountChange() {
    // The open question was put to the previous player, so it is closed. A saved request may stay,
    // since its key belongs to its owner.
    Widget(activePrompt).Destroy();
    ForgetSnoozes();
}

}  // namespace qv::EarlyRetentionOnboarding
