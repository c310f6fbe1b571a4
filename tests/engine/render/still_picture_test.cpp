#include "engine/render/still_picture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <functional>
#include <memory>
#include <vector>

#include "engine/render/changed_regions.h"
#include "engine/render/sprite.h"

namespace qv {
namespace {

using Use = StillPicture::Use;
constexpr int kSide = 256;

constexpr Color kGreen{0, 1, 0, 1};

void Fill(DrawList& list, Rect rect, Color color) { list.AddSprite({}, {}, rect, color); }

// One triangle, the rectangle's lower left half.
void Half(DrawList& list, Rect rect, Color color) {
    const std::array<Vertex, 3> corners{Vertex{{rect.x, rect.y}, {}, color},
                                        Vertex{{rect.x, rect.y + rect.height}, {}, color},
                                        Vertex{{rect.x + rect.width, rect.y}, {}, color}};
    constexpr std::array<std::uint16_t, 3> kIndices{0, 1, 2};
    list.AddTriangles({}, corners, kIndices);
}

// Feeds `scene(frame)` frame after frame, pairing each with the last as the frame loop does.
class Frames {
public:
    explicit Frames(std::function<DrawList(int)> scene) : _scene(std::move(scene)) {}

    Use Next() {
        DrawList next = _scene(_frame++);
        ChangedRegions(_shown, next, kSide, kSide, &_pairs);
        _shown = std::move(next);
        return still.Follow(_shown, _pairs, kSide, kSide, whole);
    }
    // Until the pictures are first painted; the frames it took.
    int UntilRepaint() {
        for (int frame = 1; frame <= 100; ++frame) {
            if (Next() == Use::Repaint) return frame;
        }
        return -1;
    }

    // The last frame shown goes, as the frame loop's does once the next is drawn.
    void Forget() { _shown.Clear(); }

