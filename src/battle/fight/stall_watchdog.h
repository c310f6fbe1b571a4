// Notices a battle that stands still, reports it, and then offers the player a way out. Each observation is checked
// again a frame later, and each answer when it is given, so that a battle which has moved on is never disturbed.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "analytics/analytics_tracker.h"
#include "battle/fight/battle_manager.h"

namespace qv {

// Sends "battle_stall" for the battle being recorded.
void TrackBattleStall(std::string_view phase, const EventBody& details);

class StallWatchdog : public std::enable_shared_from_this<StallWatchdog> {
public:
    // Seconds until the report and until the prompt: for a loop that does not advance, and for a turn left waiting.
    static constexpr float STALL_TIMEOUT = 5;
    static constexpr float STALL_PROMPT_TIMEOUT = 8;
    static constexpr float INPUT_WAIT_REPORT = 30;
    static constexpr float INPUT_WAIT_PROMPT = 60;

    explicit StallWatchdog(BattleManager& battle) : _battle(battle) {}

    // Every frame of a fight that is not over.
    void Watch();
    // Counts from now.
    void ResetStallWatchdogWindow();
    // Closes the prompt, makes every snapshot stale and counts from now.
    void StandDown();
    void DismissOwnedStallPrompt();
    // After the manager has stopped its routines, a waiting probe among them.
    void ForgetProbe() { _stallRecoveryPending = false; }

private:
    // The battle as a probe found it.
    struct StallRecoveryContext {
        int Generation = 0;
        int PromptToken = 0;
        BattleState State = BattleState::Setup;
        int Turn = 0;
        int TurnIndex = 0;
        BattleUnitPtr ActiveUnit;
        TurnRecoveryPhase Phase = TurnRecoveryPhase::Unknown;
        bool InputWaitTimeout = false;
        bool IsPromptProbe = false;
        int ProbeToken = 0;
        float StalledSeconds = 0;
        int SceneHandle = 0;
        std::string BattleSessionId;

        const char* Classification() const { return InputWaitTimeout ? "input_wait" : "loop_stall"; }
        double RoundedSeconds() const;
    };

    // The stand-still being timed. Each kind of probe is taken once in it.
    struct Window {
        int token = 0;
        float start = 0;
        bool inputWait = false;
        bool reported = false;
        bool prompted = false;
    };

    bool IsResting() const;
    bool IsWaitingForInput() const;
    void Probe(bool forPrompt, float stalledSeconds);
    void ReportDetected(const StallRecoveryContext& context) const;
    Routine RecoverStallNextFrame(StallRecoveryContext context);
    bool IsStallRecoveryContextCurrent(const StallRecoveryContext& context) const;
    void ReArmStaleProbeBudget(const StallRecoveryContext& context);

    void ShowStallPrompt(StallRecoveryContext context);
    bool TryClaimStallPrompt(const StallRecoveryContext& context, const std::string& action);
    void Proceed(const StallRecoveryContext& context);
    void RetreatFromStall(const StallRecoveryContext& context);
    void ResumeFromStallAccepted(const StallRecoveryContext& context);
    void ReportResolved(const StallRecoveryContext& context, const char* intervention, bool withTurnOrder,
                        const char* recoveryMode = nullptr) const;

    BattleManager& _battle;
    Window _window;
    int _stallRecoveryGeneration = 0;
    int _stallPromptToken = 0;
    bool _stallRecoveryPending = false;
    bool _stallPromptOpen = false;
};

}  // namespace qv
