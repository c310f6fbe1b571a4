// A render target painted anew in part, whose frames repaint only what they show of its changed pixels, against what
// may happen between frames: whatever happens, the window shows what painting the whole list would, but for the level
// that the window's own painting may differ by.
#include <fmt/format.h>
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <ostream>
#include <span>
#include <string>
#include <vector>

#include "engine/host/window.h"
#include "engine/render/draw_list.h"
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
constexpr int kSide = 256;
constexpr int kFrames = 200;
constexpr Vec2 kKept{120, 180};

// A target's picture: fine stripes, a long turned bar whose alpha pulses and a square that steps along, as a
// backdrop's light shafts and what moves in it.
void PaintKept(DrawList& into, int pulse, bool clear) {
    static const Sprite stripes =
        Sprite::Generate(8, 8, [](int x, int y) { return Color{x / 8.0f, y / 8.0f, (x + y) % 2 * 0.5f, 1}; });
    if (!clear) into.AddSprite(stripes, {}, {0, 0, kKept.x, kKept.y}, kWhite);
    Quad bar = MakeQuad(Transform2D::From({60, 90}, 25), {-8, -100, 16, 200}, {0, 0, 1, 1}, kWhite);
    for (Vertex& corner : bar) corner.color = {1, 0.9f, 0.6f, 0.2f + 0.07f * static_cast<float>(pulse % 6)};
    into.AddQuad({}, bar);
    into.AddSprite({}, {}, {10.0f + 13.0f * static_cast<float>(pulse % 7), 140, 9, 9}, kRed.WithAlpha(0.8f));
}

struct Scene {
    int width = kSide;
    int height = kSide;
    Texture kept;
    Texture other;  // a second target painted anew in part, when set
    bool smooth = true;
    bool clear = false;  // its picture but for the bar and the square
    int pulse = 0;
    bool whole = false;
};

struct Attack {
    const char* name;
    // Shows the scene's target, and anything else the attack adds.
    std::function<void(DrawList&, const Scene&, int frame)> show;
    // Before each frame: what changes between frames, the target's pictures among them.
    std::function<void(Scene&, int frame)> step;
    bool smooth = true;
    bool clear = false;
};

void PrintTo(const Attack& attack, std::ostream* out) { *out << attack.name; }

Texture Kept(const Scene& scene, const int& pulse, int shift = 0) {
    return Texture::Target(
        static_cast<int>(kKept.x), static_cast<int>(kKept.y),
        [&pulse, shift, clear = scene.clear](DrawList& into) { PaintKept(into, pulse + shift, clear); },
        {.smooth = scene.smooth});
}

// A picture that mostly grows by what it adds after its own, as a backdrop's bands laid back over its layers, each
// part a run of its own; once in five pictures it starts again.
Texture Growing(const int& pulse) {
    static const Sprite dots[] = {
        Sprite::Generate(4, 4, [](int x, int y) { return kBlue.WithAlpha((x + y) % 3 * 0.4f); }),
        Sprite::Generate(4, 4, [](int x, int y) { return kGreen.WithAlpha(x % 2 * 0.7f + y * 0.05f); })};
    return Texture::Target(static_cast<int>(kKept.x), static_cast<int>(kKept.y), [&pulse](DrawList& into) {
        PaintKept(into, 0, false);
        for (int i = 0; i < pulse % 5; ++i) {
            const auto at = static_cast<float>(i);
            into.AddSprite(dots[i % 2], {}, {10 + 20 * at, 30 + 25 * at, 40, 50}, kWhite);
        }
    });
}

void Upright(DrawList& list, const Texture& kept, Vec2 at, Rect uv = kWholeTexture) {
    list.AddQuad(kept, MakeQuad({}, {at.x, at.y, kKept.x, kKept.y}, uv, kWhite));
}

// Pictures come every frame at first, then now and then, so that the target settles between them into the picture
// under what moves.
void Pulse(Scene& scene, int frame) {
    if (frame < 60 || frame % 37 == 0 || frame % 37 == 1) ++scene.pulse;
}

class TargetChanges : public testing::TestWithParam<Attack> {
protected:
    TargetChanges() : TargetChanges(false) {}
    explicit TargetChanges(bool onADisplay) {
        if (onADisplay) display.emplace();
        window.emplace(onADisplay ? WindowOptions{.title = "Quorvane", .size = {kSide, kSide}}
                                  : WindowOptions{.offscreen = true});
    }

