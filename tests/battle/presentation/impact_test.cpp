/*
 * Checks hit stops, screen shake and the boss entrance against two clocks: real time, which the
 * tests step, and game time, which the time scale slows or halts. Each test changes the scale or
 * the scene while an effect runs, then measures what is left of it.
 */
#include "base/time.h"
#include "battle/presentation/battle_boss_intro.h"
#include "battle/presentation/hit_stop.h"
#include "battle_stage.h"

namespace qv {
namespace {

using namespace test;
using ImpactTest = BattleStage;

double GameTimeDuring(double realSeconds) {
    const double before = Time::NowPrecise();
    StepSeconds(realSeconds);
    return Time::NowPrecise() - before;
}

TEST_F(ImpactTest, AHitStopNeverUndoesAPause) {
    HitStop::Pause(0.1f);
    StepFrames();
    // The pause begins while the stop still runs. If the stop's end put the scale back to 1, game
    // time would move during the second that follows.
    Time::SetScale(0);
    EXPECT_EQ(GameTimeDuring(1), 0);
    Time::SetScale(1);
    EXPECT_NEAR(GameTimeDuring(1), 1, 0.02);
}

TEST_F(ImpactTest, AHitStopEndsWithoutItsSceneAndSpansDoNotAddUp) {
    HitStop::Pause(5);
    HitStop::Pause(0.25f);
    HitStop::Slow(0.5f, 5);
    EXPECT_NEAR(GameTimeDuring(1), 0.75, 0.03);

    // Half a second at half speed loses a quarter, so one real second yields 0.25 + 0.5 = 0.75,
    // even with the canvas gone.
    HitStop::Slow(0.5f, 0.5f);
    canvas.Destroy();
    EXPECT_NEAR(GameTimeDuring(1), 0.75, 0.03);
}

TEST_F(ImpactTest, AShakeDiesAwayAndRestsDuringAPause) {
    const auto offset = [this] {
        StepFrames();
        Layout::Update();
        return Distance(canvas->WorldPosition(), Screen::Size() / 2);
    };
    ScreenShake::Shake(30, 0.5f);
    EXPECT_GT(offset(), 0);
    Time::SetScale(0);
    EXPECT_EQ(offset(), 0);
    Time::SetScale(1);
    EXPECT_GT(offset(), 0);
    StepSeconds(0.6);
    EXPECT_EQ(offset(), 0);
}

TEST_F(ImpactTest, ABossEntranceTakesTwoRealSecondsWhateverTheTimeScale) {
    auto& intro = canvas.AddTemplate("BattleBossIntroPrefab").With<BattleBossIntro>();
    Time::SetScale(0);
    const RoutineHandle entrance = intro.StartRoutine(intro.PlayIntro("Alpha Wolf", 1));
    StepSeconds(1.2);
    EXPECT_TRUE(Sees("ALPHA WOLF"));
    // Any boss may come in: a wolf, a golem, a dragon. The emblem is a call to arms, not a beast.
    EXPECT_EQ(intro.GetNode().FindDeep("Emblem")->GetComponent<Image>()->GetSprite().Name(), "boss_warning");
    Shot("boss_intro");
    StepSeconds(1);
    EXPECT_FALSE(entrance.IsRunning());
    EXPECT_FALSE(Sees("ALPHA WOLF"));
    // The entrance must leave the scale as it found it.
    EXPECT_EQ(Time::Scale(), 0);
}

}  // namespace
}  // namespace qv
