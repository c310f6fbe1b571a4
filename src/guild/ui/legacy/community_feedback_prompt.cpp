/*
 * Asks the player once, on the main menu, for feedback or to join the community. A routine polls
 * until the player qualifies and the moment is quiet, then opens a confirm popup and ends. Scene
 * changes feed it through one shared value, the earliest time a prompt may appear, which is set
 * only while the menu is showing. The session count and the mark that the prompt was seen are kept
 * in Prefs and so outlast a run.
 */
#include "guild/ui/legacy/community_feedback_prompt.h"

#include <algorithm>

#include "analytics/analytics_consent_prompt.h"
#include "analytics/analytics_tracker.h"
#include "app/game_services.h"
#include "base/collections.h"
#include "base/strings.h"
#include "base/time.h"
#include "core/profile/player_profile.h"
#include "engine/scene/application.h"
#include "engine/scene/scenes.h"
#include "engine/scene_file/component_type.h"
#include "menu/feedback_community_actions.h"
#include "platform/prefs.h"
#include "ui/common/confirm_popup.h"
#include "ui/common/hero_unlock_announcement.h"
#include "ui/common/localization_manager.h"
#include "ui/common/overlay_registry.h"

namespace qv::legacy {
namespace {

constexpr const char* kMenuScene = "MainMenu";

std::string L(std::string_view key) { return LocalizationManager::Get(key); }

}  // namespace

QV_COMPONENT(CommunityFeedbackPrompt);

void CommunityFeedbackPrompt::AutoBootstrap() {
    if (!AutomaticPromptEnabled) return;
    EnsureInstance("[CommunityFeedbackPrompt]").StartMonitoring();
}

void CommunityFeedbackPrompt::OnCreate() {
    // A component that fails to claim the single instance stops here, without subscribing to scene
    // loads.
    if (!ClaimInstance()) return;
    Scenes::Loaded().Subscribe(this, [this](const Scene& scene) { OnSceneShown(scene.name); });
    // The scene that is already open will send no load event, so it is handled by hand.
    OnSceneShown(Scenes::ActiveName());
}

void CommunityFeedbackPrompt::OnFirstFrame() {
    // Covers a component that was created without AutoBootstrap while the automatic prompt is
    // switched off.
    if (!AutomaticPromptEnabled) SetEnabled(false);
}

void CommunityFeedbackPrompt::OnDestroy() { Scenes::Loaded().Unsubscribe(Owner(this)); }

// Each arrival at the menu restarts the settling time. In other scenes the time is unset, which
// IsSafeMoment reads as "not now".
void CommunityFeedbackPrompt::OnSceneShown(const std::string& name) {
    if (name == kMenuScene) {
        _earliestPromptTime = Time::UnscaledNow() + MainMenuSettleSeconds;
    } else {
        _earliestPromptTime.reset();
    }
}

void CommunityFeedbackPrompt::StartMonitoring() {
    SetEnabled(true);
    StartRoutine(MonitorEligibility());
}

// Ends for good once the seen mark is set, whether it was found at the start or written by
// ShowPrompt. The session is counted before eligibility is tested, because the trigger needs that
// count.
Routine CommunityFeedbackPrompt::MonitorEligibility() {
    while (Prefs::GetInt(SeenPref, 0) == 0) {
        CountSessionWhenReady();
        if (!_showing) {
            if (const auto trigger = GetEligibilityTrigger(); trigger && IsSafeMoment()) {
                ShowPrompt(*trigger);
                co_return;
            }
        }
        co_await RealSeconds(EligibilityPollSeconds);
    }
}

// Counts at most once per component, and only when the services are ready and a player is loaded;
// until then each poll tries again.
void CommunityFeedbackPrompt::CountSessionWhenReady() {
    if (_sessionCounted) return;
    const GameServices* services = GameServices::Instance();
    if (!services || !services->IsInitialized() || !services->CurrentPlayer()) return;
    // A negative stored value is treated as 0, so the count then restarts at 1.
    _sessionCount = std::max(0, Prefs::GetInt(SessionCountPref, 0)) + 1;
    Prefs::SetInt(SessionCountPref, _sessionCount);
    Prefs::Save();
    _sessionCounted = true;
}

// Returns the reason for asking, which is later sent with the analytics events. The finished
// tutorial is required in both cases, and the cleared stage takes precedence over the session
// count.
std::optional<std::string> CommunityFeedbackPrompt::GetEligibilityTrigger() const {
    if (!_sessionCounted) return std::nullopt;
    const GameServices* services = GameServices::Instance();
    const auto player = services ? services->CurrentPlayer() : nullptr;
    if (!player || !player->tutorialComplete) return std::nullopt;
    if (Contains(player->clearedStages, "1-10")) return "stage_1_10";
    // The text is fixed and does not follow MinimumSessions if that constant changes.
    if (_sessionCount >= MinimumSessions) return "session_3";
    return std::nullopt;
}

// Every condition must hold at the same poll: focus, settled menu, no consent prompt, no open
// overlay and no hero announcement waiting.
bool CommunityFeedbackPrompt::IsSafeMoment() const {
    if (!Application::IsFocused() || !_earliestPromptTime || Time::UnscaledNow() < *_earliestPromptTime) return false;
    if (AnalyticsConsentPrompt::BlocksAutomaticMainMenuSurfaces() || Scenes::ActiveName() != kMenuScene) return false;
    if (OverlayRegistry::AnyOpen({OverlayKind::SettingsPanel, OverlayKind::Chat, OverlayKind::RankingPanel,
                                  OverlayKind::Roulette, OverlayKind::AccountRecoveryPopup, OverlayKind::TutorialPopup,
                                  OverlayKind::ConfirmPopup, OverlayKind::WelcomeOfferPopup,
                                  OverlayKind::HeroUnlockPopup, OverlayKind::AscensionOfferPopup,
                                  OverlayKind::DailyRewardPopup, OverlayKind::ComebackClaimPopup})) {
        return false;
    }
    // Inactive nodes are included, so a comeback popup that exists but is still hidden also holds
    // the prompt back.
    return !HeroUnlockAnnouncement::HasPending() && !Scenes::Find("ComebackClaimPopup", Inactive::Include);
}

void CommunityFeedbackPrompt::ShowPrompt(const std::string& trigger) {
    // Stays true until the popup is answered or dismissed; each way out has to call done.
    _showing = true;
    // Once per installation, whatever the player chooses.
    Prefs::SetInt(SeenPref, 1);
    // Saved before the popup opens, so closing the game while it is showing does not bring it back
    // on the next start.
    Prefs::Save();
    TrackPrompt("prompt_shown", trigger);
    const Ref<CommunityFeedbackPrompt> self(this);
    const auto done = [self] {
        // The popup may outlive this component; the reference is tested so that a late answer does
        // not touch a destroyed object.
        if (self) self->_showing = false;
    };
    ConfirmPopup::Show({.title = L("community_feedback.title"),
                        .message = L("community_feedback.body"),
                        .confirmLabel = L("community_feedback.send"),
                        .cancelLabel = L("community_feedback.not_now"),
                        .onConfirm =
                            [trigger, done] {
                                FeedbackCommunityActions::OpenFeedback(Surface, trigger);
                                done();
                            },
                        .onCancel =
                            [trigger, done] {
                                TrackPrompt("not_now", trigger);
                                done();
                            },
                        .linkLabel = L("community_feedback.join"),
                        .onLink =
                            [trigger, done] {
                                FeedbackCommunityActions::OpenDiscord(Surface, trigger);
                                // The link handler removes the popup itself, and the instance is
                                // looked up again because it may already be gone.
                                if (ConfirmPopup* popup = ConfirmPopup::Instance()) popup->GetNode().Destroy();
                                done();
                            },
                        .autoSizeMessage = true,
                        .dimmerAlpha = 0.72f,
                        .cancelOnBackdrop = true,
                        .onDismissedWithoutChoice = done});
}

void CommunityFeedbackPrompt::TrackPrompt(const std::string& action, const std::string& trigger) {
    EventBody body{{"action", action}, {"surface", Surface}};
    // A blank trigger is left out of the event instead of being sent as empty text.
    if (!IsBlank(trigger)) body.Set("trigger", trigger);
    AnalyticsTracker::Track("community_feedback", std::move(body));
}

}  // namespace qv::legacy
