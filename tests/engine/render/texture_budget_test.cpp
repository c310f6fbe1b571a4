#include "engine/render/texture_budget.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <vector>

#include "engine/host/window.h"
#include "engine/render/gpu.h"
#include "engine/render/texture_state.h"

namespace qv {
namespace {

// Pictures drawn in the same frame and uploaded in either order, as the workers may decode them: the same ones go,
// the largest first, then by file. Of each, whether it still holds its copy on the graphics card.
TEST(TextureBudget, GivesUpTheSamePicturesWhicheverWasUploadedFirst) {
    const Window window{{.offscreen = true}};
    const auto kept = [](bool reversed, std::size_t limit) {
        std::vector<Texture> pictures = {Texture::FromFile("b.png", 8, 8), Texture::FromFile("a.png", 8, 8),
                                         Texture::FromFile("c.png", 16, 16), Texture::FromFile("d.png", 4, 4)};
        TextureBudget budget(limit);
        std::vector<Texture> uploaded = pictures;
        if (reversed) std::ranges::reverse(uploaded);
        for (Texture& picture : uploaded) {
            picture.State()->gpu = std::make_shared<GpuTexture>(std::weak_ptr<GpuContext>{});
            budget.NoteDrawn(*picture.State());
            budget.NoteUploaded(picture);
        }
        budget.EndFrame();
        budget.EndFrame();
        std::vector<bool> held;
        for (const Texture& picture : pictures) held.push_back(picture.State()->gpu != nullptr);
        return held;
    };
    constexpr std::size_t kSmall = 8 * 8 * 4;
    struct Case {
        std::size_t limit;
        std::vector<bool> held;
    };
    const Case cases[] = {
        {2 * kSmall + 64, {true, true, false, true}},
        {kSmall + 64, {false, true, false, true}},
        {0, {false, false, false, false}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(kept(false, c.limit), c.held) << c.limit;
        EXPECT_EQ(kept(true, c.limit), c.held) << c.limit << ", uploaded the other way";
    }
}

// In its last frames before a new screen settles, the budget tells ahead the very pictures that the settle lets go to
// read them again smaller, and only those: one kept a level larger than the screen draws it, not one kept as drawn.
TEST(TextureBudget, TellsAheadWhatTheSettleReadsAgain) {
    const Window window{{.offscreen = true}};
    Texture larger = Texture::FromFile("larger.png", 64, 64);
    Texture asDrawn = Texture::FromFile("as_drawn.png", 64, 64);
    TextureBudget budget(std::size_t{1} << 30);
    for (Texture* picture : {&larger, &asDrawn}) {
        picture->State()->gpu = std::make_shared<GpuTexture>(std::weak_ptr<GpuContext>{});
        budget.NoteUploaded(*picture);
    }
    asDrawn.State()->gpu->skippedLevels = 1;
    constexpr int kSettling = 8;
    constexpr int kAhead = 3;
    budget.NewScreen(kSettling);
    for (int frame = 0; frame < kSettling; ++frame) {
        const std::vector<LevelNeed> soon = budget.ReadAgainSoon(kAhead);
        if (frame < kSettling - kAhead) {
            EXPECT_TRUE(soon.empty()) << frame;
        } else {
            ASSERT_EQ(soon.size(), 1u) << frame;
            EXPECT_EQ(soon.front().texture, larger) << frame;
            EXPECT_EQ(soon.front().skippable, 1) << frame;
        }
        for (Texture* picture : {&larger, &asDrawn}) {
            budget.NoteDrawn(*picture->State());
            if (budget.Settling()) budget.NoteNeed({*picture, 1, false, std::nullopt});
        }
        EXPECT_TRUE(larger.State()->gpu) << frame;
        budget.EndFrame();
    }
    EXPECT_FALSE(larger.State()->gpu);
    EXPECT_TRUE(asDrawn.State()->gpu);
    EXPECT_TRUE(budget.ReadAgainSoon(kAhead).empty());
}

}  // namespace
}  // namespace qv
