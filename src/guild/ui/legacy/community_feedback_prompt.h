// The main menu's prompt that once asks a player for feedback or to join the community server, after the tutorial
// and either the tenth stage or the third session. It is switched off: the start-up hook makes nothing, and a prompt
// that some scene holds switches itself off as it starts. The chat's community buttons offer the same two actions.
#pragma once

#include <optional>
#include <string>

#include "engine/scene/singleton.h"

namespace qv::legacy {

class CommunityFeedbackPrompt : public Singleton<CommunityFeedbackPrompt> {
public:
    static constexpr bool AutomaticPromptEnabled = false;
    static constexpr const char* SeenPref = "community_feedback_prompt_seen_v1";
    static constexpr const char* SessionCountPref = "community_feedback_session_count_v1";
    static constexpr const char* Surface = "retention_prompt";
    static constexpr int MinimumSessions = 3;
    static constexpr float MainMenuSettleSeconds = 12;
    static constexpr float EligibilityPollSeconds = 2;

    static void AutoBootstrap();

    // The rules of the prompt when it runs.
    Routine MonitorEligibility();
    bool IsSafeMoment() const;
    std::optional<std::string> GetEligibilityTrigger() const;
    void ShowPrompt(const std::string& trigger);
    static void TrackPrompt(const std::string& action, const std::string& trigger);
    // Counts this run's session once, as soon as a signed-in player is loaded.
    void CountSessionWhenReady();
    // Starts the eligibility routine whatever the switch says: for a build that turns the prompt on.
    void StartMonitoring();

    bool IsShowing() const { return _showing; }
    int SessionCount() const { return _sessionCount; }

private:
    void OnCreate() override;
    void OnFirstFrame() override;
    void OnDestroy() override;
    void OnSceneShown(const std::string& name);

    std::optional<float> _earliestPromptTime;
    int _sessionCount = 0;
    bool _sessionCounted = false;
    bool _showing = false;
};

}  // namespace qv::legacy
