#include "engine/render/texture_budget.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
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

}  // namespace
}  // namespace qv
