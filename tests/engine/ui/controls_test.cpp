/*
 * Feeds pointer, wheel, text and key events to a small widget tree and checks what the controls
 * make of them. A test builds its widgets under one overlay root, then feeds raw events or lets
 * the game fixture tap and drag. Results come back through the list of clicked names, subscribed
 * callbacks or the state of the nodes. Pointer positions lie in a space of 1920 by 1080 whose y
 * grows upwards.
 */
#include "engine/ui/input.h"
#include "engine/ui/ui.h"
#include "support/game_test.h"

namespace qv {
namespace {

using testing::ElementsAre;
using testing::IsEmpty;
using Kind = InputEvent::Kind;

void Feed(InputEvent event) {
    // Each event gets a frame of its own, so a press and its release are never handled in the same
    // frame.
    Input::Feed(std::move(event));
    test::StepFrames();
}

class ControlsTest : public test::GameTest {
protected:
    Widget AddButton(const Widget& parent, const std::string& name) {
        return parent.Add(name).Button(kForever, [this, name] { clicks.push_back(name); });
    }

    // Twenty rows of 100 in a view of 400 at the screen's centre.
    Ref<ScrollView> AddList(ScrollOptions options = {}) {
        Widget view = root.Add("List").Centered({400, 400});
        Widget content = view.ScrollContent(options).Column().FitHeight();
        // The rows add up to 2000 against a view of 400, which leaves 1600 to scroll.
        for (int i = 0; i < 20; ++i) AddButton(content, fmt::format("Row{}", i)).Size({400, 100});
        test::StepFrames();
        return view;
    }

