// A figure's texture, drawn only over the part that its figure paints now, so that a figure's new pose repaints the
// screen round what it covers rather than round its whole frame. The rest of the texture is clear, so it shows the
// same.
#pragma once

#include <functional>

#include "engine/ui/image.h"

namespace qv {

class FigurePicture : public RawImage {
public:
    // The part, in the units of the window onto the texture, asked for at each draw; none shows the whole window.
    using Part = std::function<Rect()>;
    void SetPart(Part part) { _part = std::move(part); }

protected:
    void BuildMesh(Mesh& mesh, Rect rect) const override;

private:
    Part _part;
};

}  // namespace qv
