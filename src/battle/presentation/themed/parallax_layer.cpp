/*
 * Places a background layer each frame from how far the camera has moved since Bind. Bind notes
 * where both started and, for the leapfrog mode, makes a second copy beside the layer. LateUpdate
 * then adds up the drift and either slides the texture, leapfrogs the two copies or simply moves
 * the node.
 */
#include "battle/presentation/themed/parallax_layer.h"

#include "base/math.h"
#include "base/time.h"
#include "engine/scene_file/component_type.h"

namespace qv::Backgrounds {

QV_COMPONENT(ParallaxLayer);

void ParallaxLayer::Bind(const Ref<WorldCamera>& camera) {
    _cam = WorldCamera::OrMain(camera);
    _startPos = GetNode().Position();
    if (_cam) _camStart = _cam->Position();
    if (mode == LoopMode::TwoCopyLeapfrog) EnsureTwoCopies();
}

void ParallaxLayer::EnsureTwoCopies() {
    // Binding again keeps the copy that is already there.
    if (_copyB) return;
    const Widget self(this);
    _copyB = self.Parent().Ensure(self->Name() + "_copyB").PlaceLike(self);
    // Directly after the original among its siblings, so that no other layer is drawn between the
    // two.
    _copyB.Position(self->Position() + Vec2{layerWorldWidth, 0})->SetSiblingIndex(self->SiblingIndex() + 1);
    if (const RawImage* image = self->GetComponent<RawImage>()) _copyB.RawImage(image->GetTexture(), image->GetColor());
}

void ParallaxLayer::LateUpdate() {
    // Tries again each frame until there is a camera, and the movement is measured from that
    // moment.
    if (!_cam) Bind({});
    if (!_cam) return;
    const Vec2 moved = _cam->Position() - _camStart;
    _driftAccum += driftSpeed * Time::Delta();
    // With a scrollFactor of 0.4, a camera move of 10 units shifts the position by 4, plus the
    // drift so far.
    const Vec2 followed = _startPos + moved * Vec2{scrollFactor, verticalFactor} + Vec2{_driftAccum, 0};
    const bool hasWidth = layerWorldWidth > 0.01f;

    if (mode == LoopMode::TextureOffset) {
        GetNode().SetPosition({_cam->Position().x, followed.y});
        // Divided by the width because texture offsets count in whole pictures, not in world
        // units.
        SetTextureOffset((_driftAccum + (scrollFactor - 1) * moved.x) / (hasWidth ? layerWorldWidth : 1));
    } else if (_copyB && hasWidth) {
        Leapfrog(followed);
    } else {
        // Also taken by a leapfrog layer that has no copy or no usable width.
        GetNode().SetPosition(followed);
    }
}

// Each copy leaps two widths whenever it is more than one from the camera, so that the pair always covers the view.
void ParallaxLayer::Leapfrog(Vec2 position) {
    const float left = _cam->Position().x - layerWorldWidth;
    // With a width of 10 and the camera at 0, left is -10: a layer at 12 lands on -8, and its
    // copy, from 22, on 2. They stay one width apart.
    const auto nearCamera = [&](float x) { return Vec2{left + Wrap(x - left, 2 * layerWorldWidth), position.y}; };
    GetNode().SetPosition(nearCamera(position.x));
    _copyB.Position(nearCamera(position.x + layerWorldWidth));
    // Colour and scale are copied each frame because a CrowdShimmer changes them on the original
    // node only.
    if (const RawImage* image = GetNode().GetComponent<RawImage>()) _copyB.Tint(image->GetColor());
    _copyB.Scale(GetNode().Scale());
}

void ParallaxLayer::SetTextureOffset(float offset) const {
    if (RawImage* image = GetNode().GetComponent<RawImage>()) image->SetUvRect({offset, 0, 1, 1});
}

void ParallaxLayer::OnDisable() {
    if (mode == LoopMode::TextureOffset) SetTextureOffset(0);
}

}  // namespace qv::Backgrounds
