// A pan's frames, whose layers and light are composed in memory, among what else a fight's frames do: a shake, a
// window resized, the pause menu over the field, one pan after another. Each frame the window shows is the one that
// its list paints whole.
#include <functional>
#include <span>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "base/time.h"
#include "battle/presentation/screen_shake.h"
#include "battle/scene/field/battle_backdrop.h"
#include "battle_scene_fixture.h"
#include "campaign/rules/chapter_data.h"
#include "engine/host/window.h"
#include "engine/render/bitmap.h"
#include "engine/render/changed_regions.h"
#include "engine/render/painted_pixels.h"
#include "engine/render/renderer.h"
#include "engine/scene/application.h"
#include "engine/ui/ui.h"
#include "support/pictures.h"

namespace qv {
namespace {

class BattlePanSequences : public test::BattleSceneFixture {
protected:
    BattlePanSequences() {
        SignInOffline(30);
        Enter(3, 10);
        game.Wait(1);
    }

    // Follows `frames` frames into a window of the screen's size, `step` called before each, and compares each shown
    // with its list painted whole; returns the number of frames that composed. An offscreen window's buffer keeps its
    // size, so one that the screen grows to is made `room` wider.
    int Follow(int frames, const std::function<void(int)>& step, const std::string& what, int room = 0) {
        int width = static_cast<int>(Screen::Width()), height = static_cast<int>(Screen::Height());
        Window window({.size = {width + room, height}, .offscreen = true});
        Renderer& renderer = window.GetRenderer();
        DrawList shown, next;
        Canvas::DrawAll(shown);
        renderer.DrawToWindow(shown, width, height);
        renderer.CountPixels(true);
        int composed = 0;
        for (int frame = 0; frame < frames; ++frame) {
            step(frame);
            game.Wait(1.0 / 60);
            const int nowWide = static_cast<int>(Screen::Width()), nowHigh = static_cast<int>(Screen::Height());
            const bool resized = nowWide != width || nowHigh != height;
            std::tie(width, height) = std::pair(nowWide, nowHigh);
            next.Clear();
            Canvas::DrawAll(next);
            std::vector<std::int32_t> pairs;
            const std::vector<DrawList::Scissor> regions = resized
                                                               ? std::vector<DrawList::Scissor>{{0, 0, width, height}}
                                                               : ChangedRegions(shown, next, width, height, &pairs);
            if (!regions.empty())
                renderer.DrawToWindow(next, width, height, regions, resized ? std::span<const std::int32_t>() : pairs);
            std::swap(shown, next);
            if (regions.empty()) continue;
            composed += renderer.LastPainted().composed > 0 ? 1 : 0;
            const Bitmap painted = renderer.DrawToBitmap(shown, width, height), inWindow = renderer.WindowPicture();
            // The plates' and the HUD's labels painted in memory over the scenery read their glyphs' fields a level
            // from the rasteriser's where a pixel falls within a hair of halfway between two 256ths of a texel, which
            // the inks' edges make some levels: a few dozen pixels.
            EXPECT_LE(test::LargestDifference(inWindow, painted), 12) << what << ", frame " << frame;
            EXPECT_LE(test::DifferentPixels(inWindow, painted, 2), 40) << what << ", frame " << frame;
        }
        return composed;
    }

