// Where effects play: the battle canvas and two pools of pictures, one plain and one that adds its light. Points are in
// the canvas's units. Its routines, and with them all running effects, end with it.
#pragma once

#include <optional>
#include <span>
#include <unordered_map>

#include "battle/presentation/effects/pieces.h"
#include "battle/presentation/effects/radial_art.h"
#include "battle/presentation/node_pool.h"

namespace qv {

class EffectStage : public Component {
public:
    static constexpr int ImagePoolCapacity = 96;
    static constexpr int RawImagePoolCapacity = 256;

    EffectStage();

    // False when there is none.
    bool EnsureCanvas();
    const Widget& GetCanvas() const { return _canvas; }
    Widget FlashOverlay() const { return _flashImage; }

    // Nothing for a false anchor, or one that is nowhere.
    std::optional<Vec2> PointOf(const Widget& anchor) const;
    std::vector<Vec2> PointsOf(const std::vector<Widget>& anchors) const;
    Vec2 AverageTargetPosition(const std::vector<Widget>& anchors) const;

    // Nothing without a point.
    void Play(std::optional<Vec2> at, const fx::Pieces& pieces, float power = 1);
    // Asks for the pictures that the pieces show, each whole and with its smaller levels: a piece grows from a
    // fraction of its size, and a picture read as it first shows would be read again as it grows.
    void ReadArtAhead(const fx::Pieces& pieces) const;
    // Asks for those pictures so.
    void ReadArtAhead(std::span<const fx::Art> arts) const;
    void PlayAfter(float delay, std::optional<Vec2> at, fx::Pieces pieces, float power = 1);
    // Where the anchor is once the delay is over, if it is still there.
    void PlayOnAfter(float delay, Widget anchor, fx::Pieces pieces, Vec2 offset = {});

    // A picture on top of the canvas, until it is returned.
    Widget RentImage(const std::string& name, Vec2 at, Vec2 size, const Sprite& sprite, Color color);
    Widget MakeVfxImage(const std::string& name, Vec2 at, Vec2 size, Color color);
    Widget MakeVexaImage(const std::string& name, fx::Art art, Vec2 at, Vec2 size, Color color);
    void Return(const Widget& picture);
    bool Owns(const Widget& picture) const { return _rented.contains(picture.Get()); }
    // While any picture of an effect is on the canvas.
    bool IsPlaying() const { return !_rented.empty(); }

    // Poses the picture once a frame with the progress, then returns it.
    using Pose = std::function<void(const Widget& picture, float progress)>;
    void Run(const Widget& picture, float seconds, Pose pose);

    static void SetAlpha(const Widget& picture, float alpha);
    // The art's sprite, and where its texels paint.
    static std::string ArtKey(fx::Art art);
    static RadialReach ArtReach(fx::Art art);
    static Sprite GetVignetteSprite();
    static RadialReach VignetteReach();
    // The vignette's picture as the soft shape that it is.
    static SoftRings VignetteShape();
    // The vignette over the whole canvas, drawn only where it darkens.
    Widget RentVignette(const std::string& name, Color color);

private:
    struct Rental {
        Widget picture;
        NodePool* pool;
    };

    void OnFirstFrame() override;
    void ReadLooksAhead() const;
    void OnDestroy() override;
    Routine PrewarmPoolsRoutine();
    Routine RunRoutine(Widget picture, float seconds, Pose pose);
    Widget Rent(NodePool& pool, const std::string& name, Vec2 at, Vec2 size, const Sprite& sprite, Color color);

    Widget _canvas;
    Widget _flashImage;
    Sprite _whiteCircle;
    std::vector<Sprite> _art;
    std::unordered_map<const Node*, Rental> _rented;
};

}  // namespace qv
