// One frame's picture as a list of coloured, textured triangles, in the order they are painted. Positions are pixels of
// the target, from its bottom-left corner, y up; texture coordinates run the same way. Filling a list needs no graphics
// card: the Renderer turns it into draw calls.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "base/color.h"
#include "base/geometry.h"
#include "engine/render/texture.h"

namespace qv {

class Sprite;

enum class Blend : std::uint8_t { Normal, Additive };

struct Vertex {
    Vec2 position = {};
    Vec2 uv = {};
    Color color = {1, 1, 1, 1};  // straight alpha; multiplies the texture
};

// Corners in order round the edge: bottom-left, top-left, top-right, bottom-right.
using Quad = std::array<Vertex, 4>;

Quad MakeQuad(const Transform2D& transform, Rect rect, Rect uv, Color color);

class DrawList {
public:
    // No texture draws plain colour. Either winding is drawn, so mirrored shapes need no care.
    void AddQuad(const Texture& texture, const Quad& quad, Blend blend = Blend::Normal);
    void AddTriangles(const Texture& texture, std::span<const Vertex> vertices, std::span<const std::uint16_t> indices,
                      Blend blend = Blend::Normal);
    // The whole sprite stretched over `rect`; an absent sprite draws plain colour.
    void AddSprite(const Sprite& sprite, const Transform2D& transform, Rect rect, Color color,
                   Blend blend = Blend::Normal);
    // The sprite at its natural size, its pivot on the transform's origin.
    void AddSprite(const Sprite& sprite, const Transform2D& transform, Color color, Blend blend = Blend::Normal);
    // A quad of a distance-field texture: ink lies where the field exceeds `edge`, and fades over 1 / `sharpness`.
    void AddGlyph(const Texture& field, const Quad& quad, float edge, float sharpness);

    // Until the matching pop, nothing is drawn outside `rect`. Clips nest. One that is `cut` cuts the triangles added
    // within it at its edges instead of giving them a scissor of their own, so that they join the runs round them: for
    // a small clip of a few triangles among many alike, as each portrait of a strip of them.
    void PushClip(Rect rect, bool cut = false);
    void PopClip();
    // True when nothing inside `bounds` could show, so that a caller may skip its work.
    bool IsClippedAway(Rect bounds) const;

    // A stencil mask: BeginMask, add its shapes (unseen; only their textures' alpha counts), EndMask, add what it
    // masks, PopMask. Masks nest.
    void BeginMask();
    void EndMask();
    void PopMask();

    // What is added until the matching end is one mover's picture, whose poses come back, as a breath's: a renderer
    // may keep their pictures and show them again. Movers do not nest.
    void BeginRepeating();
    void EndRepeating();

    // What a drawer added between BeginPiece and EndPiece, in the clip and mask it was added in, so that the very same
    // triangles can be added again without working them out while nothing they were made of has changed.
    class Piece;
    void BeginPiece(Piece& piece);
    void EndPiece();
    // Adds the piece's triangles as they were added, and true, where the clip and mask are those it was added in.
    bool AddPiece(const Piece& piece);

    // What was added so far, drawn within `width` by `height` pixels from the origin, shows moved by whole pixels as
    // one picture, as the part of a shaken screen that moves with it: a renderer may keep its picture unmoved, paint it
    // again only where it changes and copy it moved. What is added after lies where it is drawn. Once in a list.
    struct MovedWhole {
        std::size_t runs = 0;  // the list's first runs, which it holds
        int dx = 0;
        int dy = 0;
        int width = 0;
        int height = 0;
        bool operator==(const MovedWhole&) const = default;
    };
    void MoveAddedWhole(int dx, int dy, int width, int height);
    const std::optional<MovedWhole>& AddedMovedWhole() const { return _movedWhole; }
    // Becomes the runs of `source` from `first` to before `end`, as they were drawn, holding only their corners.
    void AssignRuns(const DrawList& source, std::size_t first, std::size_t end);
    // Becomes `source` as it shows: what it moves whole moved, and the rest as it is.
    void AssignShown(const DrawList& source);

