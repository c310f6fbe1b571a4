// A menu's still layers between its moving ones, as a shade between the motes and a pulsing glow and a button over the
// glow, against what may happen between frames: whatever happens, the window shows what painting the whole list
// would, but for the level that the window's own painting may differ by; and a frame that steps the glow leaves the
// button's opaque plate over it as it was.
#include <fmt/format.h>
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "engine/host/window.h"
#include "engine/render/bitmap.h"
#include "engine/render/changed_regions.h"
#include "engine/render/draw_list.h"
#include "engine/render/painted_pixels.h"
#include "engine/render/renderer.h"
#include "engine/render/sprite.h"
#include "support/pictures.h"
#include "support/virtual_display.h"

namespace qv {
namespace {

using test::kBlue;
using test::kGreen;
using test::kRed;
using test::kWholeTexture;
using Scissor = DrawList::Scissor;
constexpr int kSide = 256;
constexpr int kSettled = 100;
constexpr int kFrames = 220;
// The button's plate, opaque, over the middle of the glow.
constexpr Rect kPlate{70, 30, 120, 60};

struct Scene {
    Texture backdrop;
    Texture glow;
    Color shade{0, 0, 0.1f, 0.5f};
    Color plate = kWhite;
    float plateX = kPlate.x;
    bool motes = true;
    bool moteBetween = false;   // drifting between the shade and the glow, across the glow
    bool badge = true;          // over the button
    bool badgeUnder = false;    // drawn before the plate instead, as a node moved behind it
    bool hiddenBlinks = false;  // a shape wholly under the plate changes its colour in every frame
    bool ring = false;          // a lesson's, stepping round the button
    bool masked = false;        // a masked shape moving over the button
    bool popup = false;
    bool whole = false;  // the frame paints the whole window
    Color backdropTint = kWhite;
    bool backdropBlinks = false;  // changes its colour in every frame
    // Where the shade is drawn in two parts clipped side by side, the one right of it first, as the menu's bottom
    // shade beside its motes; 0 for one part.
    int seam = 0;
    float moteX = 230;  // of the mote under the shade
};

DrawList Frame(const Scene& scene, int frame) {
    DrawList list;
    const Color tint = scene.backdropBlinks && frame % 2 == 0 ? Color{0.9f, 0.9f, 0.9f, 1} : scene.backdropTint;
    list.AddQuad(scene.backdrop, MakeQuad({}, {0, 0, kSide, kSide}, kWholeTexture, tint));
    if (scene.motes)
        list.AddSprite({}, {}, {scene.moteX, static_cast<float>(10 + frame % 60), 6, 6}, kWhite.WithAlpha(0.6f));
    for (const Rect clip : scene.seam == 0 ? std::vector<Rect>{{0, 0, kSide, kSide}}
                                           : std::vector<Rect>{{static_cast<float>(scene.seam), 0, kSide, kSide},
                                                               {0, 0, static_cast<float>(scene.seam), kSide}}) {
        list.PushClip(clip);
        list.AddSprite({}, {}, {0, 0, kSide, 120}, scene.shade);
        list.PopClip();
    }
    if (scene.moteBetween)
        list.AddSprite({}, {}, {static_cast<float>(40 + frame % 150), 55, 8, 8}, kGreen.WithAlpha(0.7f));
    const float glow = 150 + static_cast<float>(frame / 4 % 6) * 4;
    list.AddQuad(scene.glow, MakeQuad({}, {130 - glow / 2, 60 - glow / 2, glow, glow}, kWholeTexture, kWhite),
                 Blend::Additive);
    const Rect badge{scene.plateX + 100, 75, 16, 16};
    if (scene.badge && scene.badgeUnder) list.AddSprite({}, {}, badge, kRed);
    if (scene.hiddenBlinks) {
        list.AddQuad(scene.backdrop,
                     MakeQuad({}, {scene.plateX + 20, 35, 80, 40}, kWholeTexture, frame % 2 == 0 ? kRed : kGreen));
    }
    list.AddSprite({}, {}, {scene.plateX, kPlate.y, kPlate.width, kPlate.height}, scene.plate);
    list.AddSprite({}, {}, {scene.plateX + 20, 50, 80, 20}, kBlue.WithAlpha(0.5f));
    if (scene.badge && !scene.badgeUnder) list.AddSprite({}, {}, badge, kRed);
    if (scene.ring) {
        const float size = 60 + static_cast<float>(frame / 4 % 5) * 4;
        list.AddSprite({}, {}, {150 - size / 2, 60 - size / 2, size, size}, kRed.WithAlpha(0.3f));
    }
    if (scene.masked) {
        list.BeginMask();
        list.AddSprite({}, {}, {80, 35, 60, 50}, kWhite);
        list.EndMask();
        list.AddSprite({}, {}, {static_cast<float>(60 + frame % 40), 40, 30, 30}, kGreen.WithAlpha(0.8f));
        list.PopMask();
    }
    if (scene.popup) list.AddSprite({}, {}, {60, 20, 150, 100}, Color{0.2f, 0.2f, 0.3f, 0.9f});
    if (scene.motes) list.AddSprite({}, {}, {20, static_cast<float>(240 - frame % 100), 5, 5}, kGreen.WithAlpha(0.7f));
    return list;
}

Scene Start() {
    Scene scene;
    scene.backdrop = Texture::Generate(
        kSide, kSide, [](int x, int y) { return Color{x / 255.0f, y / 255.0f, 0.5f, 1}; }, {.smooth = false});
    scene.glow = Texture::Generate(64, 64, [](int x, int y) {
        const float d = std::hypot(static_cast<float>(x) - 31.5f, static_cast<float>(y) - 31.5f) / 32;
        return Color{1, 0.7f, 0.3f, std::max(0.0f, 1 - d) * 0.7f};
    });
    return scene;
}

struct Attack {
    const char* name;
    // Done to the scene from kSettled on, for the frames given, and then undone.
    int frames;
    std::function<void(Scene&)> start;
    std::function<void(Scene&)> end;
};

void PrintTo(const Attack& attack, std::ostream* out) { *out << attack.name; }

class StillLayers : public testing::TestWithParam<Attack> {
protected:
    explicit StillLayers(bool onADisplay = false) {
        if (onADisplay) display.emplace();
        window.emplace(onADisplay ? WindowOptions{.title = "Quorvane", .size = {kSide, kSide}}
                                  : WindowOptions{.offscreen = true});
    }

