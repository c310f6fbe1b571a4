// A figure's texture, drawn only over the parts that its figure paints now, so that a figure's new pose repaints the
// screen round what it covers rather than round its whole frame. The rest of the texture is clear, so it shows the
// same. The parts meet on lines of the node's units, so that an upright figure paints each pixel once.
#pragma once

#include <functional>
#include <span>

#include "engine/ui/image.h"

namespace qv {

class FigurePicture : public RawImage {
public:
    // The parts, in whole texels of the texture, none overlapping another, asked for at each draw; no function shows
    // the whole window.
    using Parts = std::function<std::span<const Rect>()>;
    void SetParts(Parts parts) { _parts = std::move(parts); }

protected:
    void BuildMesh(Mesh& mesh, Rect rect) const override;

private:
    Parts _parts;
};

}  // namespace qv
