// How the Orrery's parts sit, measured on the screen in each window shape: the spin button's words inside its hub,
// the bars in their tracks, and the cards' lines broken where a player reads them well.
#include <cmath>

#include "base/clock.h"
#include "base/strings.h"
#include "core/profile/player_profile.h"
#include "engine/assets/assets.h"
#include "engine/scene/scenes.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/screen.h"
#include "engine/ui/ui.h"
#include "menu/menu_fixture.h"
#include "summon/roulette_controller.h"
#include "summon/roulette_style.h"
#include "support/glyph_span.h"
#include "support/screen_faults.h"

namespace qv {
namespace {

constexpr WindowSize kWindows[] = {{1920, 1080}, {1280, 720}, {1024, 768}};
constexpr std::string_view kBullet = "\xE2\x80\xA2";

class RouletteLayout : public test::MenuTest {
protected:
    RouletteLayout() {
        Clock::SetVirtual({2026, 12, 22, 12});
        profile->gems = 5'000;
    }

    void OpenOrrery(WindowSize size) {
        game.Resize(size);
        OpenMenu();
        Press("SUMMON");
        game.Wait(1);
        ASSERT_TRUE(RouletteController::IsOpen());
    }
    void CloseOrrery() {
        game.Tap("@TopBar/Button_Back");
        game.Wait(0.5);
    }
    static const Node& NodeAt(std::string_view path) {
        const Node* node = Scenes::Find(path);
        if (!node) throw std::runtime_error("no " + std::string(path));
        return *node;
    }

