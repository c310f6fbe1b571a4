/*
 * Builds bones from a figure's parts, then moves, measures and draws them. Play chooses a clip and
 * makes the present pose the start of a blend, but poses nothing itself: the change shows from the
 * next Advance, which moves the share and the blend before UpdatePose writes the poses. Bounds and
 * Draw both place sprites through SpriteToWorld, so they agree. The figure and its skeleton are
 * held by pointer and must outlive the rig.
 */
#include "engine/rig/rig.h"

#include <algorithm>
#include <cmath>

#include "engine/assets/assets.h"
#include "engine/render/draw_list.h"

namespace qv {
namespace {

constexpr const char* kFolder = "figures";
constexpr float kDrawingUnitsPerWorldUnit = 140;
constexpr float kBlendSeconds = 0.08f;

}  // namespace

std::optional<Rig> Rig::Load(const std::string& name) {
    const Figure* figure = name.empty() ? nullptr : DataAssets::Load<Figure>(std::string(kFolder) + "/" + name);
    if (!figure || !figure->skeleton) return std::nullopt;
    return Rig(name, *figure);
}

std::vector<std::string> Rig::Names() {
    std::vector<std::string> names;
    // Smaller bakes of the same figures lie in folders below.
    const std::size_t prefix = std::string_view(kFolder).size() + 1;
    // The prefix is the 8 characters of "figures/": "figures/a" gives "a", while "figures/small/a"
    // has a further slash and is passed over.
    for (const std::string& key : DataAssets::KeysIn(kFolder))
        if (key.find('/', prefix) == std::string::npos) names.push_back(key.substr(prefix));
    return names;
}

Rig::Rig(std::string name, const Figure& figure) : _name(std::move(name)), _figure(&figure) {
    _bones.push_back({.name = "root"});
    for (const FigurePart& part : figure.parts)
        _bones.push_back({.name = part.bone, .joint = part.joint, .sprite = Assets::LoadSprite(part.sprite)});
    // Parents are looked up only once all bones are listed, since parts come in drawing order and
    // one may precede its parent. An unlisted parent becomes the root.
    for (Bone& bone : _bones) {
        const size_t parent = IndexOf(figure.skeleton->ParentOf(bone.name));
        bone.parent = parent < _bones.size() ? parent : 0;
    }
    Play("Idle");
}

size_t Rig::IndexOf(const std::string& bone) const {
    return static_cast<size_t>(std::ranges::find(_bones, bone, &Bone::name) - _bones.begin());
}

bool Rig::HasAnimation(const std::string& name) const { return _figure->skeleton->FindClip(name) != nullptr; }

bool Rig::HasBone(const std::string& bone) const { return IndexOf(bone) < _bones.size(); }

bool Rig::Play(const std::string& name, float startShare) {
    const RigClip* clip = _figure->skeleton->FindClip(name);
    if (!clip) return false;
    _clip = clip;
    _animation = name;
    if (clip->end == ClipEnd::Loop) _lastLoop = name;
    _share = std::clamp(startShare, 0.0f, 1.0f);
    _blend = 0;
    // Taking the pose as shown, even midway through another blend, keeps a change of clip from
    // jumping.
    for (Bone& bone : _bones) bone.blendFrom = bone.pose;
    return true;
}

void Rig::Advance(float seconds) {
    if (!_clip) return;
    _blend = std::min(1.0f, _blend + seconds / kBlendSeconds);
    _share += seconds * _speed / _clip->seconds;
    // Taking off the floor also wraps a loop played backwards: -0.1 becomes 0.9.
    _share = _clip->end == ClipEnd::Loop ? _share - std::floor(_share) : std::min(_share, 1.0f);
    UpdatePose();
    // Comes after UpdatePose, so that the loop blends in from the clip's last pose.
    if (_clip->end == ClipEnd::Return && _share >= 1) Play(_lastLoop);
}

void Rig::AdvanceOnGrid(float seconds, float stepsASecond) {
    Advance(seconds);
    // Poses within a blend depend on where it began and would not come back, so they stay off the
    // grid.
    if (!_clip || _clip->end != ClipEnd::Loop || _blend < 1 || _speed == 0 || stepsASecond <= 0) return;
    // A clip of 2 seconds at speed 0.5 and 10 steps a second has 40 places: a share of 0.512 goes
    // to place 20, so 0.5. Place 40 wraps to 0.
    const float places = std::max(1.0f, std::round(_clip->seconds / std::abs(_speed) * stepsASecond));
    _share = std::fmod(std::round(_share * places), places) / places;
    UpdatePose();
}

void Rig::UpdatePose() {
    for (Bone& bone : _bones) bone.pose = BonePose::Between(bone.blendFrom, _clip->Sample(bone.name, _share), _blend);
}

void Rig::SetExtraTurn(const std::string& bone, float degrees) {
    if (HasBone(bone)) _bones[IndexOf(bone)].extraTurn = degrees;
}

Transform2D Rig::PosedFromDrawing(size_t index) const {
    const Bone& bone = _bones[index];
    // Read from the right: the joint goes to the origin, so that scale and turn work about it,
    // then back with the move added.
    const Transform2D own =
        Transform2D::From(bone.joint + bone.pose.move, bone.pose.turn + bone.extraTurn, bone.pose.scale) *
        Transform2D::From(-bone.joint);
    // The root is its own parent, so the recursion must end at index 0.
    return index == 0 ? own : PosedFromDrawing(bone.parent) * own;
}

Transform2D Rig::SpriteToWorld(size_t index) const {
    // Mirroring comes after the whole pose, so turns are authored alike for both facings.
    const Vec2 scale = Vec2{_figure->facesLeft ? -1 : 1, 1} / kDrawingUnitsPerWorldUnit;
    return Transform2D::From({}, 0, scale) * PosedFromDrawing(index) * Transform2D::From(_bones[index].joint);
}

Rect Rig::Bounds() const {
    Rect bounds;
    for (size_t i = 0; i < _bones.size(); ++i) {
        const Sprite& sprite = _bones[i].sprite;
        if (!sprite) continue;
        // Puts the pivot at the origin: a pivot of (0.5, 0) on a 100 by 200 sprite gives the
        // corner (-50, 0).
        const Vec2 corner = -sprite.Pivot() * sprite.Size();
        const Rect part = SpriteToWorld(i).Bounds(Rect::FromMinMax(corner, corner + sprite.Size()));
        bounds = bounds.IsEmpty() ? part : bounds.Union(part);
    }
    return bounds;
}

void Rig::Draw(DrawList& list, const Transform2D& toTarget, Color tint) const {
    for (size_t i = 0; i < _bones.size(); ++i)
        if (_bones[i].sprite) list.AddSprite(_bones[i].sprite, toTarget * SpriteToWorld(i), tint);
}

}  // namespace qv