    std::vector<std::string> Play() {
        const Attack& attack = GetParam();
        Scene scene;
        scene.smooth = attack.smooth;
        scene.clear = attack.clear;
        scene.kept = Kept(scene, scene.pulse);
        const Texture backdrop = Texture::Generate(
            kSide, kSide, [](int x, int y) { return Color{x / 255.0f, 0.4f, y / 255.0f, 1}; }, {.smooth = false});
        return test::FramesApartFromWhole(window->GetRenderer(), kFrames, [&](int frame) {
            Pulse(scene, frame);
            if (attack.step) attack.step(scene, frame);
            DrawList list;
            const auto show = [&] {
                list.Clear();
                list.AddQuad(backdrop, MakeQuad({}, {0, 0, kSide, kSide}, kWholeTexture, kWhite));
                attack.show(list, scene, frame);
                // A mote drifting over it all, so that frames also change elsewhere.
                list.AddSprite({}, {}, {static_cast<float>(frame * 3 % 240), 200, 6, 6}, kGreen.WithAlpha(0.7f));
            };
            show();
            // Now and then pictures that no frame shows: one to three, and more than the target remembers.
            const int unseen = frame >= 60 && frame % 37 == 1 ? 6 : frame < 60 && frame % 7 == 3 ? frame % 3 + 1 : 0;
            for (int i = 0; i < unseen; ++i) {
                ++scene.pulse;
                show();
            }
            return test::ShownFrame{std::move(list), scene.width, scene.height, scene.whole};
        });
    }

    std::optional<test::VirtualDisplay> display;
    std::optional<Window> window;
};

TEST_P(TargetChanges, ShowWhatPaintingTheWholeListWould) {
    const std::vector<std::string> apart = Play();
    EXPECT_TRUE(apart.empty()) << fmt::format("{}", fmt::join(apart, "; "));
}

class TargetChangesInAWindow : public TargetChanges {
protected:
    TargetChangesInAWindow() : TargetChanges(true) {}
};

TEST_P(TargetChangesInAWindow, ShowWhatPaintingTheWholeListWould) {
    ASSERT_TRUE(window->GetRenderer().IsSoftware());
    const std::vector<std::string> apart = Play();
    EXPECT_TRUE(apart.empty()) << fmt::format("{}", fmt::join(apart, "; "));
}

