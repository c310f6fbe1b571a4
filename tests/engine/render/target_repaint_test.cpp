// A render target's painter is asked for its picture whenever a list shows the target: what it answers is the target's
// picture, whatever the painters asked before it painted.
#include <gtest/gtest.h>

#include <tuple>
#include <variant>
#include <vector>

#include "engine/render/draw_list.h"
#include "engine/render/sprite.h"
#include "engine/render/texture.h"
#include "engine/render/texture_state.h"

namespace qv {
namespace {

constexpr Rect kWhole{0, 0, 1, 1};

const DrawList& PictureOf(const Texture& target) { return std::get<TargetSource>(target.State()->source).picture; }

void Strokes(DrawList& list, int count, float width) {
    for (int i = 0; i < count; ++i)
        list.AddSprite({}, {}, Rect{static_cast<float>(i), 0, width, 2}, kWhite.WithAlpha(0.5f));
}

// A target whose painter shows another, the two pictures growing and shrinking in turn: each target holds what its
// painter painted last, and its version counts only the pictures that changed.
TEST(TargetRepaint, EachTargetHoldsWhatItsPainterPaintedLast) {
    int inner = 0, outer = 0;
    const Texture innerTarget = Texture::Target(16, 16, [&](DrawList& list) { Strokes(list, inner, 1); });
    const auto paintOuter = [&](DrawList& list) {
        list.AddQuad(innerTarget, MakeQuad({}, {0, 0, 16, 16}, kWhole, kWhite));
        Strokes(list, outer, 3);
    };
    const Texture outerTarget = Texture::Target(32, 32, paintOuter);
    const auto show = [](DrawList& frame, const Texture& target, float side) {
        frame.Clear();
        frame.AddQuad(target, MakeQuad({}, {0, 0, side, side}, kWhole, kWhite));
    };
    DrawList frame;
    for (const auto& [innerCount, outerCount] : std::vector<std::pair<int, int>>{{3, 5}, {1, 9}, {6, 0}, {2, 2}}) {
        std::tie(inner, outer) = std::pair(innerCount, outerCount);
        const std::uint32_t innerVersion = innerTarget.State()->version, outerVersion = outerTarget.State()->version;
        show(frame, outerTarget, 32);
        DrawList innerWanted, outerWanted;
        Strokes(innerWanted, inner, 1);
        paintOuter(outerWanted);
        EXPECT_TRUE(PictureOf(innerTarget).PaintsSameAs(innerWanted)) << inner;
        EXPECT_TRUE(PictureOf(outerTarget).PaintsSameAs(outerWanted)) << outer;
        EXPECT_EQ(innerTarget.State()->version, innerVersion + 1) << inner;
        EXPECT_EQ(outerTarget.State()->version, outerVersion + 1) << outer;
        // The same pictures again change neither.
        show(frame, outerTarget, 32);
        EXPECT_EQ(innerTarget.State()->version, innerVersion + 1) << inner;
        EXPECT_EQ(outerTarget.State()->version, outerVersion + 1) << outer;
    }
}

}  // namespace
}  // namespace qv
