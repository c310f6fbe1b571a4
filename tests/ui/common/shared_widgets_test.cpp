#include <string>

#include "app/audio_manager.h"
#include "base/time.h"
#include "engine/audio/audio.h"
#include "engine/host/window.h"
#include "engine/render/bitmap.h"
#include "engine/render/renderer.h"
#include "engine/scene/scenes.h"
#include "engine/ui/ui.h"
#include "support/game_test.h"
#include "support/pictures.h"
#include "support/test_time.h"
#include "ui/common/element_badge.h"
#include "ui/common/element_triangle_popup.h"
#include "ui/common/escape_back_handler.h"
#include "ui/common/fit_scaler.h"
#include "ui/common/notification_badge.h"
#include "ui/common/reward_box_ui.h"
#include "ui/common/reward_icons.h"
#include "ui/common/reward_tile_shine.h"
#include "ui/common/safe_area.h"
#include "ui/common/ui_click_sound.h"
#include "ui/common/ui_gentle_pulse.h"
#include "ui/common/ui_halo.h"

namespace qv {
namespace {

class SharedWidgetsTest : public test::GameTest {
protected:
    Widget root = Widget::Overlay("Canvas", 0).Image("ui/backdrop");

    // The screen with the halo shown and the picture alike it hidden, or the other way round; where `showing` is given,
    // the list's area that shows the halo's own sprite.
    static Bitmap DrawnAs(Window& window, Vec2 screen, const Widget& halo, const Widget& picture, bool asHalo,
                          float* showing = nullptr) {
        halo.Active(asHalo);
        picture.Active(!asHalo);
        test::StepFrames();
        DrawList list;
        Canvas::DrawAll(list);
        if (showing) *showing = test::AreaShowing(list, halo.With<UIHalo>().GetSprite().GetTexture());
        return window.GetRenderer().DrawToBitmap(list, static_cast<int>(screen.x), static_cast<int>(screen.y));
    }
};

TEST_F(SharedWidgetsTest, ARewardKeyDecidesItsTile) {
    const std::pair<const char*, const char*> frames[] = {{"Gold", RewardIcons::FRAME_BROWN},
                                                          {"Gems", RewardIcons::FRAME_BLUE},
                                                          {"Energy", RewardIcons::FRAME_PURPLE},
                                                          {"HeroShard:Legendary", RewardIcons::FRAME_RED},
                                                          {"HeroShard:Diza", nullptr},
                                                          {"RelicShardEpic", RewardIcons::FRAME_PURPLE},
                                                          {"SkillTomeRare", RewardIcons::FRAME_BLUE}};
    const Widget grid = RewardBoxUI::BuildGrid(root, std::size(frames));
    for (const auto& [key, frame] : frames) {
        if (frame) EXPECT_EQ(RewardBoxUI::FrameSpriteFor(key), frame) << key;
        EXPECT_TRUE(RewardBoxUI::ResolveIcon(key)) << key;
        EXPECT_FALSE(RewardBoxUI::BuildBox(grid, key, "x1,200").Find("Chance"));
    }
    EXPECT_FALSE(RewardBoxUI::ResolveIcon("Mystery"));
    RewardBoxUI::BuildBox(grid, "Gems", "5-10", 0.125f).With<RewardTileShine>();
    game.Wait(0.5);
    EXPECT_TRUE(Sees("12%"));
    Shot("reward_tiles");
}

TEST_F(SharedWidgetsTest, IdleAnimationsLeaveNoTraceWhenHidden) {
    const Widget tile = root.Add("Tile").Scale(2);
    const Widget pulsing = root.Add("Pulse").Scale(2);
    tile.With<RewardTileShine>();
    pulsing.With<UIGentlePulse>();
    for (const bool active : {false, true, false, true}) {
        game.Wait(0.7);
        root.Active(active);
    }
    EXPECT_EQ(tile->ChildCount(), 3);
    EXPECT_EQ(tile->Scale().x, 2);
    EXPECT_EQ(pulsing->Scale().x, 2);
}

// Through the slow turns of a breath, a pulse paced by visible steps keeps its scale until some corner would move that
// far, and lags the breath by no more than that and one step of its rate.
TEST_F(SharedWidgetsTest, APulsePacedByVisibleStepsMovesACornerThatFarOrNotAtAll) {
    const Widget glow = root.Add("Glow").Centered({760, 340});
    UIGentlePulse& pulse = glow.With<UIGentlePulse>();
    pulse.frameRate = 15;
    pulse.visibleStep = 2;
    test::StepFrames();
    const float reach = glow->WorldRect().width / 2 / glow->Scale().x;
    const float tick = reach * pulse.scaleAmplitude * pulse.speed / pulse.frameRate;
    ASSERT_GT(tick, pulse.visibleStep);
    float shown = glow->Scale().x;
    int steps = 0;
    const int frames = 4 * 60;
    for (int frame = 0; frame < frames; ++frame) {
        test::StepFrames();
        const float scale = glow->Scale().x;
        const float breath = 1 + pulse.scaleAmplitude * std::sin(Time::Now() * pulse.speed);
        EXPECT_LT(std::abs(scale - breath) * reach, pulse.visibleStep + tick) << frame;
        if (scale == shown) continue;
        ++steps;
        EXPECT_GE(std::abs(scale - shown) * reach, pulse.visibleStep) << frame;
        shown = scale;
    }
    EXPECT_GT(steps, frames / 8);
    EXPECT_LT(steps, frames / 4 * 9 / 10) << "fewer than a step at every tick of its rate";
}

// Drawn large, as the main menu's Play glow and the collection's shade and light behind a hero, the kit's halo paints
// as rings of plain colour within two levels of its picture over a ground, blended or added, and stretched into an oval
// of either shape: but for a few pixels within one, and for a dark shade strong enough that the picture's own roundings
// show, but for a sixtieth; drawn small, where its triangles would cost more than its pixels, as its picture.
TEST_F(SharedWidgetsTest, AHaloPaintsAsItsPictureInRingsOfPlainColour) {
    Window window{{.offscreen = true}};
    const Vec2 screen{1920, 1080};
    Screen::SetSize(screen);
    const Widget halo = root.Add("Halo");
    halo->AddComponent<UIHalo>();
    const Widget picture = root.Add("Picture");
    const auto frame = [&](bool asRings, float* shown = nullptr) {
        return DrawnAs(window, screen, halo, picture, asRings, shown);
    };
    struct Case {
        const char* sprite;
        Color color;
        bool additive;
        Vec2 size;
        int share = 500;  // of the pixels, at most one in so many more than a level off
    };
    const Color playGlow = Color::Hex(0xFFB84D, 0xB0 / 255.0f);
    for (const auto& [sprite, color, additive, size, share] :
         {Case{"ui/glow_oval", playGlow, true, {760, 340}}, Case{"ui/glow_oval", playGlow, true, {420, 600}},
          Case{"ui/glow_oval", playGlow, true, {24, 16}},
          Case{"ui/glow", Color::Hex(0x0C0719, 0xE0 / 255.0f), false, {1200, 1200}, 60},
          Case{"ui/glow", Color::Hex(0xFFFFFF, 0x70 / 255.0f), true, {900, 900}}}) {
        for (const Widget& glow : {halo, picture}) {
            glow.Image(sprite, color).Centered(size, {301.3f, -140.6f});
            glow.With<Image>().SetAdditive(additive);
        }
        float shown = 0;
        const Bitmap drawn = frame(true, &shown);
        const Bitmap whole = frame(false);
        const int pixels = static_cast<int>(size.x * size.y);
        if (size.x < 32) {
            EXPECT_GT(shown, 0) << "as its picture";
            EXPECT_EQ(test::DifferentPixels(drawn, whole), 0);
            continue;
        }
        EXPECT_EQ(shown, 0) << size.x;
        EXPECT_LE(test::LargestDifference(drawn, whole), 2) << size.x;
        EXPECT_LE(test::DifferentPixels(drawn, whole, 1), pixels / share) << size.x;
        EXPECT_GT(test::DifferentPixels(drawn, whole, 0), 0) << "drawn another way";
    }
}

// At window sizes whose pixels are not the layout's, from a small one to a large one, and with its alpha at none and
// whole, the halo still paints as its picture does.
TEST_F(SharedWidgetsTest, AHaloAtOddWindowSizesAndEitherEndOfItsAlphaPaintsAsItsPicture) {
    Window window{{.offscreen = true}};
    const Widget halo = root.Add("Halo");
    halo->AddComponent<UIHalo>();
    const Widget picture = root.Add("Picture");
    for (const Widget& glow : {halo, picture})
        glow.Image("ui/glow_oval").Additive().Centered({760, 340}, {301.3f, -140.6f});
    for (const Vec2 screen : {Vec2{255, 253}, Vec2{1024, 768}, Vec2{1111, 613}, Vec2{2560, 1440}}) {
        Screen::SetSize(screen);
        for (const float alpha : {0.0f, 1.0f}) {
            const auto frame = [&](bool asRings) {
                for (const Widget& glow : {halo, picture}) glow.With<Image>().SetColor(Color::Hex(0xFFB84D, alpha));
                return DrawnAs(window, screen, halo, picture, asRings);
            };
            const Bitmap drawn = frame(true), whole = frame(false);
            const std::string at = std::to_string(static_cast<int>(screen.x)) + ", alpha " + std::to_string(alpha);
            EXPECT_LE(test::LargestDifference(drawn, whole), 2) << at;
            EXPECT_LE(test::DifferentPixels(drawn, whole, 1), static_cast<int>(screen.x * screen.y) / 500) << at;
        }
    }
}

// Without rings, as the glows, shadows and lights at a battle's units' feet, the halo reads no picture of the kit's:
// the renderer works out its falloff at each pixel, within two levels of the picture as it is read, at the sizes and in
// the colours that a battle draws it: at 1920x1080 but for a pixel or two within one; in a window of 1194 by 672,
// turned or in a large window, but for a few pixels in a thousand.
TEST_F(SharedWidgetsTest, AHaloWithoutRingsIsWorkedOutAsItsPicture) {
    Window window{{.offscreen = true}};
    const Widget halo = root.Add("Halo");
    halo->AddComponent<UIHalo>().SetRings(false);
    const Widget picture = root.Add("Picture");
    struct Case {
        Vec2 screen;
        Vec2 size;
        Color color;
        bool additive = false;
        float degrees = 0;
        int offByMore = -1;  // pixels more than a level off at most; where not given, one in 400 of the halo's
    };
    const Color glow = Color::Hex(0x4DB3FF, 0.55f), boss = Color::Hex(0xFFC733, 0.55f);
    const Color light = Color::Hex(0xFFD050, 0x99 / 255.0f), shadow = Color::Hex(0x0A0614, 0xD0 / 255.0f);
    const Vec2 full{1920, 1080}, window672{1194, 672};
    const Case cases[] = {{full, {200, 66}, glow, false, 0, 4},  {full, {480, 102}, boss, false, 0, 4},
                          {full, {236, 82}, light, true, 0, 4},  {full, {408, 68}, shadow, false, 0, 4},
                          {window672, {256, 84.5f}, glow},       {window672, {614, 130}, boss},
                          {window672, {302, 105}, light, true},  {window672, {218, 56}, shadow},
                          {full, {256, 84.5f}, glow, false, 30}, {{2560, 1440}, {300, 300}, light, true, 90}};
    for (const Case& shown : cases) {
        Screen::SetSize(shown.screen);
        for (const Widget& glow : {halo, picture}) {
            glow.Image("ui/glow_oval", shown.color).Centered(shown.size, {-301.4f, -140.6f}).Rotation(shown.degrees);
            glow.With<Image>().SetAdditive(shown.additive);
        }
        float read = 0;
        const Bitmap drawn = DrawnAs(window, shown.screen, halo, picture, true, &read);
        const Bitmap whole = DrawnAs(window, shown.screen, halo, picture, false);
        const std::string at =
            std::to_string(static_cast<int>(shown.size.x)) + " at " + std::to_string(static_cast<int>(shown.screen.x));
        const Vec2 pixels = shown.size * (shown.screen.y / 1080);
        const int offByMore = shown.offByMore >= 0 ? shown.offByMore : static_cast<int>(pixels.x * pixels.y / 400);
        EXPECT_EQ(read, 0) << at;
        EXPECT_LE(test::LargestDifference(drawn, whole), 2) << at;
        EXPECT_LE(test::DifferentPixels(drawn, whole, 1), offByMore) << at;
        EXPECT_GT(test::DifferentPixels(drawn, whole, 0), 0) << "drawn another way, " << at;
    }
}

TEST_F(SharedWidgetsTest, TheWeaknessBadgeNamesTheCounterAndExplainsIt) {
    EXPECT_FALSE(ElementBadge::AttachCorner(root, Element::Earth, 30));
    EXPECT_FALSE(ElementBadge::BuildWeaknessBadge(root, Element::Dark));
    ElementBadge::BuildWeaknessBadge(root, Element::Fire).Top({380, 64}, {0, -60});
    ElementBadge::AttachCorner(root, Element::Light, 60, true).Named("Gloam");
    Shot("weakness");
    game.Tap("FROST HEROES  +25% DAMAGE");
    EXPECT_TRUE(Sees("Counters FLAME bosses"));
    Shot("element_popup");
    game.Tap("GOT IT");
    EXPECT_FALSE(ElementTrianglePopup::IsOpen());
    game.Tap("@Gloam");
    EXPECT_TRUE(Sees("COUNTER HERO"));
}

TEST_F(SharedWidgetsTest, EveryPressOfAUsableButtonClicksOnce) {
    AudioManager::EnsureExists();
    UIImmediateFeedback::EnsureInstalled();
    int clicks = 0;
    Audio::OnPlayed().Subscribe(root.AsOwner(), [&] { ++clicks; });
    const Widget button = root.Add("Go").Centered({300, 100});
    button.Button("ui/button_green", root.AsOwner(), AudioManager::PlayButtonClick);
    game.Run("tap @Go \n hold @Go 1");
    EXPECT_EQ(clicks, 2);
    button.Interactable(false);
    game.Run("tap @Go \n tap 5,5");
    EXPECT_EQ(clicks, 2);
}

TEST_F(SharedWidgetsTest, FittersFollowTheScreen) {
    const Widget safe = root.Add("Safe");
    safe.With<SafeArea>().extraPaddingLeftRight = {40, 20};
    const Widget design = root.Add("Design").Centered({1920, 1080});
    design.With<FitScaler>();
    game.Resize({1600, 1200});
    Screen::SetSafeArea({100, 0, 1400, 1200});
    game.Wait(0.1);
    EXPECT_NEAR(safe->Size().x, root->Size().x - 60, 0.1);
    EXPECT_NEAR(design->WorldRect().width, 1600, 0.1);
}

TEST_F(SharedWidgetsTest, ABadgePollsOnRealTime) {
    Time::SetScale(0);
    auto& badge = root.With<NotificationBadge>();
    badge.type = static_cast<NotificationBadgeType>(15);
    badge.badgeObject = root.Add("Dot");
    game.Wait(0.9);
    EXPECT_TRUE(badge.badgeObject->IsActive());
    game.Wait(0.2);
    EXPECT_FALSE(badge.badgeObject->IsActive());
}

TEST_F(SharedWidgetsTest, TheBackKeyLeadsToTheHandlersScene) {
    Scenes::Register("Elsewhere", [] {});
    root.With<EscapeBackHandler>().targetScene = "Elsewhere";
    game.Back();
    game.UntilScene("Elsewhere", 2);
}

}  // namespace
}  // namespace qv