const Attack kAttacks[] = {
    {"AtItsOwnSize", [](DrawList& l, const Scene& s, int) { Upright(l, s.kept, {30, 20}); }, nullptr, false},
    {"Turned",
     [](DrawList& l, const Scene& s, int) {
         l.AddQuad(s.kept,
                   MakeQuad(Transform2D::From({128, 120}, 30), {-60, -90, kKept.x, kKept.y}, kWholeTexture, kWhite));
     }},
    {"MirroredAcross", [](DrawList& l, const Scene& s, int) { Upright(l, s.kept, {40, 30}, {1, 0, -1, 1}); }},
    {"MirroredUp", [](DrawList& l, const Scene& s, int) { Upright(l, s.kept, {40, 30}, {0, 1, 1, -1}); }},
    {"TurnedAQuarter",
     [](DrawList& l, const Scene& s, int) {
         l.AddQuad(s.kept,
                   MakeQuad(Transform2D::From({128, 128}, 90), {-90, -60, kKept.y, kKept.x}, kWholeTexture, kWhite));
     }},
    {"PartlyOffScreen",
     [](DrawList& l, const Scene& s, int) {
         Upright(l, s.kept, {-50, 150});
         Upright(l, s.kept, {190, -60});
     },
     nullptr, false},
    {"ByTwoQuads",
     [](DrawList& l, const Scene& s, int) {
         Upright(l, s.kept, {0, 0});
         l.AddQuad(s.kept, MakeQuad({}, {100, 40, 0.75f * kKept.x, 1.2f * kKept.y}, kWholeTexture, kWhite));
     }},
    {"OfItsParts",
     [](DrawList& l, const Scene& s, int) {
         // Only the upper half of its picture, and shown smaller.
         l.AddQuad(s.kept, MakeQuad({}, {20, 60, 0.6f * kKept.x, 0.3f * kKept.y}, {0, 0.5f, 1, 0.5f}, kWhite));
     }},
    {"TwoChangingTogether",
     [](DrawList& l, const Scene& s, int) {
         Upright(l, s.kept, {0, 10});
         Upright(l, s.other, {110, 40});
     },
     [](Scene& s, int frame) {
         if (frame == 0) s.other = Kept(s, s.pulse, 3);
     },
     false},
    {"Replaced", [](DrawList& l, const Scene& s, int) { Upright(l, s.kept, {30, 20}); },
     [](Scene& s, int frame) {
         if (frame % 50 == 25) s.kept = Kept(s, s.pulse, frame);
     },
     false},
    {"Growing", [](DrawList& l, const Scene& s, int) { Upright(l, s.kept, {30, 20}); },
     [](Scene& s, int frame) {
         if (frame == 0) s.kept = Growing(s.pulse);
     },
     false},
    {"WholeFramesBetween", [](DrawList& l, const Scene& s, int) { Upright(l, s.kept, {30, 20}); },
     [](Scene& s, int frame) { s.whole = frame % 37 == 0 || frame % 11 == 0; }, false},
    {"Clipped",
     [](DrawList& l, const Scene& s, int) {
         l.PushClip({45, 35, 70, 120});
         Upright(l, s.kept, {30, 20});
         l.PopClip();
     },
     nullptr, false},
    {"Masked",
     [](DrawList& l, const Scene& s, int) {
         l.BeginMask();
         l.AddSprite({}, {}, {40, 40, 90, 130}, kWhite);
         l.EndMask();
         Upright(l, s.kept, {30, 20});
         l.PopMask();
     },
     nullptr, false},
    // An opaque panel that stands still over part of it, and a mover whose poses come back over another part.
    {"UnderAPanelAndAMover",
     [](DrawList& l, const Scene& s, int frame) {
         Upright(l, s.kept, {30, 20});
         l.AddSprite({}, {}, {40, 150, 90, 40}, Color{0.2f, 0.2f, 0.3f, 1});
         l.BeginRepeating();
         l.AddSprite({}, {}, {60, 40, 40 + 6.0f * static_cast<float>(frame / 3 % 4), 40}, kBlue.WithAlpha(0.6f));
         l.EndRepeating();
     },
     nullptr, false},
    // Clear but for what changes, over a mover whose poses come back, and shown faded over another.
    {"ClearOverAMover",
     [](DrawList& l, const Scene& s, int frame) {
         l.BeginRepeating();
         l.AddSprite({}, {}, {50, 100, 40 + 6.0f * static_cast<float>(frame / 3 % 4), 60}, kBlue.WithAlpha(0.7f));
         l.EndRepeating();
         Upright(l, s.kept, {30, 20});
     },
     nullptr, false, true},
    {"FadedOverAMover",
     [](DrawList& l, const Scene& s, int frame) {
         l.BeginRepeating();
         l.AddSprite({}, {}, {50, 100, 40 + 6.0f * static_cast<float>(frame / 3 % 4), 60}, kBlue.WithAlpha(0.7f));
         l.EndRepeating();
         l.AddQuad(s.kept, MakeQuad({}, {30, 20, kKept.x, kKept.y}, kWholeTexture, kWhite.WithAlpha(0.6f)));
     }},
    {"WindowResized", [](DrawList& l, const Scene& s, int) { Upright(l, s.kept, {100, 90}); },
     [](Scene& s, int frame) {
         const bool odd = frame % 74 >= 30 && frame % 74 < 50;
         s.width = odd ? 171 : kSide;
         s.height = odd ? 157 : kSide;
     },
     false},
};

std::string NameOf(const testing::TestParamInfo<Attack>& info) { return info.param.name; }

INSTANTIATE_TEST_SUITE_P(Attacks, TargetChanges, testing::ValuesIn(kAttacks), NameOf);
// The window's own changes of size are the display's to make (see the window's tests).
INSTANTIATE_TEST_SUITE_P(Attacks, TargetChangesInAWindow,
                         testing::ValuesIn(std::span(kAttacks).first(std::size(kAttacks) - 1)), NameOf);

}  // namespace
}  // namespace qv
