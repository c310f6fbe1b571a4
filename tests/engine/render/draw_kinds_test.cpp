// The kinds of draw asked for ahead: each made into every surface seen, where it fits there, and each once.
#include "engine/render/draw_kinds.h"

#include <gtest/gtest.h>

#include <vector>

namespace qv {
namespace {

using Asked = std::vector<std::pair<DrawKind, SurfaceKind>>;

Asked Drain(DrawKinds& kinds) {
    Asked asked;
    while (const auto next = kinds.Next()) asked.push_back(*next);
    return asked;
}

const SurfaceKind kWindow{.window = true};
const SurfaceKind kTarget{};
const SurfaceKind kMasked{.windowOrder = true, .stencil = true};
const DrawKind kPicture{.blended = true, .sampled = SampledKind{.format = 1, .levels = 2}};
const DrawKind kPlain{.program = 1, .blended = true};
const DrawKind kMask{.program = 3, .stencil = DrawKind::Stencil::Raise, .sampled = SampledKind{.format = 1}};

TEST(DrawKinds, EachKindIsAskedIntoEverySurfaceSeenOnce) {
    DrawKinds kinds;
    kinds.Note(kPicture, kTarget);
    EXPECT_TRUE(Drain(kinds).empty()) << "one surface seen";
    kinds.Note(kPlain, kWindow);
    EXPECT_EQ(Drain(kinds), (Asked{{kPicture, kWindow}, {kPlain, kTarget}}));
    kinds.Note(kPicture, kWindow);
    kinds.Note(kPlain, kTarget);
    EXPECT_TRUE(Drain(kinds).empty()) << "made already";
    kinds.Note(kPicture, kMasked);
    EXPECT_EQ(Drain(kinds), (Asked{{kPlain, kMasked}}));
}

TEST(DrawKinds, MasksAndStencilClearsGoOnlyWhereThereIsAStencilAndClearsNeverIntoTheWindow) {
    DrawKinds kinds;
    kinds.Note(kMask, kMasked);
    kinds.Note(kPlain, kWindow);
    kinds.Note({.clear = true}, kTarget);
    const DrawKind stencilCleared{.clear = true, .keepsColour = true};
    EXPECT_EQ(Drain(kinds),
              (Asked{{kPlain, kMasked}, {kPlain, kTarget}, {{.clear = true}, kMasked}, {stencilCleared, kMasked}}));
    kinds.Expect(kPicture);
    EXPECT_EQ(Drain(kinds), (Asked{{kPicture, kMasked}, {kPicture, kWindow}, {kPicture, kTarget}}));
}

// A cache that holds what the first screens made answers their kinds left over at once, and would stop the making of
// a later screen's own behind them.
TEST(DrawKinds, KindsPutOffWaitBehindThoseAskedLater) {
    DrawKinds kinds;
    kinds.Note(kPicture, kTarget);
    kinds.Note(kPlain, kWindow);
    ASSERT_EQ(kinds.Next(), std::make_pair(kPicture, kWindow));
    kinds.PutOff();
    kinds.Note(kMask, kMasked);
    EXPECT_EQ(Drain(kinds), (Asked{{kPicture, kMasked}, {kPlain, kMasked}, {kPlain, kTarget}}));
}

}  // namespace
}  // namespace qv
