// A scene holding every widget. Run it with QV_SHOTS=folder to look at it.
#include "engine/particles/particle_emitter.h"
#include "engine/render/bitmap.h"
#include "engine/ui/ui.h"
#include "support/game_test.h"

namespace qv {
namespace {

constexpr Color kGold = Color::Hex(0xF2B63C);
// Pure red and pure blue, so that the red channel alone tells them apart in the pixel test.
constexpr Color kRed{1, 0, 0, 1};
constexpr Color kBlue{0, 0, 1, 1};

// Data for Templates::Build with kinds of control that other cells build in code, so that both
// ways of building stand side by side.
constexpr const char* kFromAFile = R"({"name": "File", "stretch": 0, "children": [
    {"name": "Back", "topLeft": [150, 64], "Sliced": "ui/button_blue", "Button": {}, "label": {"text": "BACK", "size": 26}},
    {"name": "Progress", "topRight": [200, 30, 0, -17], "Sliced": "ui/bar_track",
     "bar": {"sprite": "ui/bar_green", "insets": 3}, "Slider": {"value": 0.7}},
    {"name": "Code", "alongTop": [56, -76], "Sliced": "ui/inset", "input": {"placeholder": "A friend's code"}},
    {"name": "Strip", "alongBottom": [110], "scroll": {"axis": "Horizontal", "content": {
        "Row": 10, "Fit": {"width": true}, "children": [
            {"Icon": "icon/coin"}, {"Icon": "icon/gem"}, {"Icon": "icon/energy"}, {"Icon": "icon/key"}]}}}]})";

void AddImages(Widget cell) {
    // The grid sizes its children; four of them with their gaps take 376 of the body's 384 units
    // across.
    cell.Grid({.cell = {88, 88}, .spacing = {8, 8}, .align = Align::Center});
    cell.Add("Sliced").Sliced("ui/slot_epic");
    cell.Add("Mirrored").Icon("icon/sword").Scale({-1, 1});
    cell.Add("Turned").Image(kGold).Rotation(45).Scale(0.6f).Outline(kWhite, {5, 5});
    cell.Add("Shadowed").Icon("icon/crown").Shadow({0, 0, 0, 0.8f}, {6, -6});
    // Goes over the enum itself, so a method added to it appears here too.
    for (const FillMethod method : EnumValues<FillMethod>()) {
        cell.Add("Filled").Image("ui/circle", kGold).Filled(method, 0.65f);
    }
    cell.Add("Gradient").Image(kWhite).Gradient(kRed, kBlue, Axis::Horizontal);
    cell.Add("Additive").Icon("icon/gem").Add("Glow").Image("ui/glow", kGold).Additive();
}

void AddTexts(Widget cell) {
    cell.Column({.spacing = 4, .controlWidth = true, .controlHeight = true, .expandWidth = true});
    cell.Add("Title")
        .Text("Quorvane", {.size = 56, .font = "font/display"})
        .Gradient(Color::Hex(0xFFF5C7), Color::Hex(0xD19433))
        .Shadow(kBlack, {0, -4});
    cell.Add("Outlined").Text("Blåbærgrød × ✓ ★ ▲ → ♛", {.size = 28}).Outline({0.6f, 0, 0, 1});
    cell.Add("Rich").Text("<b>Bold</b>, <i>italic</i>, <u>underlined</u>, <color=#5AE05A>green</color> and "
                          "<size=70%>small</size> words wrap.",
                          {.size = 24, .align = Align::Left});
    cell.Add("Cut").Text("This line is far too long for its narrow box",
                         {.size = 24, .wrap = false, .overflow = TextOverflow::Ellipsis});
    cell.Add("Shrunk").Text("This one shrinks until it fits its box", {.size = 40, .minSize = 12, .wrap = false});
}

void AddControls(Widget cell) {
    cell.Add("On").TopLeft({180, 76}).Sliced("ui/button_green").Button().Label("ON");
    cell.Add("Off").TopRight({180, 76}).Sliced("ui/button_green").Button().Interactable(false).Label("OFF");
    Widget track = cell.Add("Slider").AlongMiddle(22, 15).Sliced("ui/bar_track");
    // The slider is given only the fill and the handle to drive, so the areas round them hold the
    // insets: 2 for the fill, and 20 at the sides for the handle, which keeps its width of 44
    // about within the track.
    Widget fill = track.Add("Fill Area").Stretch(2).Add("Fill").Stretch().Sliced("ui/bar_yellow");
    Widget handle = track.Add("Handle Area").Stretch({20, 0}).Add("Handle").Size({44, 44}).Icon("ui/slider_handle");
    track.Slider(fill, handle).With<Slider>().SetValue(0.4f);
    InputField& field = cell.Add("Input").AlongBottom(60).Sliced("ui/inset").InputField().With<InputField>();
    field.SetText("A name much longer than its field is wide");
    field.Focus();
}

void AddList(Widget cell) {
    Widget list = cell.ScrollContent().Column({.spacing = 6, .controlWidth = true, .expandWidth = true}).FitHeight();
    for (int i = 1; i <= 12; ++i) list.Add("Row").Preferred({-1, 64}).Sliced("ui/row").Label(fmt::format("Row {}", i));
    // 1 is the top of the list, so 0.8 has scrolled down by a fifth of the range, which leaves Row
    // 4 in view and Row 12 below it.
    cell.With<ScrollView>().SetNormalizedPosition(0.8f);
}