    Widget root = Widget::Overlay("Root", 10);
    std::vector<std::string> clicks;
    const Vec2 centre{960, 540};
};

TEST_F(ControlsTest, ATapGoesToTheTopmostThingThatCatchesIt) {
    Widget button = AddButton(root, "Button");
    // Asks afresh at each call, with no frame stepped in between, so a change has to count at
    // once.
    const auto hit = [&] { return Canvas::HitTest(centre) ? Canvas::HitTest(centre)->Name() : ""; };
    Widget cover = root.Add("Cover").Image(kWhite);
    EXPECT_EQ(hit(), "Button");
    cover.CatchTaps();
    EXPECT_EQ(hit(), "Cover");
    button.Canvas(11);
    EXPECT_EQ(hit(), "Button");
    button.Group(1, false);
    EXPECT_EQ(hit(), "Cover");
    cover.Scale(0);
    EXPECT_EQ(hit(), "");
    // Unturned, the strip would lie at y 145 to 155 above the centre; turned, it reaches from -50
    // to 350 and covers it.
    cover.Scale({-1, 1}).Size({400, 10}).Position({0, 150}).Rotation(90);
    EXPECT_EQ(hit(), "Cover");
    // The cover stays where it was, but the window's clip does not reach down to the centre, so
    // the cover is cut away there.
    cover->SetParent(root.Add("Window").Position({0, 150}).Clip().Get(), Keep::World);
    EXPECT_EQ(hit(), "");
}

TEST_F(ControlsTest, AClickNeedsAUsableButtonUnderPressAndRelease) {
    int announced = 0;
    Button::AnyClicked().Subscribe(root.AsOwner(), [&] { ++announced; });
    Widget button = AddButton(root, "Button");
    // The face lies over the button and catches the tap, which must still count as the button's
    // click.
    button.Add("Face").CatchTaps();

    game.Drag("@Button", {300, 0});
    button.Interactable(false);
    game.Tap("@Button");
    button.Interactable(true);
    root.With<CanvasGroup>().SetInteractable(false);
    game.Tap("@Button");
    EXPECT_THAT(clicks, IsEmpty());

    root.With<CanvasGroup>().SetInteractable(true);
    game.Tap("@Button");
    EXPECT_THAT(clicks, ElementsAre("Button"));
    EXPECT_EQ(announced, 1);
}

TEST_F(ControlsTest, ADragScrollsInsteadOfClickingAndCoastsToRest) {
    const Ref<ScrollView> list = AddList();
    Feed({.kind = Kind::PointerDown, .position = centre});
    for (int step = 1; step <= 5; ++step) Feed({.position = centre + Vec2{0, 20 * step}});
    Feed({.kind = Kind::PointerUp, .position = centre + Vec2{0, 100}});
    test::StepSeconds(5);
    EXPECT_THAT(clicks, IsEmpty());
    // The pointer moved by only 100, so the rest comes from coasting.
    EXPECT_GT(list->Content()->Position().y, 200);
    EXPECT_EQ(list->Velocity(), 0);
}

TEST_F(ControlsTest, AListSpringsBackAndStopsTheWheelAtItsEnds) {
    const Ref<ScrollView> list = AddList();
    Feed({.kind = Kind::PointerDown, .position = centre});
    Feed({.position = centre - Vec2{0, 300}});
    EXPECT_THAT(list->Content()->Position().y, testing::AllOf(testing::Lt(-50), testing::Gt(-300)));
    Feed({.kind = Kind::PointerUp, .position = centre - Vec2{0, 300}});
    test::StepSeconds(1.5);
    EXPECT_NEAR(list->NormalizedPosition(), 1, 0.001);

    Feed({.kind = Kind::Wheel, .position = centre, .wheel = {0, -100}});
    EXPECT_NEAR(list->Content()->Position().y, 1600, 0.1);
    list->ScrollTo(list->Content()->At("Row7"));
    // ScrollTo has put Row7 in the middle: at 550 the view shows 550 to 950, and its centre, 750,
    // lies in that row.
    game.Tap("960,540");
    EXPECT_THAT(clicks, ElementsAre("Row7"));
}

TEST_F(ControlsTest, AListThatShrinksComesBackIntoView) {
    const Ref<ScrollView> list = AddList({.elastic = false});
    list->ScrollToEnd();
    list->Content()->DestroyChildren();
    AddButton(list->Content(), "Only");
    // Hidden by its scale, the list must still bring its content back from 1600.
    root["List"].Scale(0);
    test::StepFrames();
    EXPECT_NEAR(list->Content()->Position().y, 0, 0.01);
}

TEST_F(ControlsTest, NestedListsEachTakeTheirOwnDirection) {
    const Ref<ScrollView> list = AddList({.inertia = false});
    Widget strip = Widget(list->Content())["Row2"].ScrollContent({.axis = Axis::Horizontal, .inertia = false});
    strip.Size({2000, 0});
    game.Drag("@Row2", {-150, 0});
    game.Drag("@Row2", {0, -120});
    EXPECT_NEAR(strip->Position().x, -150, 1);
    EXPECT_NEAR(list->Content()->Position().y, 120, 1);
}

TEST_F(ControlsTest, ASliderFollowsThePointerInWholeSteps) {
    Widget track = root.Add("Slider").Centered({1000, 40});
    Widget fill = track.Add("Fill").Stretch().Image(kWhite);
    const Ref<Slider> slider = track.Slider(fill);
    slider->SetRange(0, 10);
    slider->SetWholeNumbers(true);
    std::vector<float> values;
    slider->OnValueChanged().Subscribe(kForever, [&](float value) { values.push_back(value); });

    // The track begins at x 460, so 770 is 0.31 of its 1000, which rounds to 3 of 10.
    Feed({.kind = Kind::PointerDown, .position = centre + Vec2{-190, 0}});
    EXPECT_FLOAT_EQ(fill->Size().x, 300);
    Feed({.kind = Kind::PointerUp, .position = {1900, 20}});
    // Narrowing the range pulls the value from 10 to 4 and reports it as a drag would.
    slider->SetRange(0, 4);
    EXPECT_THAT(values, ElementsAre(3, 10, 4));
}

TEST_F(ControlsTest, AnInputFieldEditsByCharactersWithinItsLimit) {
    const Ref<InputField> field = root.Add("Name").Centered({400, 60}).InputField({.placeholder = "Name", .limit = 6});
    std::string submitted;
    field->OnSubmit().Subscribe(kForever, [&](const std::string& text) { submitted = text; });
    game.Tap("Name");
    // The line break is dropped and å is the sixth character, so both exclamation marks fall away.
    Feed({.kind = Kind::Text, .text = "<b>æ\nøå!!"});
    EXPECT_THAT(game.Texts(), ElementsAre("<b>æøå"));
    // Left and Backspace remove ø, Home and Delete the opening angle bracket, which leaves four
    // characters.
    for (const Key key : {Key::Left, Key::Backspace, Key::Home, Key::Delete}) Feed({.kind = Kind::Key, .key = key});
    field->SetContent(InputContent::Password);
    EXPECT_THAT(game.Texts(), ElementsAre("••••"));
    Feed({.kind = Kind::Key, .key = Key::Enter});
    EXPECT_EQ(submitted, "b>æå");
    EXPECT_FALSE(Input::WantsText());
}

TEST_F(ControlsTest, TheBackKeyLastsOneFrame) {
    Feed({.kind = Kind::Key, .key = Key::Back});
    EXPECT_TRUE(Input::BackPressed());
    test::StepFrames();
    EXPECT_FALSE(Input::BackPressed());
}

}  // namespace
}  // namespace qv
