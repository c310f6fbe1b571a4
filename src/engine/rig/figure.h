// What a cut-out rig is made from: a skeleton with its animations (assets/data/rigs/), and a figure, which the baker
// writes for each character and which hangs that character's pictures on a skeleton. Lengths are units of the drawing,
// from between the feet, y up; turns are degrees anticlockwise; everything is authored facing right.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "base/data_assets.h"
#include "base/geometry.h"

namespace qv {

// How far one bone is from its place in the drawing.
struct BonePose {
    Vec2 move = {};
    float turn = 0;
    Vec2 scale = {1, 1};

    static BonePose Between(const BonePose& from, const BonePose& to, float t);
};

QV_ENUM(ClipEnd, Return, Loop, Hold);

// One animation. Each track names a bone and has one value for each of the `times`; motion eases between them.
struct RigClip {
    float seconds = 1;
    ClipEnd end = ClipEnd::Return;
    std::vector<float> times;  // shares of the length, rising from 0 to 1
    std::map<std::string, std::vector<float>> turn;
    std::map<std::string, std::vector<Vec2>> move;
    std::map<std::string, std::vector<Vec2>> scale;
    QV_RECORD(seconds, end, times, turn, move, scale)

    BonePose Sample(const std::string& bone, float share) const;
};

struct Skeleton {
    const Skeleton* like = nullptr;              // supplies whatever this one leaves out
    std::map<std::string, std::string> parents;  // a bone that is not listed hangs on "root"
    std::map<std::string, std::string> aliases;  // other names for clips
    std::map<std::string, RigClip> clips;
    QV_RECORD(like, parents, aliases, clips)

    // Null when there is none.
    const RigClip* FindClip(const std::string& name) const;
    std::string ParentOf(const std::string& bone) const;
};

struct FigurePart {
    std::string bone;
    Vec2 joint = {};
    std::string sprite;  // empty for a bone that carries nothing
    QV_RECORD(bone, joint, sprite)
};

struct Figure {
    const Skeleton* skeleton = nullptr;
    bool facesLeft = false;
    std::vector<FigurePart> parts;  // from back to front
    QV_RECORD(skeleton, facesLeft, parts)
};

}  // namespace qv
