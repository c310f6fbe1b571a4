// Leaves out of a draw list what would change no pixel: the parts of its quads that show only clear rows of their
// picture, and the parts of its triangles that an opaque quad drawn later covers, as a backdrop's far layers lie under
// the ground in front of them. Triangles are cut at whole pixels, so each pixel that is left is painted as before.
// Needs the pictures' coverage, known once their pixels are. Private to the renderer.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <unordered_map>
#include <vector>

#include "engine/render/draw_list.h"
#include "engine/render/row_coverage.h"

namespace qv {

class HiddenParts {
public:
    // True when anything was left out: Visible() is then the list to draw instead. The runs before `firstRun` are left
    // out whole. Asked again about the same list, as when a frame's masked parts are drawn apart from the rest, it
    // answers as before.
    bool LeaveOut(const DrawList& list, std::size_t firstRun = 0);
    const DrawList& Visible() const { return _visible; }

private:
    using Scissor = DrawList::Scissor;
    using Vertex = DrawList::PackedVertex;

    // Whether what is known of the list's pictures' coverage is what it was at the last question.
    bool KnowsAsAsked(const DrawList& list) const;
    void KeepKnown(const DrawList& list);
    bool Cut(const DrawList& list, std::size_t firstRun);
    void CutRun(const DrawList& list, const DrawList::Run& run, std::span<const Scissor> front);
    // Adds to the visible list what is left of a convex polygon outside the rectangles, those in front first.
    void CutPolygon(const DrawList::Run& run, std::span<const Vertex> polygon, std::span<const Scissor> front,
                    std::span<const Scissor> clear);
    // An empty piece, with what storage a piece given up had.
    std::vector<Vertex> Spare();
    // Adds a polygon left of the run to the visible list, and to the cut being kept.
    void Show(const DrawList::Run& run, std::span<const Vertex> polygon);

    // A run's cut, kept from one question to the next: most of a frame's runs are as in the frame before, and their
    // cuts, worked out again, would come out the very same. What it was cut from is all that the cut reads: the
    // triangles, their indices from the run's first, what lay in front, and of its picture what is known and its size.
    struct KeptCut {
        bool whole = false;  // or only its key
        Scissor scissor;
        DrawList::Stencil stencil = DrawList::Stencil::Test;
        bool textured = false;
        RowCoverage rows;  // holding the cells, so that no new measure of them is taken for them at their address
        int width = 0, height = 0;
        bool repeat = false;
        std::vector<std::uint32_t> indices;
        std::vector<Vertex> corners;  // in the order of the indices
        std::vector<Scissor> front;
        std::vector<Vertex> left;  // the polygons left, one after another
        std::vector<std::uint32_t> sizes;
        std::uint64_t askedAt = 0;
    };
    // The polygons kept for a run cut as before, if any, added again.
    bool ShowAsBefore(const DrawList& list, const DrawList::Run& run, std::span<const Scissor> front,
                      std::uint64_t key);
    void Keep(const DrawList& list, const DrawList::Run& run, std::span<const Scissor> front, KeptCut& kept) const;
    void CutRunAnew(const DrawList& list, const DrawList::Run& run, std::span<const Scissor> front);

    std::vector<std::vector<Scissor>> _frontOf;  // for each run, what the runs after it hide
    std::vector<Scissor> _front;
    std::vector<Scissor> _clear;    // what the shape being cut paints nothing on
    std::vector<Scissor> _meeting;  // the hidden rectangles that a shape being cut meets
    std::vector<std::vector<Vertex>> _pieces;
    std::vector<std::vector<Vertex>> _cut;
    std::vector<std::vector<Vertex>> _spare;  // storage of pieces no longer needed, to be filled again
    DrawList _visible;
    // The last question and its answer.
    DrawList _asked;
    std::size_t _askedFirstRun = 0;
    // For each of its runs with a picture, in order. Held, a picture's cells are not freed, so that a new measure of
    // it is never taken for them at the same address.
    std::vector<RowCoverage> _askedKnown;
    bool _answer = false;
    std::unordered_map<std::uint64_t, KeptCut> _kept;  // by a hash of what each was cut from
    KeptCut* _keeping = nullptr;                       // the cut being worked out
    std::uint64_t _questions = 0;
};

// The corners round the edge of the quad whose six indices begin at `first`, when they make one as DrawList::AddQuad
// lays it out: two triangles on the diagonal from its first corner to its third.
std::optional<std::array<DrawList::PackedVertex, 4>> QuadAt(const DrawList& list, std::uint32_t first);
// Whether the two lists hold the very same triangles in the same runs, whatever their clips and masks being built.
bool SameTriangles(const DrawList& a, const DrawList& b);
// Whether the run hides what lies under it wherever its picture is opaque: its corners are, and no mask cuts it. The
// batcher asks less of a run that it paints without blending, since a mask decides where that paints, not what.
bool HidesWhatLiesUnder(const DrawList::Run& run);
// Appends the rectangles of whole pixels that `run` paints opaque: those of its upright quads that show opaque rows
// of its picture, within its scissor.
void AddOpaqueRects(const DrawList& list, const DrawList::Run& run, std::vector<DrawList::Scissor>& rects);
// Whether the rectangles together cover all of `area`.
bool CoverAll(std::span<const DrawList::Scissor> rects, DrawList::Scissor area);
// What a target of that size holds once the list is painted into it from clear: opaque where the list covers it all,
// and else clear in the rows below and above all that it paints, and opaque in the largest rectangles that its runs
// paint opaque, since whatever is blended over such a pixel afterwards leaves it opaque.
RowCoverage PaintedRows(const DrawList& list, int width, int height);

}  // namespace qv
