/*
 * Loads assets by key and checks what comes back: how keys are matched, how sizes are given, and
 * which failed lookups are recorded.
 */
#include "engine/assets/assets.h"

#include <gmock/gmock.h>

namespace qv {
namespace {

TEST(Assets, SpellingsOfOneKeyGiveOneSprite) {
    const Sprite coin = Assets::LoadSprite("icon/coin");
    ASSERT_TRUE(coin);
    EXPECT_EQ(coin.Name(), "coin");
    for (const char* spelling : {"icon/coin.png", "icon/coin.Png", " icon\\coin.png "})
        EXPECT_EQ(Assets::LoadSprite(spelling), coin) << spelling;
}

TEST(Assets, SizeAndBorderAreInCanvasUnitsWhateverTheBakedScale) {
    const Sprite button = Assets::LoadSprite("ui/button_green");
    // The texture has more pixels than the sprite has canvas units, so a size or border given in
    // pixels would not match the numbers below.
    EXPECT_GT(button.Pixels().width, button.Size().x);
    EXPECT_EQ(button.Size(), (Vec2{120, 76}));
    EXPECT_EQ(button.Border(), (SpriteBorder{20, 20, 20, 20}));
}

TEST(Assets, AnAliasSharesThePictureUnderItsOwnName) {
    const Sprite alias = Assets::LoadSprite("Assets/Art/UI/Resources/Icon_Gold.png");
    EXPECT_EQ(alias.Name(), "Icon_Gold");
    EXPECT_EQ(alias.GetTexture(), Assets::LoadSprite("icon/coin").GetTexture());
}

TEST(Assets, OnlyLoadsThatInsistAreCountedAsMissing) {
    EXPECT_FALSE(Assets::TryLoadSprite("nothing/tried"));
    EXPECT_FALSE(Assets::Has("nothing/probed"));
    EXPECT_FALSE(Assets::LoadSprite(""));
    EXPECT_FALSE(Assets::LoadSprite("nothing/loaded"));
    EXPECT_FALSE(Assets::LoadFont("icon/coin"));
    // The key icon/coin is listed although a sprite has it, because it was asked for as a font.
    // TryLoadSprite and Has leave no entry.
    EXPECT_THAT(Assets::MissingKeys(), testing::ElementsAre("icon/coin", "nothing/loaded"));
}

TEST(Assets, AFolderIsAWholeSegmentOfTheKey) {
    EXPECT_THAT(Assets::KeysIn("icon/artifact"), testing::Contains("icon/artifact/hp"));
    // This is only the beginning of the segment "artifact", so a plain prefix match would wrongly
    // find keys here.
    EXPECT_THAT(Assets::KeysIn("icon/art"), testing::IsEmpty());
    EXPECT_THAT(Assets::LoadSprites("font"), testing::IsEmpty());
}

TEST(Assets, EveryFontHasDanishLetters) {
    for (const std::string& key : Assets::KeysIn("font"))
        EXPECT_TRUE(Assets::LoadFont(key).HasGlyph(U'ø', false)) << key;
}

}  // namespace
}  // namespace qv
