// Pictures baked again at a smaller size, for the screens that only show them small: no screen draws one larger than
// it was baked, which would blur it.
#include <gtest/gtest.h>

#include <algorithm>

#include "app/game_services.h"
#include "core/definitions/hero_database.h"
#include "core/profile/player_profile.h"
#include "engine/assets/assets.h"
#include "engine/scene/scenes.h"
#include "engine/ui/image.h"
#include "support/game_test.h"
#include "tutorial/tutorial_state.h"
#include "ui/common/hero_thumbnail.h"

namespace qv {
namespace {

class SmallBakes : public test::GameTest {
protected:
    // A veteran who owns every hero, so that the collection fills its grid.
    void Prepare() {
        Boot();
        game.UntilScene("Battle");
        PlayerProfile& player = *GameServices::Player();
        player.tutorialComplete = true;
        player.tutorialStep = TutorialState::STEP_COMPLETE;
        player.ownedHeroes.clear();
        for (const HeroData* hero : HeroDatabase::AllHeroes()) {
            OwnedHeroData& owned = player.ownedHeroes.emplace_back(OwnedHeroData::CreateNew(hero->name));
            owned.level = 25;
        }
        GameServices::SavePlayer();
    }

    // How many of the screen's images show one of the keys, each checked against its baked size.
    static int CheckDrawnSizes(const std::vector<std::string>& keys) {
        const auto isOneOf = [&](const Sprite& sprite) {
            return std::ranges::any_of(keys, [&](const std::string& key) {
                return sprite.GetTexture() == Assets::LoadSprite(key).GetTexture();
            });
        };
        int count = 0;
        for (Node* root : Scenes::Roots()) {
            for (Node* node : root->Descendants()) {
                const auto* image = node->GetComponent<Image>();
                if (!image || !node->IsActiveInHierarchy() || !isOneOf(image->GetSprite())) continue;
                ++count;
                const Rect pixels = image->GetSprite().Pixels();
                EXPECT_LE(node->WorldRect().width, pixels.width) << node->Name();
                EXPECT_LE(node->WorldRect().height, pixels.height) << node->Name();
            }
        }
        return count;
    }
};

TEST_F(SmallBakes, TheCollectionsPortraitsAndTheMenusLogoAreNeverDrawnLargerThanBaked) {
    std::vector<std::string> thumbnails;
    for (const HeroData* hero : HeroDatabase::AllHeroes()) {
        thumbnails.push_back(HeroThumbnail(*hero));
        EXPECT_EQ(thumbnails.back(), "thumb/" + hero->battlePrefab);
    }
    Prepare();
    for (const WindowSize size : {WindowSize{1920, 1080}, {2400, 1080}}) {
        SCOPED_TRACE(fmt::format("{}x{}", size.width, size.height));
        game.Resize(size);
        game.Run("load HeroCollection \n wait 1");
        EXPECT_GE(CheckDrawnSizes(thumbnails), 12);
        game.Run("load MainMenu \n wait 2");
        CheckDrawnSizes(thumbnails);
        EXPECT_EQ(CheckDrawnSizes({"scenery/logo_small"}), 1);
    }
}

}  // namespace
}  // namespace qv