    // Each frame that showed pixels more than a level from the whole picture's.
    std::vector<std::string> Play(Scene scene) {
        const Attack& attack = GetParam();
        return test::FramesApartFromWhole(window->GetRenderer(), kFrames, [&](int frame) {
            if (frame == kSettled) attack.start(scene);
            if (frame == kSettled + attack.frames && attack.end) attack.end(scene);
            return test::ShownFrame{Frame(scene, frame), kSide, kSide, scene.whole};
        });
    }

    std::optional<test::VirtualDisplay> display;
    std::optional<Window> window;
};

TEST_P(StillLayers, ShowWhatPaintingTheWholeListWould) {
    const std::vector<std::string> apart = Play(Start());
    EXPECT_TRUE(apart.empty()) << fmt::format("{}", fmt::join(apart, "; "));
}

class StillLayersInAWindow : public StillLayers {
protected:
    StillLayersInAWindow() : StillLayers(true) {}
};

TEST_P(StillLayersInAWindow, ShowWhatPaintingTheWholeListWould) {
    ASSERT_TRUE(window->GetRenderer().IsSoftware());
    const std::vector<std::string> apart = Play(Start());
    EXPECT_TRUE(apart.empty()) << fmt::format("{}", fmt::join(apart, "; "));
}

const Attack kAttacks[] = {
    {"Settled", 1, [](Scene&) {}, nullptr},
    // Under the plate, as it drifts across the glow.
    {"MoteBetweenTheShadeAndTheGlow", 90, [](Scene& s) { s.moteBetween = true; },
     [](Scene& s) { s.moteBetween = false; }},
    {"ShadeChanges", 60, [](Scene& s) { s.shade = Color{0.1f, 0, 0, 0.6f}; },
     [](Scene& s) { s.shade = Color{0, 0, 0.1f, 0.5f}; }},
    {"PlateChanges", 20, [](Scene& s) { s.plate = Color{0.9f, 0.8f, 0.2f, 1}; }, [](Scene& s) { s.plate = kWhite; }},
    {"PlateMoves", 20, [](Scene& s) { s.plateX += 7; }, [](Scene& s) { s.plateX = kPlate.x; }},
    // What lay over the still plate goes, and comes back.
    {"BadgeGoes", 40, [](Scene& s) { s.badge = false; }, [](Scene& s) { s.badge = true; }},
    // What lay over the still plate goes under it, the same shape, and comes back over it.
    {"BadgeGoesUnder", 40, [](Scene& s) { s.badgeUnder = true; }, [](Scene& s) { s.badgeUnder = false; }},
    {"RingOverTheButton", 60, [](Scene& s) { s.ring = true; }, [](Scene& s) { s.ring = false; }},
    {"MaskOverTheButton", 40, [](Scene& s) { s.masked = true; }, [](Scene& s) { s.masked = false; }},
    // Then all that changes in most frames lies under the plate: a frame may have nothing to paint.
    {"OnlyWhatThePlateHidesChanges", 40,
     [](Scene& s) {
         s.motes = false;
         s.hiddenBlinks = true;
     },
     [](Scene& s) {
         s.motes = true;
         s.hiddenBlinks = false;
     }},
    {"PopupOverTheGlow", 40, [](Scene& s) { s.popup = true; }, [](Scene& s) { s.popup = false; }},
    {"WholeFrames", 2, [](Scene& s) { s.whole = true; }, [](Scene& s) { s.whole = false; }},
    // Nothing stands still for a while, and the picture under what moves is given up; it comes back at its size
    // once all has settled again, to hold what changed meanwhile.
    {"EverythingChangesAWhile", 20, [](Scene& s) { s.backdropBlinks = true; },
     [](Scene& s) {
         s.backdropBlinks = false;
         s.backdropTint = Color{0.8f, 0.7f, 0.9f, 1};
     }},
    // The shade's two parts, the left one settled under what moves though the right one shares a cell of the sort's
    // grid with it; once they have settled, their seam moves, or the mote drifts from under the right part to under
    // the left one.
    {"PartedShade", 1, [](Scene& s) { s.seam = 150; }, nullptr},
    {"PartedShadesSeamMoves", 60, [](Scene& s) { s.seam = 150; }, [](Scene& s) { s.seam = 139; }},
    {"MoteDriftsUnderTheSettledPart", 60, [](Scene& s) { s.seam = 150; }, [](Scene& s) { s.moteX = 140; }},
};

std::string NameOf(const testing::TestParamInfo<Attack>& info) { return info.param.name; }

INSTANTIATE_TEST_SUITE_P(Attacks, StillLayers, testing::ValuesIn(kAttacks), NameOf);
INSTANTIATE_TEST_SUITE_P(Attacks, StillLayersInAWindow, testing::ValuesIn(kAttacks), NameOf);

// A frame that steps the glow leaves the plate over it as it was: of the plate's pixels only those under the badge,
// which may change, are painted.
TEST(StillLayersCounted, AFrameThatStepsTheGlowLeavesThePlateOverItAsItWas) {
    Window window({.offscreen = true});
    Renderer& renderer = window.GetRenderer();
    const Scene scene = Start();
    DrawList shown;
    std::vector<std::int32_t> pairs;
    int counted = 0;
    for (int frame = 0; frame < kFrames; ++frame) {
        DrawList next = Frame(scene, frame);
        const std::vector<Scissor> regions = ChangedRegions(shown, next, kSide, kSide, &pairs);
        shown = std::move(next);
        renderer.CountPixels(frame >= kSettled);
        renderer.DrawToWindow(shown, kSide, kSide, regions, pairs);
        if (frame < kSettled || frame % 4 != 0) continue;
        ++counted;
        const double plate = kPlate.width * kPlate.height - 18.0 * 18;
        EXPECT_LE(renderer.LastPainted().copied, AreaOf(regions) - plate) << frame;
    }
    EXPECT_GT(counted, 20);
}

}  // namespace
}  // namespace qv
