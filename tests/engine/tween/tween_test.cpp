/*
 * Steps time by set amounts and compares the box's position, scale, rotation and alpha with values
 * worked out by hand. Each test gets a box of its own from the fixture. Where a tween is caught on
 * its way, the tolerance leaves room for about a frame of motion.
 */
#include "engine/ui/ui.h"
#include "support/test_time.h"

namespace qv {
namespace {

class TweenTest : public testing::Test {
protected:
    Widget box = Node::Create("Box");
};

TEST_F(TweenTest, ADelayedTweenStartsFromWhereTheEarlierOneLeftOff) {
    const Tween first = Tween::MoveX(box, 100, 1);
    int completions = 0;
    Tween::MoveX(box, 300, 1).After(first).Delay(1).Eased(Ease::Linear).OnComplete(kForever, [&] { ++completions; });
    test::StepSeconds(0.5);
    EXPECT_NEAR(box->Position().x, 75, 2);
    test::StepSeconds(2);
    // At 2.5 s the first move has ended at 1 and the delay at 2, so half of the way from 100 to
    // 300 is done.
    EXPECT_NEAR(box->Position().x, 200, 4);
    test::StepSeconds(1);
    EXPECT_EQ(box->Position().x, 300);
    EXPECT_EQ(completions, 1);
}

TEST_F(TweenTest, AYoyoComesBackAndAnEndlessOneRunsUntilItsOwnerKillsIt) {
    const Lifetime owner;
    Tween::Scale(box, 2, 0.5f).Yoyo(2);
    const Tween spin = Tween::Turn(box, 360, 1).Eased(Ease::Linear).Loop().OwnedBy(owner);
    test::StepSeconds(3.25);
    EXPECT_EQ(box->Scale(), Vec2(1, 1));
    Tween::KillOwnedBy(owner);
    test::StepSeconds(0.5);
    EXPECT_FALSE(spin);
    // Three turns and a quarter leave 90; unkilled, the spin would stand at 270 by now.
    EXPECT_NEAR(box->Rotation(), 90, 7);
}

TEST_F(TweenTest, OnlyUnscaledTweensMoveWhileTimeStands) {
    Time::SetScale(0);
    Tween::MoveY(box, 50, 0.1f);
    Tween::Fade(box, 0, 0.1f).Unscaled();
    test::StepSeconds(1);
    EXPECT_EQ(box->Position().y, 0);
    EXPECT_EQ(box.With<CanvasGroup>().Alpha(), 0);
}

TEST_F(TweenTest, OverlappingPunchesAndShakesLeaveNoTrace) {
    box.Position({10, 20});
    // Five frames are shorter than 0.4 s, so each round starts while the last one still runs.
    for (int i = 0; i < 3; ++i) {
        Tween::PunchScale(box, 0.3f, 0.4f);
        Tween::ShakePosition(box, 20, 0.4f);
        test::StepFrames(5);
        EXPECT_GT(box->Scale().x, 1.1f);
        EXPECT_NE(box->Position(), Vec2(10, 20));
    }
    test::StepSeconds(1);
    EXPECT_LT(Distance(box->Scale(), {1, 1}) + Distance(box->Position(), {10, 20}), 0.001f);
}

}  // namespace
}  // namespace qv