    // The spin button's words lie well inside the inner ring of its hub (its stroke takes the outer eighteenth of its
    // width), at a size that reads, and clear of the cost under them.
    void ExpectTheLabelInsideTheHub(const std::string& label) {
        const Node& text = NodeAt("Button_Spin/Text_Spin");
        ASSERT_EQ(text.GetComponent<Text>()->GetText(), label);
        const Rect ring = NodeAt("Button_Spin/SpinInnerRing").WorldRect();
        const Vec2 centre = ring.Center();
        const float inside = ring.width * 0.4f;
        const Rect shown = test::ShownLines(text);
        for (const Vec2 corner : {Vec2{shown.x, shown.y}, Vec2{shown.Right(), shown.y}, Vec2{shown.x, shown.Top()},
                                  Vec2{shown.Right(), shown.Top()}})
            EXPECT_LE(std::hypot(corner.x - centre.x, corner.y - centre.y), inside) << label;
        const Rect cost = test::ShownLines(NodeAt("Button_Spin/Text_Free"));
        EXPECT_FALSE(shown.Overlaps(cost)) << label;
        const float pixels =
            text.WorldTransform().Bounds({0, 0, 0, text.GetComponent<Text>()->Typeset().FontSize()}).height;
        EXPECT_GE(pixels, test::SmallestReadableText(Screen::Width()) - 0.5f) << label;
    }
};

TEST_F(RouletteLayout, TheSpinButtonsWordsStayInsideItsHubWhateverItSays) {
    for (const WindowSize size : kWindows) {
        SCOPED_TRACE(fmt::format("{}x{}", size.width, size.height));
        OpenOrrery(size);
        ExpectTheLabelInsideTheHub("SUMMON");
        game.Tap("@Button_Spin");
        game.Wait(0.5);
        ExpectTheLabelInsideTheHub("SUMMONING...");
        Shot(fmt::format("orrery_hub_{}x{}", size.width, size.height));
        game.Wait(6);
        while (Scenes::Find("[RouletteController]/RouletteOverlayCanvas/ResultPopup")) {
            game.Tap("@ResultPopup");
            game.Wait(0.2);
        }
        CloseOrrery();
    }
    // Online, a spin waits for the service's answer.
    GoOnline();
    backend->On(&IBackendService::RequestRouletteSpin).Hang();
    OpenOrrery(kWindows[0]);
    game.Tap("@Button_Spin");
    for (const WindowSize size : kWindows) {
        SCOPED_TRACE(fmt::format("{}x{}", size.width, size.height));
        game.Resize(size);
        game.Wait(0.3);
        ExpectTheLabelInsideTheHub("PREPARING...");
    }
}

// Each bar runs in the game's inset track, so that an empty one reads as a bar waiting to fill; its fill, part way or
// full, stays within the track.
TEST_F(RouletteLayout, EveryBarIsATrackEmptyPartWayAndFull) {
    const struct {
        int pity, focus, contract;
        bool contractRepeats;
    } cases[] = {{0, 0, 0, true}, {30, 10, 30, true}, {60, 19, 60, false}};
    const char* const bars[] = {"PityBar/Track", "FoundingTrack", "ProgressTrack"};
    for (const auto& c : cases) {
        SCOPED_TRACE(fmt::format("pity {}, focus {}, contract {}", c.pity, c.focus, c.contract));
        profile->roulettePityCounter = c.pity;
        profile->rouletteFocusProgress = c.focus;
        profile->orreryContractProgress = c.contract;
        profile->orreryContractRepeatable = c.contractRepeats;
        OpenOrrery({1280, 720});
        for (const char* path : bars) {
            const Node& track = NodeAt(path);
            const auto* image = track.GetComponent<Image>();
            ASSERT_TRUE(image && image->GetSprite()) << path << " draws a plain strip";
            EXPECT_EQ(image->Type(), ImageType::Sliced) << path;
            const Sprite inset = SpriteSource("ui/bar_track");
            EXPECT_TRUE(image->GetSprite().GetTexture() == inset.GetTexture() &&
                        image->GetSprite().Pixels() == inset.Pixels())
                << path << " wears " << image->GetSprite().Name();
            const Node& fill = *track.Find("Fill");
            const Rect filled = fill.WorldRect(), room = track.WorldRect();
            if (!fill.IsActiveInHierarchy() || filled.width < 0.5f) {
                EXPECT_EQ(c.pity + c.focus + c.contract, 0) << path << " shows no fill";
                continue;
            }
            EXPECT_GE(filled.x, room.x) << path;
            EXPECT_LE(filled.Right(), room.Right() + 0.5f) << path;
            EXPECT_GE(filled.y, room.y - 0.5f) << path;
            EXPECT_LE(filled.Top(), room.Top() + 0.5f) << path;
        }
        Shot(fmt::format("orrery_bars_{}", c.pity));
        CloseOrrery();
    }
}

// A card's line that takes more than one row breaks at its separators, and a separator never ends or begins a row:
// the pity card's at rest and near the guarantee, and the roster card's in the week that doubles the prices.
TEST_F(RouletteLayout, NoRowOfACardEndsOrBeginsWithASeparator) {
    const struct {
        DateTime when;
        int pity;
    } cases[] = {{{2026, 12, 22, 12}, 0}, {{2026, 12, 22, 12}, 55}, {{2026, 12, 29, 12}, 59}};
    for (const auto& c : cases) {
        Clock::SetVirtual(c.when);
        profile->roulettePityCounter = c.pity;
        for (const WindowSize size : kWindows) {
            SCOPED_TRACE(fmt::format("{}x{}, pity {}", size.width, size.height, c.pity));
            OpenOrrery(size);
            for (const char* path : {"PityBar/Detail", "RotationWeek", "RotationCountdown"}) {
                const std::vector<std::string> rows = test::TypesetLines(*NodeAt(path).GetComponent<Text>());
                for (const std::string& row : rows) {
                    EXPECT_FALSE(row.starts_with(kBullet) || row.ends_with(kBullet))
                        << path << ": " << Join(rows, " | ");
                }
            }
            CloseOrrery();
        }
    }
}

// The cards' readable font draws "1" as a bare stroke, which reads as "I" ("1D 11H" as "ID IIH", "CYCLE 1" as
// "CYCLE I"): every "1" that the font sets on the Orrery is drawn so that it reads as a number, at each window's size.
TEST_F(RouletteLayout, EveryOneInTheReadableFontReadsAsANumber) {
    Clock::SetVirtual({2026, 12, 26, 12, 30});  // the roster turns over in a day and eleven hours
    const Font readable = Assets::LoadFont(RouletteStyle::kReadableFont);
    for (const WindowSize size : kWindows) {
        SCOPED_TRACE(fmt::format("{}x{}", size.width, size.height));
        OpenOrrery(size);
        EXPECT_TRUE(NodeAt("RotationCountdown").GetComponent<Text>()->GetText().ends_with("1D 11H"));
        int ones = 0;
        for (const VisibleText& shown : Canvas::VisibleTexts()) {
            const Text& text = *shown.node->GetComponent<Text>();
            if ((text.Style().font ? Font(text.Style().font) : Font::Default()) != readable) continue;
            const float scale = shown.node->WorldTransform().Bounds({0, 0, 0, 1}).height;
            for (const PlacedGlyph& glyph : text.Typeset().Glyphs()) {
                if (!glyph.visible || text.GetText()[glyph.sourceOffset] != '1') continue;
                ++ones;
                EXPECT_GE(test::OneUnlikeCapitalI(*glyph.face, glyph.size * scale), 0.4f) << shown.text;
            }
        }
        EXPECT_GE(ones, 8);
        Shot(fmt::format("orrery_ones_{}x{}", size.width, size.height));
        CloseOrrery();
    }
}

}  // namespace
}  // namespace qv