    StillPicture still;
    bool whole = false;  // each frame painted whole

private:
    std::function<DrawList(int)> _scene;
    DrawList _shown;
    std::vector<std::int32_t> _pairs;
    int _frame = 0;
};

int Triangles(const DrawList& list) {
    int count = 0;
    for (const DrawList::Run& run : list.Runs()) count += static_cast<int>(run.indexCount / 3);
    return count;
}

// A backdrop, a square sliding across it, and a still panel over the square's path.
DrawList Sliding(int frame) {
    DrawList list;
    Fill(list, {0, 0, kSide, kSide}, {0.2f, 0.3f, 0.4f, 1});
    Fill(list, {static_cast<float>(frame % 100), 100, 20, 20}, kWhite);
    Fill(list, {0, 90, kSide, 40}, {0, 0, 0, 0.5f});
    return list;
}

TEST(StillPicture, PixelsTakenFromTheLastListAreThoseWorkedOutAnew) {
    const auto scene = [](bool added) {
        DrawList list;
        if (added) Fill(list, {8, 8, 40, 24}, kGreen);
        Fill(list, {60, 100, 30, 50}, kGreen);
        Half(list, {150, 20, 70, 90}, kGreen);
        return list;
    };
    const DrawList before = scene(false), after = scene(true);
    std::vector<std::int32_t> pairs;
    ChangedRegions(before, after, kSide, kSide, &pairs);
    ASSERT_EQ(std::ranges::count_if(pairs, [](std::int32_t pair) { return pair >= 0; }), 3);
    std::vector<DrawList::Scissor> last, reused, anew;
    TrianglesPixels(before, {}, {}, last);
    TrianglesPixels(after, pairs, last, reused);
    TrianglesPixels(after, {}, {}, anew);
    EXPECT_EQ(reused, anew);
}

TEST(StillPicture, WhatStandsStillGoesUnderOrOverWhatMovesOnceItHasSettled) {
    Frames frames(Sliding);
    EXPECT_EQ(frames.UntilRepaint(), static_cast<int>(StillPicture::kSettledFrames) + 1);
    EXPECT_EQ(Triangles(frames.still.Under()), 2);
    EXPECT_EQ(Triangles(frames.still.Over()), 2);
    EXPECT_EQ(Triangles(frames.still.Moving()), 2);
    ASSERT_FALSE(frames.still.OverReach().empty());
    for (const DrawList::Scissor& reach : frames.still.OverReach()) {
        EXPECT_TRUE(reach.bottom < 131 && reach.top > 89 && reach.right <= kSide) << reach.bottom << " " << reach.top;
    }
    for (int frame = 0; frame < 50; ++frame) ASSERT_EQ(frames.Next(), Use::Kept) << frame;
}

// A backdrop and a panel under the black that fades out over them, as every screen opens.
DrawList FadingIn(int frame) {
    DrawList list;
    Fill(list, {0, 0, kSide, kSide}, {0.2f, 0.3f, 0.4f, 1});
    Fill(list, {40, 40, 100, 60}, {0.8f, 0.7f, 0.1f, 0.5f});
    if (frame < 24) Fill(list, {0, 0, kSide, kSide}, {0, 0, 0, 1 - static_cast<float>(frame + 1) / 24});
    return list;
}

// Under the fade every frame is painted whole, so the kept pictures cost what the frame costs: what stands still joins
// them within a few frames of a new screen, and the fade's other frames copy it. Elsewhere it waits as long as ever.
TEST(StillPicture, ANewScreenFadingInKeepsWhatStandsStillWithinAFewFrames) {
    struct Case {
        bool newScreen;
        bool whole;
        int repaintAt;
    };
    constexpr int kQuick = static_cast<int>(StillPicture::kNewScreenSettledFrames) + 1;
    constexpr int kSlow = static_cast<int>(StillPicture::kSettledFrames) + 1;
    for (const auto& [newScreen, whole, repaintAt] :
         {Case{true, true, kQuick}, Case{false, true, kSlow}, Case{true, false, kSlow}}) {
        Frames frames(FadingIn);
        frames.whole = whole;
        if (newScreen) frames.still.NewScreen();
        EXPECT_EQ(frames.UntilRepaint(), repaintAt) << newScreen << whole;
        if (repaintAt != kQuick) continue;
        EXPECT_EQ(Triangles(frames.still.Under()), 4);
        EXPECT_EQ(Triangles(frames.still.Moving()), 2);
        for (int frame = repaintAt; frame < 23; ++frame) ASSERT_EQ(frames.Next(), Use::Kept) << frame;
    }
}

// Past a new screen's first frames, what stands still waits as long as ever, though each frame is painted whole.
TEST(StillPicture, ANewScreenSettlesQuicklyOnlyInItsFirstFrames) {
    static constexpr int kChanging = 40;
    const auto scene = [](int frame) {
        DrawList list;
        Fill(list, {0, 0, kSide, kSide}, {0.2f, 0.3f, static_cast<float>(std::min(frame, kChanging)) / 100, 1});
        Fill(list, {0, 0, kSide, kSide}, {0, 0, 0, static_cast<float>(frame % 7) / 10});
        return list;
    };
    Frames frames(scene);
    frames.whole = true;
    frames.still.NewScreen();
    EXPECT_EQ(frames.UntilRepaint(), kChanging + static_cast<int>(StillPicture::kSettledFrames) + 1);
}

// What changes keeps near what moves: the kept pictures need hold no more than the room round the square.
TEST(StillPicture, WhatMovesReachesOnlyTheRoomRoundIt) {
    Frames frames(Sliding);
    frames.UntilRepaint();
    for (int frame = 0; frame < 20; ++frame) {
        frames.Next();
        const DrawList::Scissor& reach = frames.still.MovingReach();
        const int square = (static_cast<int>(StillPicture::kSettledFrames) + 1 + frame) % 100;
        EXPECT_TRUE(reach.left == std::max(square - 1 - 64, 0) && reach.right == square + 22 + 64) << reach.left;
        EXPECT_TRUE(reach.bottom == 100 - 1 - 64 && reach.top == 122 + 64) << reach.bottom << " " << reach.top;
    }
    Frames none([](int) { return Sliding(0); });
    none.UntilRepaint();
    none.Next();
    EXPECT_LE(none.still.MovingReach().right, none.still.MovingReach().left);
}

TEST(StillPicture, StillShapesCaughtBetweenMovingOnesArePaintedWithThem) {
    Frames frames([](int frame) {
        DrawList list = Sliding(frame);
        Fill(list, {100, static_cast<float>(frame % 7) + 95, 30, 30}, kWhite);
        return list;
    });
    frames.UntilRepaint();
    EXPECT_EQ(Triangles(frames.still.Under()), 2);
    EXPECT_TRUE(frames.still.Over().IsEmpty());
    EXPECT_EQ(Triangles(frames.still.Moving()), 6);
    const std::span<const std::uint8_t> still = frames.still.MovingStill();
    EXPECT_EQ(std::vector(still.begin(), still.end()), (std::vector<std::uint8_t>{0, 0, 1, 1, 0, 0}))
        << "the panel stands still";
}

// A backdrop, a square drifting right and a still panel in its way.
DrawList DriftingTowardsAPanel(int frame) {
    DrawList list;
    Fill(list, {0, 0, kSide, kSide}, {0.2f, 0.3f, 0.4f, 1});
    Fill(list, {10.0f + static_cast<float>(frame), 100, 10, 10}, kWhite);
    Fill(list, {100, 100, 20, 10}, {1, 0, 0, 0.5f});
    return list;
}

TEST(StillPicture, AStillShapeNearWhatMovesGoesOverSoThatTheMoverCanDriftUnderIt) {
    Frames frames(DriftingTowardsAPanel);
    frames.UntilRepaint();
    EXPECT_EQ(Triangles(frames.still.Over()), 2);
    for (int frame = 0; frame < 60; ++frame) ASSERT_EQ(frames.Next(), Use::Kept) << frame;
}

// Between two movers, the one over it still a little way off: it is painted with them, and not into the over picture,
// which the mover would otherwise break when it reached it.
TEST(StillPicture, AStillShapeNearWhatMovesOverItMovesWithItSoThatTheMoverCanDriftOverIt) {
    Frames frames([](int frame) {
        DrawList list = DriftingTowardsAPanel(frame);
        Fill(list, {100, 190.0f - static_cast<float>(frame), 10, 10}, kGreen);
        return list;
    });
    frames.UntilRepaint();
    EXPECT_TRUE(frames.still.Over().IsEmpty());
    EXPECT_EQ(Triangles(frames.still.Moving()), 6);
    for (int frame = 0; frame < 90; ++frame) ASSERT_EQ(frames.Next(), Use::Kept) << frame;
}

TEST(StillPicture, AChangeToWhatThePicturesShowRepaintsThemAndAFramePaintedWholeForgetsThem) {
    // The backdrop darkens once, well after the pictures were painted.
    Frames frames([](int frame) {
        DrawList list = Sliding(frame);
        if (frame >= 60) Fill(list, {0, 0, kSide, kSide}, {0, 0, 0, 0.1f});
        return list;
    });
    frames.UntilRepaint();
    for (int frame = StillPicture::kSettledFrames + 1; frame < 60; ++frame) ASSERT_EQ(frames.Next(), Use::Kept);
    EXPECT_EQ(frames.Next(), Use::Repaint) << "the new veil lies over the moving square, and so over the panel";
    EXPECT_EQ(Triangles(frames.still.Under()), 2);
    EXPECT_EQ(Triangles(frames.still.Moving()), 6);

    Frames sized(Sliding);
    sized.UntilRepaint();
    DrawList list = Sliding(0);
    EXPECT_EQ(sized.still.Follow(list, {}, kSide, kSide), Use::None);
}

// A picture that a frame drew goes with the frames that draw it, though the kept pictures once held it, as a pan's
// layers do, whose storage the next pan takes again.
TEST(StillPicture, AFramePaintedWholeLetsGoOfThePicturesThatTheKeptOnesDrew) {
    auto sentinel = std::make_shared<int>(0);
    const std::weak_ptr<int> alive = sentinel;
    auto picture = std::make_shared<Sprite>(Sprite::Generate(1, 1, [sentinel](int, int) { return kWhite; }));
    sentinel.reset();
    Frames frames([picture](int frame) {
        DrawList list = Sliding(frame);
        if (*picture) {
            list.AddSprite(*picture, {}, {10, 10, 30, 30}, kWhite);
            list.AddSprite(*picture, {}, {static_cast<float>(frame % 50), 200, 10, 10}, kWhite);
        }
        return list;
    });
    ASSERT_GT(frames.UntilRepaint(), 0);
    *picture = {};
    DrawList whole = Sliding(0);
    ASSERT_EQ(frames.still.Follow(whole, {}, kSide, kSide), Use::None);
    frames.Forget();
    EXPECT_TRUE(alive.expired());
    EXPECT_TRUE(frames.still.Under().IsEmpty());
    EXPECT_TRUE(frames.still.Moving().IsEmpty());
}

TEST(StillPicture, AMaskThatMovesTakesWhatItMasksWithIt) {
    const auto masked = [](bool maskMoves) {
        return [=](int frame) {
            DrawList list = Sliding(frame);
            list.BeginMask();
            Fill(list, {maskMoves ? static_cast<float>(frame % 50) : 0, 230, 24, 24}, kWhite);
            list.EndMask();
            Fill(list, {0, 226, kSide, 30}, {1, 0, 0, 1});
            list.PopMask();
            return list;
        };
    };
    Frames still(masked(false));
    still.UntilRepaint();
    EXPECT_EQ(Triangles(still.still.Moving()), 2) << "the square alone, which the mask does not cut";
    EXPECT_EQ(Triangles(still.still.Under()), 2 + 4 + 2);

    Frames moving(masked(true));
    moving.UntilRepaint();
    EXPECT_EQ(Triangles(moving.still.Moving()), 2 + 4 + 2);
    EXPECT_EQ(Triangles(moving.still.Under()), 2);
}

// A wide still shade with a square moving above it, near enough to drift onto its top, and another moving over it, as
// the menu's bottom shade between the motes and the Play glow: whole, the shade is painted with what moves. Drawn in
// parts clipped apart, each part with nothing that moves near it underneath settles under what moves: the lower one
// of two clipped at a row, or the right one of two clipped at a column beyond the square's reach, though that column
// lies within a cell of the grid that the sort weighs the shapes on.
TEST(StillPicture, AWideShapeClippedInPartsIsSortedPartByPart) {
    const auto scene = [](std::vector<Rect> clips) {
        return [clips](int frame) {
            DrawList list;
            Fill(list, {0, 0, kSide, kSide}, {0.2f, 0.3f, 0.4f, 1});
            Fill(list, {static_cast<float>(frame % 100), 180, 20, 20}, kWhite);
            for (const Rect clip : clips) {
                list.PushClip(clip);
                Fill(list, {0, 0, kSide, 140}, {0, 0, 0, 0.5f});
                list.PopClip();
            }
            Fill(list, {150, 10 + static_cast<float>(frame % 7), 90, 50}, {1, 0.8f, 0.3f, 0.5f});
            return list;
        };
    };
    const struct {
        std::vector<Rect> clips;
        int under;
    } cases[] = {
        {{{0, 0, kSide, kSide}}, 2},
        {{{0, 0, kSide, 64}, {0, 64, kSide, kSide}}, 4},
        {{{0, 0, 200, kSide}, {200, 0, kSide - 200, kSide}}, 4},
    };
    for (const auto& [clips, under] : cases) {
        Frames frames(scene(clips));
        ASSERT_GT(frames.UntilRepaint(), 0) << clips.size();
        EXPECT_EQ(Triangles(frames.still.Under()), under) << clips.front().width;
        EXPECT_EQ(Triangles(frames.still.Moving()), 6) << clips.front().width;
        for (int frame = 0; frame < 20 && under > 2; ++frame) ASSERT_EQ(frames.Next(), Use::Kept) << frame;
    }
}

// The kept pictures hold while what moves keeps off what stands still, and no longer once a mover reaches the last
// shape under what moves, drawn after it, or the first shape over it, drawn before it: the ends of the sort's passes.
TEST(StillPicture, AMoverReachingTheLastShapeUnderItOrTheFirstOverItEndsTheKeptPictures) {
    const auto scene = [](bool under) {
        return [under](int frame) {
            const auto at = static_cast<float>(frame);
            DrawList list;
            Fill(list, {0, 0, kSide, kSide}, {0.2f, 0.3f, 0.4f, 1});
            if (under) {
                // A square climbing towards a label drawn after it, far off when the pictures are painted.
                Fill(list, {at, at, 10, 10}, kWhite);
                Half(list, {200, 200, 20, 20}, kGreen);
            } else {
                // A label just beside a square that moves on the spot, and a square drawn after it that comes down
                // towards it from far off.
                Fill(list, {20, 20 + static_cast<float>(frame % 2), 10, 10}, kWhite);
                Half(list, {40, 20, 20, 20}, kGreen);
                Fill(list, {200 - at, 200 - at, 10, 10}, kWhite);
            }
            return list;
        };
    };
    const struct {
        bool under;
        int reached;  // the first frame whose mover lies within a few pixels of the label
    } cases[] = {{true, 186}, {false, 156}};
    for (const auto& [under, reached] : cases) {
        Frames frames(scene(under));
        int frame = frames.UntilRepaint();
        ASSERT_GT(frame, 0) << under;
        EXPECT_EQ(Triangles(under ? frames.still.Under() : frames.still.Over()), under ? 3 : 1) << under;
        while (frame < 250 && frames.Next() == Use::Kept) ++frame;
        EXPECT_GE(frame, reached) << under << ": the mover was still far off";
        EXPECT_LT(frame, 250) << under << ": the mover reached the label";
    }
}

// The room round what moves is weighed by whole cells of the grid: a still label drawn after a square that moves on the
// spot goes over it while it lies in a cell that the room reaches, though beyond the room itself, and under it from
// the next cell on. So too a label over a square that moves under it moves with a square drawn after it, while it lies
// in a cell that the later square's room reaches.
TEST(StillPicture, TheRoomRoundWhatMovesReachesWholeCells) {
    const auto scene = [](float label, bool between) {
        return [=](int frame) {
            const auto jiggle = static_cast<float>(frame % 2);
            DrawList list;
            Fill(list, {0, 0, kSide, kSide}, {0.2f, 0.3f, 0.4f, 1});
            if (between) Fill(list, {label, 18 + jiggle, 10, 10}, kWhite);
            if (!between) Fill(list, {30, 20 + jiggle, 10, 10}, kWhite);
            Fill(list, {label, 20, 10, 10}, kGreen);
            // Its pixels from 29 to 42 across, its room to 106, within the fourth column of cells.
            if (between) Fill(list, {30, 20 + jiggle, 10, 10}, kWhite);
            return list;
        };
    };
    const struct {
        float label;
        bool between;
        int under, over, moving;
    } cases[] = {
        {112, false, 2, 2, 2},
        {132, false, 4, 0, 2},
        {112, true, 2, 0, 6},
        {132, true, 2, 2, 4},
    };
    for (const auto& [label, between, under, over, moving] : cases) {
        Frames frames(scene(label, between));
        ASSERT_GT(frames.UntilRepaint(), 0) << label << between;
        EXPECT_EQ(Triangles(frames.still.Under()), under) << label << between;
        EXPECT_EQ(Triangles(frames.still.Over()), over) << label << between;
        EXPECT_EQ(Triangles(frames.still.Moving()), moving) << label << between;
    }
}

}  // namespace
}  // namespace qv
