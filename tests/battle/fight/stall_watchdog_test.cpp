/*
 * Plays short fights in test time and checks when a stalled battle prompts the player, what each
 * answer does and which events it reports. A fake presenter keeps the prompt it is handed and the
 * reason for leaving, so a test answers by calling the prompt's own callback. The fixture pits one
 * hero against one enemy, whose speed decides who acts first. Tests start the battle, step until a
 * prompt shows, then compare hits, turn count and events.
 */
#include <gmock/gmock.h>

#include "base/time.h"
#include "battle/rules/fight/battle_presenter.h"
#include "engine/scene/application.h"
#include "support/test_battle.h"
#include "support/test_time.h"
#include "support/tracked_events.h"

namespace qv::test {
namespace {

using testing::ElementsAre;

struct Popups : BattlePresenter {
    void ShowStallPrompt(StallPrompt shown) override { prompt = std::move(shown); }
    bool IsStallPromptShowing() const override { return prompt.has_value(); }
    void CloseStallPrompt() override { prompt.reset(); }
    void GiveUp(const std::string& reason) override { exitReason = reason; }

    void Press(std::function<void()> StallPrompt::* button) {
        // The callback is copied out first, because answering may call CloseStallPrompt, which
        // would destroy the stored function while it runs. With no prompt up, value() throws.
        const auto answer = prompt.value().*button;
        answer();
        prompt.reset();
    }

    std::optional<StallPrompt> prompt;
    std::string exitReason;
};

class Stalls : public BattleTest {
protected:
    // With speed 1 the hero is left waiting for input; with 200 the enemy strikes first, in turn
    // 1.
    void Start(int enemySpeed) {
        battle.SetPresenter(popups);
        battle.StartBattle({Recruit(HeroWith("H"))}, {MakeEnemy("E", {.speed = enemySpeed})});
    }

    double SecondsUntilPrompt() {
        const Stopwatch watch;
        // EXPECT rather than ASSERT, since ASSERT cannot be used in a function that returns a
        // value; if no prompt comes, the time stepped is still returned.
        EXPECT_TRUE(StepUntil([&] { return popups->IsStallPromptShowing(); }));
        return watch.ElapsedSeconds();
    }

    std::vector<std::string> Reports() const {
        std::vector<std::string> reports;
        for (const Json& event : events.Named("battle_stall")) {
            // An event without an intervention leaves nothing after the colon, as in "detected:".
            reports.push_back(event["phase"].AsString() + ":" + event["intervention"].AsString());
        }
        return reports;
    }

    std::shared_ptr<Popups> popups = std::make_shared<Popups>();
    TrackedEvents events;
};

TEST_F(Stalls, ATurnLeftWaitingPromptsEveryMinuteUntilThePlayerRetreats) {
    Start(1);
    AwaitInput();
    EXPECT_NEAR(SecondsUntilPrompt(), 60, 0.1);
    EXPECT_EQ(popups->prompt->title, "Waiting for You");
    popups->Press(&StallPrompt::onConfirm);
    EXPECT_THAT(Reports(),
                ElementsAre("detected:", "confirmed:report_only", "confirmed:prompt", "resolved:continue_input_wait"));

    // The new watch starts after the answer, so continuing to wait grants another full minute.
    EXPECT_NEAR(SecondsUntilPrompt(), 60, 0.1);
    popups->Press(&StallPrompt::onCancel);
    EXPECT_EQ(popups->exitReason, "stall_retreat");
}

TEST_F(Stalls, ResumingPlaysATurnThatWasNeverSent) {
    Start(200);
    ASSERT_TRUE(StepUntil([&] { return battle.currentState == BattleState::EnemyTurn; }));
    // Halted in the enemy's turn before its hit, so the single hit expected below can only come
    // from resuming.
    battle.Halt();
    EXPECT_NEAR(SecondsUntilPrompt(), 7.5, 0.1);
    EXPECT_EQ(popups->prompt->title, "Battle Stuck");
    popups->Press(&StallPrompt::onConfirm);
    StepToAction(1);
    EXPECT_THAT(hits, ElementsAre("E>H 100"));
    EXPECT_EQ(events.Last("battle_stall")["recovery_mode"], "restart_before_dispatch");
}

TEST_F(Stalls, ResumingNeverRepeatsAnActionThatWasSent) {
    Start(200);
    // Here the halt comes after the hit has landed; a replay would add a second "E>H 100" to the
    // list.
    ASSERT_TRUE(StepUntil([&] { return !hits.empty(); }));
    battle.Halt();
    SecondsUntilPrompt();
    popups->Press(&StallPrompt::onConfirm);
    EXPECT_EQ(battle.TurnCount(), 1);
    EXPECT_THAT(hits, ElementsAre("E>H 100"));
    EXPECT_EQ(events.Last("battle_stall")["recovery_mode"], "settle_without_replay");
    // Settling must also let the fight go on to its next action.
    StepToAction(2);
}

TEST_F(Stalls, AnAnswerAfterTheBattleMovedOnIsIgnored) {
    Start(1);
    SecondsUntilPrompt();
    // The skill is chosen while the prompt is still up, so the cancel pressed next belongs to a
    // wait that is over. It must not retreat, and exitReason stays empty.
    bar.OnSkillClicked(0);
    popups->Press(&StallPrompt::onCancel);
    EXPECT_EQ(popups->exitReason, "");
    EXPECT_EQ(Reports().back(), "stale_prompt_callback:retreat_stale");
}

TEST_F(Stalls, PausedOrUnfocusedTimeIsNoStall) {
    Start(200);
    Time::SetScale(0);
    // Both spans outlast the limits seen above: 20 s against 7.5 s for a halted enemy turn, and 70
    // s against 60 s for a waiting player.
    StepSeconds(20);
    Time::SetScale(1);
    AwaitInput();
    Application::SetFocused(false);
    StepSeconds(70);
    EXPECT_THAT(Reports(), ElementsAre());
}

TEST_F(Stalls, InterruptionsAreTimedButABriefLossOfFocusIsNot) {
    // `away` is the value that takes the player away: false for SetFocused, true for SetPaused.
    // Its opposite brings them back, and clearing first keeps each result to its own interruption.
    const auto interrupt = [&](void (*set)(bool), bool away, double seconds) {
        events.Clear();
        set(away);
        StepSeconds(seconds);
        set(!away);
        std::vector<std::string> reports;
        for (const Json& event : events.Named("battle_os_interruption")) {
            reports.push_back(fmt::format("{} {} {:.0f}", event["phase"].AsString(), event["trigger"].AsString(),
                                          event["duration_seconds"].AsDouble()));
        }
        return reports;
    };
    Start(1);
    EXPECT_THAT(interrupt(Application::SetFocused, false, 0.5), ElementsAre());
    // Both events of a focus loss carry the whole 2 s, while a pause reports 0 at its start and
    // its length on return.
    EXPECT_THAT(interrupt(Application::SetFocused, false, 2), ElementsAre("paused focus 2", "resumed focus 2"));
    EXPECT_THAT(interrupt(Application::SetPaused, true, 3), ElementsAre("paused pause 0", "resumed pause 3"));
    battle.ForceEndBattle(true);
    EXPECT_THAT(interrupt(Application::SetPaused, true, 3), ElementsAre());
}

}  // namespace
}  // namespace qv::test
