// Pictures. An image with no sprite is a block of its colour.
#pragma once

#include "engine/ui/graphic.h"

namespace qv {

QV_ENUM(ImageType, Simple, Sliced, Filled);
// Which way a filled image grows. The round ones start at the top.
QV_ENUM(FillMethod, LeftToRight, RightToLeft, BottomToTop, TopToBottom, Clockwise, Anticlockwise);

class Image : public Graphic {
public:
    const Sprite& GetSprite() const { return _sprite; }
    void SetSprite(const SpriteSource& sprite);
    // A sprite with no border is drawn plain when sliced.
    ImageType Type() const { return _type; }
    void SetType(ImageType type);
    // Fits the sprite into the rectangle, towards the pivot; with no sprite, nothing is drawn. Not for sliced images.
    bool PreservesAspect() const { return _preserveAspect; }
    void SetPreserveAspect(bool preserve) { _preserveAspect = preserve; }
    // 2 draws a sliced sprite's border half as thick.
    void SetSliceScale(float scale) { _sliceScale = scale; }
    void SetFillCenter(bool fill) { _fillCenter = fill; }

    // Makes the image a filled one.
    void SetFillMethod(FillMethod method);
    float FillAmount() const { return _fillAmount; }
    void SetFillAmount(float amount);

    // Gives the node the sprite's own size.
    void SetNativeSize();
    // Takes over another image's sprite, colour and way of drawing.
    void CopyLookFrom(const Image& other);
    // Adds to `picture` what this image would draw of `sprite`, opaque, over `place` as it stands, `view` taking the
    // screen's pixels to the picture's: for the pictures of a coming frame to be read ahead of it (see
    // engine/render/pictures_ahead.h).
    void DrawAhead(DrawList& picture, const Sprite& sprite, const Node& place, const Transform2D& view = {}) const;
    void DrawAhead(DrawList& picture, const Sprite& sprite) const { DrawAhead(picture, sprite, GetNode()); }

    LayoutSizes Measure(Axis axis) const override;

    QV_RECORD_EXTENDS(Graphic, _sprite, _type, _preserveAspect, _sliceScale, _fillCenter, _fillMethod, _fillAmount)

protected:
    void BuildMesh(Mesh& mesh, Rect rect) const override;

private:
    // As this image draws, but of `sprite`, fitted towards the pivot of `place`.
    void AddMeshOf(Mesh& mesh, Rect rect, const Sprite& sprite, const Node& place) const;

    Sprite _sprite;
    ImageType _type = ImageType::Simple;
    bool _preserveAspect = false;
    float _sliceScale = 1;
    bool _fillCenter = true;
    FillMethod _fillMethod = FillMethod::LeftToRight;
    float _fillAmount = 1;
};

// A window into a texture, such as a render target or a scrolling backdrop.
class RawImage : public Graphic {
public:
    const Texture& GetTexture() const { return _texture; }
    void SetTexture(Texture texture) { _texture = std::move(texture); }
    Rect UvRect() const { return _uvRect; }
    void SetUvRect(Rect uvRect) { _uvRect = uvRect; }

    QV_RECORD_EXTENDS(Graphic, _texture, _uvRect)

protected:
    void BuildMesh(Mesh& mesh, Rect rect) const override;

private:
    Texture _texture;
    Rect _uvRect{0, 0, 1, 1};
};

}  // namespace qv
