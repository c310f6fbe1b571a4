// Pictures baked again at a smaller size, for the screens that only show them small: no screen draws one larger than
// it was baked, which would blur it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>

#include "app/game_services.h"
#include "base/data_assets.h"
#include "core/definitions/hero_database.h"
#include "core/profile/player_profile.h"
#include "engine/assets/assets.h"
#include "engine/render/draw_list.h"
#include "engine/render/texel_scale.h"
#include "engine/rig/figure.h"
#include "engine/rig/rig.h"
#include "engine/rig/rig_view.h"
#include "engine/scene/scenes.h"
#include "engine/ui/image.h"
#include "support/game_test.h"
#include "ui/common/hero_thumbnail.h"

namespace qv {
namespace {

// Shares the account setup and the size check between the tests that load real screens. Prepare
// has to run before a test loads its first screen.
class SmallBakes : public test::GameTest {
protected:
    // A veteran who owns every hero, so that the collection fills its grid.
    void Prepare() {
        PlayerProfile& player = BootPastTheTutorial();
        // Drops whatever the boot gave the player, so that the loop leaves exactly one entry for
        // each hero.
        player.ownedHeroes.clear();
        for (const HeroData* hero : HeroDatabase::AllHeroes()) {
            OwnedHeroData& owned = player.ownedHeroes.emplace_back(OwnedHeroData::CreateNew(hero->name));
            owned.level = 25;
        }
        GameServices::SavePlayer();
    }

