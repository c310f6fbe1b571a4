// A fan of slowly pulsing light shafts, built as the node's children on its first frame.
#pragma once

#include <memory>
#include <vector>

#include "battle/presentation/backdrop/edge_shades.h"
#include "battle/presentation/backdrop/shaded_image.h"
#include "engine/render/soft_grid.h"
#include "engine/ui/widget.h"

namespace qv {

class GodRayShafts : public Component {
public:
    Sprite rayTexture;  // the shafts' own picture when absent
    int shaftCount = 3;
    float baseAlpha = 0.3f;
    float pulseAmplitude = 0.1f;
    float pulsePeriod = 7;
    float baseAngleDeg = -18;
    float angleSpreadDeg = 10;
    float shaftSpacing = 260;
    Vec2 shaftSize{720, 1600};
    Color tint{1, 0.95f, 0.72f, 1};
    // Steps of the pulse a second: its slow swell moves less than a shade of grey between them.
    float frameRate = 10;
    QV_RECORD(rayTexture, shaftCount, baseAlpha, pulseAmplitude, pulsePeriod, baseAngleDeg, angleSpreadDeg,
              shaftSpacing, shaftSize, tint, frameRate)
    // Bands painted before the shafts that are to lie over them.
    EdgeShades under;

    // The picture of the game's own shafts, whose outline is known.
    static constexpr const char* kOwnArt = "Rays0";
    // Counter-clockwise in fractions of that picture, round all that it paints or that filtering reads of it.
    static std::vector<Vec2> OwnArtOutline();
    // The corners of a grid over that picture, a blurred beam, on which it is drawn in plain colour: lanes fanned
    // between its sides, closer where it falls off, and rows closer where it ends.
    static std::vector<Vec2> OwnArtCorners();
    static constexpr int kOwnArtLanes = 17;
    // The picture's strengths on that grid, measured from its file once; none where it cannot be read.
    static std::shared_ptr<const SoftGrid> OwnArtGrid();
    // Again after a change of the fields.
    void BuildShafts();
    // While held, the pulse stands still, and then goes on from where it stood: while the layers pan under the
    // shafts, kept in a picture of their own, a step of it would paint that picture again.
    void Hold(bool held);

private:
    struct Shaft {
        Ref<ShadedImage> image;
        float phase = 0;
    };

    void OnFirstFrame() override;
    void Update() override;
    void Pulse();

    std::vector<Shaft> _shafts;
    float _pulseTime = 0;  // seconds of the pulse, which stand still while it is held
    float _shownTime = 0;  // of the pulse that its last step shows
    bool _held = false;
    bool _ownArt = false;  // the shafts' own picture, whose clear parts are left out
};

}  // namespace qv
