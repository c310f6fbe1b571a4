// Render targets that share one picture on the graphics card, each in a cell of its own. Those whose pictures changed
// are painted together, in one pass, each cell cleared only where its picture reached before: a software rasteriser
// wakes its threads for every target painted apart. A cell is read as its own picture would be, a clear texel round it
// keeping its neighbours out of its edges.
#pragma once

#include <memory>
#include <string>

#include "engine/render/texture.h"

namespace qv {

struct AtlasState;

class TargetAtlas {
public:
    // `width` in pixels; the atlas grows upwards as its cells need. Its targets are all read smoothly or all not.
    explicit TargetAtlas(int width, std::string name = "atlas", bool smooth = true);

    // A target as Texture::Target makes it, in a free cell; one wider than the atlas is a target of its own. The cell
    // is free again once the last copy of the texture goes. The painter must not show the atlas.
    Texture Target(int width, int height, Texture::Painter painter, std::string name = {}) const;

    // As far as its cells reach.
    int Width() const;
    int Height() const;

private:
    std::shared_ptr<AtlasState> _state;
};

}  // namespace qv
