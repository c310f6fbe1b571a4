// An image that lies under the backdrop's edge shades though it is drawn after them, as the light shafts do, which
// pulse over a kept picture of the layers and the shades. Its shape is cut where the shades' strength bends, and each
// corner takes the colour that the shades over it would give it, which paints every pixel as under them. Cut to an
// outline of its picture, it leaves out what would paint nothing. A picture that is a smooth falloff of one colour may
// be drawn as that falloff in plain colour instead, from its strengths on a grid, which reads no picture at all.
#pragma once

#include <memory>
#include <vector>

#include "battle/presentation/backdrop/edge_shades.h"
#include "engine/render/draw_list.h"
#include "engine/render/soft_grid.h"
#include "engine/ui/image.h"

namespace qv {

class ShadedImage : public Image {
public:
    void SetShades(const EdgeShades& shades);
    // A convex outline, counter-clockwise in fractions of the picture, outside which its texels, and those that
    // filtering reads beside them, are all clear: the shape is cut to it, so that what would paint nothing is left out.
    void SetOutline(std::vector<Vec2> outline);
    // Drawn over its whole rect as the grid's falloff in plain colour, cut to the outline and the bends as the picture
    // is; none draws the picture. The grid is that of the sprite shown now: another sprite, shadows or a gradient
    // draw the picture.
    void SetSoft(std::shared_ptr<const SoftGrid> grid);
    void Draw(const DrawContext& context) const override;

protected:
    void BuildMesh(Mesh& mesh, Rect rect) const override;

private:
    // The soft shape's triangles in the node's units, each corner's colour shaded and its alpha the grid's strength.
    // Built again only when what it is built from changes: every frame draws the subtree of a kept picture that holds
    // it, and the cuts and shades of a few thousand corners would cost the game's thread far more than their copy.
    struct SoftMesh {
        Rect rect;
        Color color;
        std::vector<EdgeShades::Line> bends;
        std::vector<Color>
            probes;  // the shades' colours at the rect's corners and in the bands, which a mood may change
        // A row of cells each, its indices from its first corner, so that the list leaves out the rows that its clip
        // cuts away whole, as where a long shaft reaches past the screen.
        struct Row {
            std::size_t firstVertex = 0, vertexCount = 0, firstIndex = 0, indexCount = 0;
        };
        std::vector<Row> rows;
        std::vector<Vertex> vertices;
        std::vector<std::uint16_t> indices;
    };
    const SoftMesh& SoftMeshFor(Rect rect, Color color) const;
    void BuildSoftMesh(SoftMesh& mesh) const;

    EdgeShades _shades;
    std::vector<Vec2> _outline;
    std::shared_ptr<const SoftGrid> _soft;
    Sprite _softSprite;  // whose picture the grid was measured from
    mutable SoftMesh _softMesh;
    mutable std::vector<Vertex> _drawn;
    // The soft mesh's triangles as last added, added again while the transform, the alpha and the blending are those
    // they were added in: between the steps of a shaft's pulse, every frame draws them as before.
    struct Added {
        DrawList::Piece piece;
        Transform2D transform;
        float alpha = -1;
        Blend blend = Blend::Normal;
    };
    mutable Added _added;
};

}  // namespace qv