    // How many of the screen's images show one of the keys, each checked against its baked size.
    static int CheckDrawnSizes(const std::vector<std::string>& keys) {
        // Matches by texture and not by key, so it relies on a key loading the same texture that
        // the screen's image uses.
        const auto isOneOf = [&](const Sprite& sprite) {
            return std::ranges::any_of(keys, [&](const std::string& key) {
                return sprite.GetTexture() == Assets::LoadSprite(key).GetTexture();
            });
        };
        int count = 0;
        for (Node* root : Scenes::Roots()) {
            for (Node* node : root->Descendants()) {
                const auto* image = node->GetComponent<Image>();
                // Hidden nodes are left out, since an inactive image is not drawn at any size.
                if (!image || !node->IsActiveInHierarchy() || !isOneOf(image->GetSprite())) continue;
                ++count;
                // Compares the node's world size with the sprite's pixels, so one world unit
                // counts as one baked pixel. Equal sizes pass.
                const Rect pixels = image->GetSprite().Pixels();
                EXPECT_LE(node->WorldRect().width, pixels.width) << node->Name();
                EXPECT_LE(node->WorldRect().height, pixels.height) << node->Name();
            }
        }
        return count;
    }
};

// The fewest texels that a pixel of the figure's drawing spans.
float FewestTexelsPerPixel(const Node& figure) {
    // The node must carry a RigView with a loaded rig. The caller asserts this first.
    const RigView& view = *figure.GetComponent<RigView>();
    DrawList list;
    // Draws the figure into a private list to get its real triangles, with the node's transform
    // and the view's unit length applied. Nothing reaches the screen.
    view.GetRig()->Draw(list, figure.WorldTransform() * Transform2D::From({}, 0, {view.unitLength, view.unitLength}));
    // Starts at the largest float so that the first triangle with any area replaces it. If there
    // is none, this value is returned.
    float fewest = std::numeric_limits<float>::max();
    for (const DrawList::Run& run : list.Runs()) {
        const auto width = static_cast<float>(run.texture.Width()), height = static_cast<float>(run.texture.Height());
        // Takes three indices at a time, and the bound stops before an incomplete triangle. A run
        // of 6 indices gives two rounds, at offsets 0 and 3.
        for (std::uint32_t i = run.firstIndex; i + 3 <= run.firstIndex + run.indexCount; i += 3) {
            const auto& at = [&](std::uint32_t corner) { return list.Vertices()[list.Indices()[i + corner]]; };
            // Triangles that yield zero are ignored, as they would pull the minimum to 0. A result
            // of 2 means the picture is shown at half its baked size, and anything below 1 means
            // it is stretched.
            if (const float squared = SquaredTexelsPerPixel(at(0), at(1), at(2), width, height); squared > 0)
                fewest = std::min(fewest, std::sqrt(squared));
        }
    }
    return fewest;
}

TEST_F(SmallBakes, TheCardsPortraitsAndTheMenusLogoAreNeverDrawnLargerThanBaked) {
    std::vector<std::string> thumbnails;
    for (const HeroData* hero : HeroDatabase::AllHeroes()) {
        thumbnails.push_back(HeroThumbnail(*hero));
        // Ties the thumbnail's key to the rig name, so renaming a hero's prefab means renaming its
        // thumbnail too.
        EXPECT_EQ(thumbnails.back(), "thumb/" + hero->battlePrefab);
    }
    Prepare();
    // The second window has the same height but is wider, which catches layouts that grow
    // sideways.
    for (const WindowSize size : {WindowSize{1920, 1080}, {2400, 1080}}) {
        SCOPED_TRACE(fmt::format("{}x{}", size.width, size.height));
        game.Resize(size);
        game.Run("load HeroCollection \n wait 1");
        // The size checks pass when no image matches, so the count proves that the thumbnails were
        // really on the screen.
        EXPECT_GE(CheckDrawnSizes(thumbnails), 12);
        game.Run("load QV_FactionSelect_Pro \n wait 1");
        EXPECT_EQ(CheckDrawnSizes(thumbnails), 4);
        game.Run("load MainMenu \n wait 2");
        // The count is dropped here: thumbnails on the menu are checked for size, but their number
        // is not fixed.
        CheckDrawnSizes(thumbnails);
        EXPECT_EQ(CheckDrawnSizes({"scenery/logo_small"}), 1);
    }
}

TEST(SmallRigs, EveryHeroHasOneWithTheSamePartsWhereverTheLargeOneHasThem) {
    // Guards against a short or empty hero list, with which the loop would prove little.
    ASSERT_GE(HeroDatabase::AllHeroes().size(), 24u);
    for (const HeroData* hero : HeroDatabase::AllHeroes()) {
        SCOPED_TRACE(hero->battlePrefab);
        const Figure* large = DataAssets::Load<Figure>("figures/" + hero->battlePrefab);
        const Figure* small = DataAssets::Load<Figure>("figures/small/" + hero->battlePrefab);
        ASSERT_TRUE(large && small);
        EXPECT_EQ(small->skeleton, large->skeleton);
        // Asserted because the loop uses one index for both part lists.
        ASSERT_EQ(small->parts.size(), large->parts.size());
        for (std::size_t i = 0; i < large->parts.size(); ++i) {
            EXPECT_EQ(small->parts[i].bone, large->parts[i].bone);
            EXPECT_EQ(small->parts[i].joint, large->parts[i].joint);
            // Compares only whether a part has a picture. The keys themselves may differ between
            // the two sizes.
            EXPECT_EQ(small->parts[i].sprite.empty(), large->parts[i].sprite.empty()) << large->parts[i].bone;
        }
        // Each part is trimmed to its ink with a margin of a few pixels, which are more units at the smaller size.
        const Rect largeBounds = Rig::Load(hero->battlePrefab)->Bounds();
        const Rect smallBounds = Rig::Load("small/" + hero->battlePrefab)->Bounds();
        EXPECT_NEAR(smallBounds.x, largeBounds.x, 0.05f);
        EXPECT_NEAR(smallBounds.y, largeBounds.y, 0.05f);
        EXPECT_NEAR(smallBounds.Right(), largeBounds.Right(), 0.05f);
        EXPECT_NEAR(smallBounds.Top(), largeBounds.Top(), 0.05f);
    }
    EXPECT_EQ(Assets::MissingKeys(), std::vector<std::string>{});
}

// The menu should give its centre hero the large rig and the two at the sides the small one. Only
// the small rigs are then measured for stretching, at both window sizes.
TEST_F(SmallBakes, TheMenusSideHeroesDrawTheirSmallRigNoLargerThanBaked) {
    Prepare();
    for (const WindowSize size : {WindowSize{1920, 1080}, {2400, 1080}}) {
        SCOPED_TRACE(fmt::format("{}x{}", size.width, size.height));
        game.Resize(size);
        game.Run("load MainMenu \n wait 2");
        for (const char* spot : {"CenterSpot", "LeftSpot", "RightSpot"}) {
            const Node* figure = Scenes::Find(fmt::format("{}/Figure", spot));
            ASSERT_TRUE(figure && figure->GetComponent<RigView>()->GetRig()) << spot;
            // The rig's name keeps the "small/" prefix, which tells the two sizes apart.
            const bool small = figure->GetComponent<RigView>()->GetRig()->Name().starts_with("small/");
            EXPECT_EQ(small, std::string_view(spot) != "CenterSpot") << spot;
            // With a breath's swell of a few hundredths.
            if (small) EXPECT_GT(FewestTexelsPerPixel(*figure), 0.97f) << spot;
        }
    }
}

}  // namespace
}  // namespace qv
