// A character on the move: the cut-out pictures of a figure, posed by named animations. A Rig is a plain value that
// its owner advances and draws. Its space is in world units with the feet on the origin and y up; a hero stands about
// 3 units tall and faces right, an enemy faces left.
//
// Every rig has "Idle", "Attack", "AttackAlt", "Hit" and "Death". Those that hold a weapon, so all heroes, also have
// "Slash", "Jab", "Cast", "Shoot", the halves of a shot "BowDraw" and "BowRelease" (which leave the lift of the front
// arm to SetExtraTurn), and "Stand", an idle timed to be played at 0.3 of its speed.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "base/color.h"
#include "base/geometry.h"
#include "engine/render/sprite.h"
#include "engine/rig/figure.h"

namespace qv {

class DrawList;

class Rig {
public:
    static constexpr const char* kFrontArm = "armFar";

    // Playing "Idle". Nothing when there is no such figure.
    static std::optional<Rig> Load(const std::string& name);
    static std::vector<std::string> Names();

    const std::string& Name() const { return _name; }
    bool HasAnimation(const std::string& name) const;
    bool HasBone(const std::string& bone) const;

    // Blends into the animation from the present pose, `startShare` of the way through it. At its end an animation
    // loops, holds its last pose ("Death", "BowDraw") or returns to the last loop. False, with no change, for an
    // unknown name.
    bool Play(const std::string& name, float startShare = 0);
    const std::string& Animation() const { return _animation; }
    void Advance(float seconds);
    // The same, but a looping animation's place is kept on a grid of about `stepsASecond` places a second of it, the
    // one nearest, so that its poses come back exactly in every loop and a picture of one may be kept.
    void AdvanceOnGrid(float seconds, float stepsASecond);

    float Speed() const { return _speed; }
    void SetSpeed(float speed) { _speed = speed; }
    // Turns a bone further than its animation does, until it is set back to 0. Positive lifts an arm forwards.
    void SetExtraTurn(const std::string& bone, float degrees);

    // Round everything visible in the present pose.
    Rect Bounds() const;
    void Draw(DrawList& list, const Transform2D& toTarget, Color tint = {1, 1, 1, 1}) const;

private:
    struct Bone {
        std::string name;
        size_t parent = 0;  // the root, at index 0, is its own
        Vec2 joint = {};
        Sprite sprite = {};
        BonePose pose = {};
        BonePose blendFrom = {};
        float extraTurn = 0;
    };

    Rig(std::string name, const Figure& figure);
    // The number of bones when there is no such bone.
    size_t IndexOf(const std::string& bone) const;
    void UpdatePose();
    Transform2D PosedFromDrawing(size_t index) const;
    Transform2D SpriteToWorld(size_t index) const;

    std::string _name;
    const Figure* _figure;
    std::vector<Bone> _bones;
    std::string _animation;
    std::string _lastLoop;
    const RigClip* _clip = nullptr;
    float _share = 0;
    float _blend = 1;
    float _speed = 1;
};

}  // namespace qv