    BattleBackdrop& Backdrop() { return *Scenes::FindComponent<BattleBackdrop>(); }
};

TEST_F(BattlePanSequences, AShakeDuringAPanAndAPanDuringAShake) {
    EXPECT_GT(Follow(
                  40,
                  [&](int frame) {
                      if (frame == 0) Backdrop().PanRight(0.5f, 0.5f);
                      if (frame == 12) ScreenShake::Shake(30, 0.3f);
                  },
                  "a shake mid-pan"),
              5);
    Follow(
        40,
        [&](int frame) {
            if (frame == 0) ScreenShake::Shake(30, 0.4f);
            if (frame == 3) Backdrop().PanRight(0.5f, 0.5f);
        },
        "a pan mid-shake");
}

// A shake brought to rest in the frame in which a pan starts or the window changes its size, the game paused mid-shake,
// which rests the screen, with the pause menu over it or not, and moves it again after, or another shake starting in
// the frame after the rest.
TEST_F(BattlePanSequences, AShakeComingToRestAmongOtherChanges) {
    const auto rest = [] { ScreenShake::Shake(30, 0); };
    const std::vector<std::pair<std::string, std::function<void(int)>>> cases = {
        {"a pan",
         [&](int frame) {
             if (frame != 6) return;
             rest();
             Backdrop().PanRight(0.5f, 0.4f);
         }},
        {"a new size",
         [&](int frame) {
             if (frame != 6) return;
             rest();
             game.Resize({960, 540});
         }},
        {"a pause",
         [](int frame) {
             if (frame == 6 || frame == 12) Time::SetScale(frame == 6 ? 0 : 1);
         }},
        {"the pause menu",
         [&](int frame) {
             if (frame == 6) game.Tap("@BattlePauseButton");
             if (frame == 14) game.Tap("CONTINUE");
         }},
        {"a second shake",
         [&](int frame) {
             if (frame == 6) rest();
             if (frame == 7) ScreenShake::Shake(30, 0.2f);
         }},
    };
    for (const auto& [what, step] : cases) {
        Follow(
            30,
            [&](int frame) {
                if (frame == 0) ScreenShake::Shake(30, 1);
                step(frame);
            },
            "at rest with " + what);
        game.Wait(1);
    }
}

// Narrower, to an odd size, wider and back, each a few frames into the pan.
TEST_F(BattlePanSequences, AWindowResizedMidPan) {
    const WindowSize size{static_cast<int>(Screen::Width()), static_cast<int>(Screen::Height())};
    const std::vector<std::pair<int, WindowSize>> sizes = {
        {8, {1111, 613}}, {14, {1193, 671}}, {20, {size.width + 120, size.height}}, {26, size}};
    Follow(
        40,
        [&](int frame) {
            if (frame == 0) Backdrop().PanRight(0.5f, 0.6f);
            for (const auto& [at, to] : sizes) {
                if (frame == at) game.Resize(to);
            }
        },
        "resized", 120);
}

// The pause menu over the field mid-pan, and on again; then two pans one after the other.
TEST_F(BattlePanSequences, ThePauseMenuMidPanAndTwoPansInARow) {
    Follow(
        30,
        [&](int frame) {
            if (frame == 0) Backdrop().PanRight(0.5f, 0.5f);
            if (frame == 10) game.Tap("@BattlePauseButton");
            if (frame == 18) game.Tap("CONTINUE");
        },
        "paused mid-pan");
    game.Wait(1);
    EXPECT_GT(Follow(
                  60,
                  [&](int frame) {
                      if (frame == 0 || frame == 26) Backdrop().PanRight(0.4f, 0.3f);
                  },
                  "two pans"),
              10);
}

// The app put in the background mid-pan and back, and the battle given up mid-pan: the frames after it, on the map,
// are the rasteriser's too.
TEST_F(BattlePanSequences, APanPausedInTheBackgroundOrEndedByLeavingTheBattle) {
    Follow(
        30,
        [&](int frame) {
            if (frame == 0) Backdrop().PanRight(0.5f, 0.5f);
            if (frame == 8) Application::SetPaused(true);
            if (frame == 14) Application::SetPaused(false);
        },
        "in the background mid-pan");
    game.Wait(1);
    Follow(
        40,
        [&](int frame) {
            if (frame == 0) Backdrop().PanRight(0.5f, 0.5f);
            if (frame != 8) return;
            game.Tap("@BattlePauseButton");
            game.Tap("GIVE UP");
            game.Tap("YES, GIVE UP");
        },
        "left mid-pan");
    EXPECT_NE(Scenes::ActiveName(), "Battle");
}

// The stage's backdrop shown anew mid-pan, a hard one's and back, which paints the layers' pictures again.
TEST_F(BattlePanSequences, TheLayersPaintedAnewMidPan) {
    const ChapterData* chapter = ChapterData::LoadStory(3);
    Follow(
        40,
        [&](int frame) {
            if (frame == 0) Backdrop().PanRight(0.5f, 0.6f);
            if (frame == 10 || frame == 22)
                Backdrop().ShowStage(chapter, chapter->StageAt(frame == 10 ? 9 : 10), frame == 10);
        },
        "painted anew");
}

}  // namespace
}  // namespace qv