    // Empties the list and keeps its memory; it records into no piece.
    void Clear();
    // Becomes the triangles of `source`, one for each run's triangle in order, for which `keep` holds, with their runs'
    // state and nothing of the clips or masks being built. It holds only their corners.
    void AssignTriangles(const DrawList& source, std::span<const std::uint8_t> keep);
    bool IsEmpty() const { return _runs.empty(); }
    // True when both lists would paint the same pixels.
    bool PaintsSameAs(const DrawList& other) const;
    // True when this list is `before` with runs added after all of its own, which mask nothing: painted over the
    // pixels that `before` paints, they paint what this list paints.
    bool Extends(const DrawList& before) const;

    // What the renderer reads.
    struct PackedVertex {
        float x, y, u, v;
        std::array<std::uint8_t, 4> color;  // premultiplied; additive is a colour with no alpha
        float edge, sharpness;
    };
    enum class Stencil : std::uint8_t { Test, Raise, Lower };
    struct Scissor {
        int left = 0, bottom = 0, right = 1 << 15, top = 1 << 15;
        bool operator==(const Scissor&) const = default;
    };
    // Consecutive triangles that share a texture and a state.
    struct Run {
        Texture texture;
        std::uint32_t textureVersion = 0;
        Scissor scissor;
        Stencil stencil = Stencil::Test;
        int maskDepth = 0;
        // Every corner is opaque, and neither additive nor a glyph's: where the texture is opaque too, the run hides
        // what lies under it and is painted without blending.
        bool opaque = false;
        // Of the list's movers whose pictures come back, the number of the one it belongs to, from 1; 0 for none.
        std::uint16_t repeating = 0;
        std::uint32_t firstIndex = 0;
        std::uint32_t indexCount = 0;
        bool operator==(const Run&) const = default;
    };
    const std::vector<PackedVertex>& Vertices() const { return _vertices; }
    const std::vector<std::uint32_t>& Indices() const { return _indices; }
    const std::vector<Run>& Runs() const { return _runs; }
    // For the renderer: adds the triangles of a convex polygon, fanned from its first corner, in the state of `like`.
    void AddPolygon(const Run& like, std::span<const PackedVertex> polygon);
    // For the renderer: adds every triangle of `source` moved by whole pixels, its clips with it, and each run within
    // `clip` too where one is given.
    void AddMoved(const DrawList& source, int dx, int dy, const std::optional<Scissor>& clip = std::nullopt);
    // Whether every corner lies within that many pixels from the origin.
    bool LiesWithin(int width, int height) const;
    // The pixels whose centres the run's triangles may cover, within its clip.
    Scissor ReachOf(const Run& run) const;

private:
    friend class Piece;
    struct MaskRuns {
        std::size_t first = 0, end = 0;
    };

    Scissor CurrentScissor() const;
    void Append(const Texture& texture, std::span<const Vertex> vertices, std::span<const std::uint16_t> indices,
                Blend blend, float edge = 0, float sharpness = 0);
    void AddPlainQuad(const Quad& quad, Blend blend);
    void AppendWithin(const Scissor& scissor, std::uint32_t base, std::span<const std::uint16_t> indices);
    Scissor ScissorOfRuns() const;
    Run& RunFor(const Texture& texture, bool opaque);

    std::vector<PackedVertex> _vertices;
    std::vector<std::uint32_t> _indices;
    std::vector<Run> _runs;
    struct Clip {
        Scissor pixels;
        bool cut = false;
    };
    std::vector<Clip> _clips;
    std::vector<MaskRuns> _masks;
    bool _shapingMask = false;
    std::uint16_t _repeating = 0;  // the mover being added, or 0
    std::uint16_t _movers = 0;     // begun so far
    std::optional<MovedWhole> _movedWhole;
    Piece* _piece = nullptr;  // being recorded
};

class DrawList::Piece {
public:
    bool IsEmpty() const { return _added.empty(); }
    void Clear();

private:
    friend class DrawList;
    // One shape's triangles, as Append added them.
    struct Added {
        Texture texture;
        bool opaque = false;
        std::uint32_t vertexCount = 0, indexCount = 0;
    };

    std::vector<Added> _added;
    std::vector<PackedVertex> _vertices;
    std::vector<std::uint32_t> _indices;  // from each shape's first corner
    Scissor _scissor;
    bool _shapingMask = false;
};

}  // namespace qv