void AddMasks(Widget cell) {
    // The art is 320 wide against a circle of 180, so the mask has something to cut.
    cell.Add("Round").Left({180, 180}).Image("ui/circle").Mask(false).Add("Art").Size({320, 180}).Image("ui/backdrop");
    cell.Add("Faded").Right({180, 180}).Group(0.4f).Sliced("ui/slot_legendary").Label("40%");
}

void AddParticles(Widget cell) {
    // Assigning the settings as a whole gives a field not named here its default. Alpha is 1 at
    // half of a particle's life and 0 at its end.
    cell.With<ParticleEmitter>().Settings() = {.looping = true,
                                               .playOnCreate = true,
                                               .rate = 80,
                                               .shape = EmitterShape::Hemisphere,
                                               .speedRange = {90, 160},
                                               .sizeRange = {14, 30},
                                               .gravity = 200,
                                               .colorA = kGold,
                                               .alphaOverLife = {{0.5f, 1}, {1, 0}}};
}

// Builds eight cells in two rows of four: four times 440 and three gaps of 24 make 1832 across,
// and the rows make 824 down. The order of the calls is the order in the grid.
Widget BuildGallery() {
    Widget root = Widget::Overlay("Gallery", 0).Canvas(0, Canvas::kExpand);
    root.Add("Backdrop").Image("ui/backdrop").Aspect(16.0f / 9, AspectMode::CoverParent);
    Widget grid = root.Add("Cells").Stretch().Grid(
        {.cell = {440, 400}, .spacing = {24, 24}, .columns = 4, .align = Align::Center});
    // Returns the body and not the panel, so that contents stay clear of the title, which ends 64
    // below the panel's top while the body begins at 80.
    const auto cell = [&](const char* title) {
        Widget panel = grid.Add(title).Sliced("ui/panel");
        panel.Add("Title").AlongTop(50, -14).Text(title, {.size = 30, .bold = true, .color = kGold});
        return panel.Add("Body").Stretch({28, 80, 28, 30});
    };
    AddImages(cell("Images"));
    AddTexts(cell("Texts"));
    AddControls(cell("Controls"));
    AddList(cell("List"));
    AddMasks(cell("Masks"));
    AddParticles(cell("Particles"));
    Templates::Build(Json::Parse(kFromAFile).value(), cell("From a file").Get(), "gallery");
    // The capture is taken last, when the other cells are in the tree, at 16:9 like the backdrop.
    cell("Blurred capture").RawImage(Texture::Blurred(Canvas::Capture(384, 216), 384, 216));
    return root;
}

using GalleryTest = test::GameTest;

TEST_F(GalleryTest, ShowsTheSameTextsAtEveryScreenShape) {
    BuildGallery();
    game.Wait(1.2);
    // Read at the size that the fixture starts with, as the measure for the sizes below. Rows
    // scrolled out of view are not among the texts.
    const std::vector<std::string> texts = game.Texts();
    EXPECT_THAT(texts, testing::AllOf(testing::Contains("Row 4"), testing::Not(testing::Contains("Row 12"))));
    for (const WindowSize size : {WindowSize{1280, 720}, {1920, 1080}, {2400, 1080}, {1024, 768}}) {
        game.Resize(size);
        game.Wait(0.1);
        EXPECT_EQ(game.Texts(), texts);
        Shot(fmt::format("gallery_{}x{}", size.width, size.height));
    }
}

TEST_F(GalleryTest, OrderMasksFillsAndFadesReachThePixels) {
    Widget root = Widget::Overlay("Root", 1);
    root.Add("Ground").Stretch().Image(kBlue);
    // Its canvas 0 lies under the root's 1, so the ground hides it although it was added later.
    root.Add("Sunk").Box(0, 0, 200, 200).Image(kRed).Canvas(0);
    // The red runs from x 200 to 400, and the clip ends it at 300.
    root.Add("Clipped").Box(200, 0, 100, 200).Clip().Add("Wide").Left({200, 200}).Image(kRed);
    root.Add("Round").Box(400, 0, 200, 200).Image("ui/circle").Mask(false).Add("Art").Stretch().Image(kRed);
    // A quarter turn fills x above 700 with y below 100, so of its three points only (790, 10) is
    // red.
    root.Add("Sector").Box(600, 0, 200, 200).Image(kRed).Filled(FillMethod::Clockwise, 0.25f);
    // Half of red over blue gives a red of 0.5.
    root.Add("Faded").Box(800, 0, 200, 200).Group(0.5f).Add("Art").Stretch().Image(kRed);

    const Bitmap picture = game.Picture();
    const std::pair<Vec2, float> reds[] = {{{100, 100}, 0}, {{250, 100}, 1}, {{350, 100}, 0},
                                           {{500, 100}, 1}, {{405, 5}, 0},   {{790, 10}, 1},
                                           {{650, 50}, 0},  {{750, 150}, 0}, {{900, 100}, 0.5f}};
    for (const auto& [at, red] : reds) {
        // Bitmap rows run against the y of the boxes, so y 10 is read from row 1069; this needs a
        // picture 1080 high.
        EXPECT_NEAR(picture.At(RoundToInt(at.x), 1079 - RoundToInt(at.y)).r, red, 0.02) << at.x << "," << at.y;
    }
}

}  // namespace
}  // namespace qv
