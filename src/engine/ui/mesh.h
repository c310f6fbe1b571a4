// The shape of one graphic: quads in its node's units, with one texture. No texture is plain colour.
#pragma once

#include <vector>

#include "engine/render/draw_list.h"

namespace qv {

class Mesh {
public:
    Texture texture;
    std::vector<Quad> quads;

    void Add(Rect rect, Rect uv = {0, 0, 1, 1}, Color color = kWhite);
    void AddTriangle(const Vertex& a, const Vertex& b, const Vertex& c);
};

}  // namespace qv
