/*
 * Loads the shipped figures and checks their data, their animations and how a view shows them over
 * time. Poses are compared through what they draw, so a change counts only if it reaches the draw
 * list. Rigs are advanced by hand in small steps, while views are advanced by stepping the
 * engine's frames, and a separate rig moved on the same time grid serves as the reference for
 * them.
 */
#include "engine/rig/rig.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "engine/assets/assets.h"
#include "engine/render/draw_list.h"
#include "engine/rig/rig_view.h"
#include "support/test_time.h"

namespace qv {
namespace {

// Time passes in steps of a hundredth, as in a running game, not in one leap. Rounding may add a
// step, so callers keep clear of exact ends.
void AdvanceBy(Rig& rig, float seconds) {
    for (float left = seconds; left > 0; left -= 0.01f) rig.Advance(0.01f);
}

DrawList Drawn(const Rig& rig) {
    DrawList list;
    rig.Draw(list, Transform2D::From({}, 0, {100, 100}));
    return list;
}

TEST(Rig, EveryFigureHasItsPicturesAndAnimations) {
    const auto names = Rig::Names();
    ASSERT_GE(names.size(), 24u);
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        const auto rig = Rig::Load(name);
        ASSERT_TRUE(rig);
        EXPECT_TRUE(Assets::LoadSprite("portrait/" + name));
        EXPECT_TRUE(Assets::LoadSprite("bust/" + name));
        EXPECT_GT(rig->Bounds().height, 1.4f);
        EXPECT_GT(rig->Bounds().Bottom(), -0.25f) << "sinks into the ground";

        // Each figure needs these five; one with a weapon bone needs the weapon animations as
        // well.
        std::vector<std::string> animations = {"Idle", "Attack", "AttackAlt", "Hit", "Death"};
        if (rig->HasBone("weapon"))
            animations.insert(animations.end(), {"Stand", "Slash", "Jab", "Cast", "Shoot", "BowDraw", "BowRelease"});
        for (const std::string& animation : animations) {
            // Each animation plays on a copy, so that it starts from the untouched pose and the
            // loaded rig remains the one to compare with.
            Rig playing = *rig;
            ASSERT_TRUE(playing.Play(animation)) << animation;
            AdvanceBy(playing, 0.2f);
            EXPECT_FALSE(Drawn(playing).PaintsSameAs(Drawn(*rig))) << animation << " moves nothing";
        }
    }
    // Comparing with an empty list makes a failure print the missing keys.
    EXPECT_EQ(Assets::MissingKeys(), std::vector<std::string>{});
}

TEST(Rig, EveryTrackNamesABoneAndHasAValueForEachTime) {
    // Several figures may share a skeleton, so the bones are gathered from all of them before any
    // track is checked. The root is added by hand because a part need not name it.
    std::map<const Skeleton*, std::set<std::string>> bonesInUse;
    for (const Figure* figure : DataAssets::LoadAll<Figure>("figures"))
        for (const FigurePart& part : figure->parts) bonesInUse[figure->skeleton].insert({"root", part.bone});
    for (const auto& [skeleton, bones] : bonesInUse) {
        for (const auto& [bone, parent] : skeleton->parents)
            EXPECT_TRUE(bones.contains(bone) && bones.contains(parent)) << bone << " on " << parent;
        for (const auto& [name, clip] : skeleton->clips) {
            SCOPED_TRACE(name);
            EXPECT_TRUE(std::ranges::is_sorted(clip.times));
            const auto check = [&](const auto& tracks) {
                for (const auto& [bone, values] : tracks) {
                    EXPECT_TRUE(bones.contains(bone)) << bone;
                    // Values and times are matched by index, so the two must be equally long.
                    EXPECT_EQ(values.size(), clip.times.size()) << bone;
                }
            };
            check(clip.turn);
            check(clip.move);
            check(clip.scale);
        }
    }
}

TEST(Rig, UnknownNamesChangeNothing) {
    EXPECT_FALSE(Rig::Load("Nobody"));
    EXPECT_FALSE(Rig::Load(""));
    Rig rig = Rig::Load("Slime").value();
    // The slime has neither this animation nor a front arm to turn, so both calls must leave it
    // idling as loaded.
    EXPECT_FALSE(rig.Play("Slash"));
    rig.SetExtraTurn(Rig::kFrontArm, 40);
    EXPECT_EQ(rig.Animation(), "Idle");
    EXPECT_TRUE(Drawn(rig).PaintsSameAs(Drawn(Rig::Load("Slime").value())));
}

TEST(Rig, AnAttackReturnsToTheLastLoopAtTheRigsSpeedAndDeathHolds) {
    Rig rig = Rig::Load("Dedadev").value();
    const float standing = rig.Bounds().Top();
    rig.Play("Stand");
    rig.Play("Slash");
    // At half speed one second plays half a second of the slash, which is still running; after 1.5
    // seconds 0.75 have played and it is over. It then returns to Stand, the loop played last, and
    // not to Idle.
    rig.SetSpeed(0.5f);
    AdvanceBy(rig, 1.0f);
    EXPECT_EQ(rig.Animation(), "Slash");
    AdvanceBy(rig, 0.5f);
    EXPECT_EQ(rig.Animation(), "Stand");

    rig.Play("Death");
    // Well past its end the death animation is still the current one, and the figure lies lower
    // than it stood.
    AdvanceBy(rig, 5);
    EXPECT_EQ(rig.Animation(), "Death");
    EXPECT_LT(rig.Bounds().Top(), standing - 0.2f);
}

TEST(Rig, TurningAnArmCarriesItsWeaponAndEnemiesAreMirrored) {
    const auto reachGained = [](const std::string& name) {
        Rig rig = Rig::Load(name).value();
        const Rect before = rig.Bounds();
        rig.SetExtraTurn(Rig::kFrontArm, -50);
        // How far the bounds grew to the left and to the right. The hero gains on the right and
        // the mirrored enemy on the left for the same turn.
        return Vec2{before.Left() - rig.Bounds().Left(), rig.Bounds().Right() - before.Right()};
    };
    EXPECT_GT(reachGained("Dedadev").y, 0.3f);
    EXPECT_GT(reachGained("Skeleton").x, 0.3f);
}

// On the menu a figure breathes at thirty poses a second, so half the frames repaint nothing of it.
TEST(Rig, AViewAtItsOwnRatePosesOnlyThenAndKeepsTime) {
    RigView& view = Node::Create("Figure").AddComponent<RigView>();
    view.frameRate = 30;
    view.SetRig(Rig::Load("Slime"));
    // One frame is stepped before counting, so that the view's start is not taken for a change of
    // pose.
    test::StepFrames();
    int changes = 0;
    for (int frame = 0; frame < 60; ++frame) {
        const DrawList before = Drawn(*view.GetRig());
        test::StepFrames();
        changes += Drawn(*view.GetRig()).PaintsSameAs(before) ? 0 : 1;
    }
    EXPECT_EQ(changes, 30);
}

// Vertices are paired by index, which means something only for two drawings of the same rig, whose
// parts come in the same order.
float LargestMove(const DrawList& a, const DrawList& b) {
    float largest = 0;
    for (std::size_t i = 0; i < std::min(a.Vertices().size(), b.Vertices().size()); ++i) {
        largest = std::max({largest, std::abs(a.Vertices()[i].x - b.Vertices()[i].x),
                            std::abs(a.Vertices()[i].y - b.Vertices()[i].y)});
    }
    return largest;
}

// Through the slow stretches of a breath a figure keeps its pose until some part has moved a visible step, and then
// shows the pose of the moment on its grid, as a view that shows every pose on it would; its poses come back exactly
// in every loop, so that their pictures may be kept. It holds its poses so too once it is drawn elsewhere.
TEST(Rig, AViewShowingOnlyVisibleStepsHoldsAPoseUntilAPartHasMovedThatFar) {
    RigView& view = Node::Create("Figure").AddComponent<RigView>();
    view.frameRate = 30;
    view.visibleStep = 1.5f;
    view.unitLength = 1;
    view.SetRig(Rig::Load("Slime"));
    // Starts in the same state as the view's rig and is advanced at every pose, held or not, so it
    // tells which pose the view should show now.
    std::optional<Rig> every = Rig::Load("Slime");
    Transform2D toPixels = Transform2D::From({}, 0, {100, 100});
    const auto shown = [&] {
        DrawList list;
        view.Draw({.list = list, .transform = toPixels, .rect = {}, .tint = kWhite, .effects = {}});
        return list;
    };
    const auto drawnWith = [&](const Rig& rig) {
        DrawList list;
        rig.Draw(list, toPixels);
        return list;
    };
    DrawList last = shown();
    int changes = 0;
    for (int pose = 0; pose < 60; ++pose) {
        if (pose == 30) {
            toPixels = Transform2D::From({40, 25}, 0, {100, 100});
            // The last drawing is taken anew in the new place; otherwise the shift of 40 by 25
            // would itself count as a movement of the figure.
            last = shown();
        }
        // Two frames make one pose at thirty a second, matching the step of the reference rig.
        test::StepFrames(2);
        every->AdvanceOnGrid(1.0f / 30, 30);
        const DrawList now = shown();
        if (now.PaintsSameAs(last)) continue;
        ++changes;
        EXPECT_GE(LargestMove(now, last), 1.5f) << pose;
        // A new pose must be that of the present moment, not one that lags by the time the old one
        // was held.
        EXPECT_LT(LargestMove(now, drawnWith(*every)), 0.01f) << pose;
        last = now;
    }
    // More than 5 changes show that the figure still breathes, fewer than 50 in 60 that it does
    // hold poses.
    EXPECT_GT(changes, 5);
    EXPECT_LT(changes, 50);
}

TEST(Rig, PosesOnAGridComeBackInEveryLoop) {
    std::optional<Rig> rig = Rig::Load("Slime");
    std::vector<DrawList> poses;
    int added = 0;
    // Twenty seconds at thirty poses a second. Poses new in the first ten are collected; from step
    // 300 on, each must equal one already seen.
    for (int step = 0; step < 30 * 20; ++step) {
        rig->AdvanceOnGrid(1.0f / 30, 30);
        const DrawList pose = Drawn(*rig);
        if (std::ranges::any_of(poses, [&](const DrawList& kept) { return kept.PaintsSameAs(pose); })) continue;
        poses.push_back(pose);
        if (step >= 30 * 10) ++added;
    }
    // Without this a figure that never moved would pass.
    EXPECT_GT(poses.size(), 10u);
    EXPECT_EQ(added, 0) << "a pose of a later loop that no earlier one showed";
}

}  // namespace
}  // namespace qv
