// A screen may be destroyed at any moment. The sanitizers are the judges of these tests as much as the assertions.
#include "engine/ui/input.h"
#include "engine/ui/ui.h"
#include "support/game_test.h"

namespace qv {
namespace {

// A component whose title dies with the screen, so that late callbacks have something dead to
// touch.
class Shop : public Component {
public:
    Task<> BuyAsync(Task<> answer, bool checksLife) {
        co_await answer;
        if (checksLife && !IsAlive()) co_return;
        title->SetText("Bought");
    }

    // The counter is shared because the test reads it after the shop and its routine are gone.
    Routine Count(std::shared_ptr<int> steps) {
        co_await Animate(10, [this, steps](float) {
            title->SetText(std::to_string(++*steps));
            if (*steps == 3) GetNode().DestroyNow();
        });
    }

    Ref<Text> title;

protected:
    void OnCreate() override { title = Widget(this).Add("Title").Text("Shop"); }
};

class ScreenLifetimeTest : public test::GameTest {
protected:
    Widget screen = Widget::Overlay("Shop", 0);
    // Initialized from screen, so it must stay declared after it.
    Ref<Shop> shop = screen.With<Shop>();
};

TEST_F(ScreenLifetimeTest, DestroyedInsideItsOwnClickHandler) {
    int later = 0;
    const Ref<Button> close = screen.Add("Close").Button(shop.Get(), [this] { screen->DestroyNow(); });
    // Subscribed after the closing handler and owned by the shop, so it must be skipped once that
    // handler has destroyed the screen.
    close->OnClick().Subscribe(shop.Get(), [&] { ++later; });
    game.Tap("@Close");
    game.Tap("960,540");
    EXPECT_FALSE(screen);
    EXPECT_EQ(later, 0);
}

TEST_F(ScreenLifetimeTest, DestroyedUnderADraggingPointerAndAFocusedField) {
    screen.Add("List").Stretch().ScrollContent().Size({0, 5000});
    // The pointer goes down and moves 200 without a release, so the list is being dragged when the
    // screen goes. The release and the typed text then arrive with nobody left to take them.
    Input::Feed({.kind = InputEvent::Kind::PointerDown, .position = {100, 100}});
    Input::Feed({.position = {100, 300}});
    test::StepFrames();
    screen.Add("Field").InputField().With<InputField>().Focus();
    screen.Destroy();
    test::StepFrames();
    Input::Feed({.kind = InputEvent::Kind::PointerUp, .position = {100, 400}});
    Input::Feed({.kind = InputEvent::Kind::Text, .text = "a"});
    test::StepFrames();
    EXPECT_FALSE(Input::WantsText());
}

TEST_F(ScreenLifetimeTest, DestroyedDuringAnAwait) {
    const CompletionSource<> answer;
    const Task<> careful = shop->BuyAsync(answer.GetTask(), true);
    const Task<> careless = shop->BuyAsync(answer.GetTask(), false);
    screen.Destroy();
    // The destruction is finished before the answer comes, so both purchases resume on a dead
    // screen: one sees that and returns, the other touches the title and its task keeps the
    // DeadReference.
    test::StepFrames(2);
    answer.TrySetResult();
    test::StepFrames();
    EXPECT_TRUE(careful.Succeeded());
    EXPECT_THROW(careless.Result(), DeadReference);
}

TEST_F(ScreenLifetimeTest, DestroyedByItsOwnRoutine) {
    const auto steps = std::make_shared<int>();
    shop->StartRoutine(shop->Count(steps));
    test::StepFrames(10);
    // Ten frames passed, but the step that destroyed the node was the last.
    EXPECT_EQ(*steps, 3);
}

TEST_F(ScreenLifetimeTest, DestroyedByOneOfItsTweens) {
    bool completed = false;
    Tween::Value(shop.Get(), 0, 1, 0.1f, [this](float) { screen->DestroyNow(); });
    // The completion callback belongs to kForever, so the shop's death alone would not silence it:
    // the tween on the dead title has to end without completing.
    const Tween fade = Tween::Fade(shop->title, 0, 0.1f).OnComplete(kForever, [&] { completed = true; });
    test::StepSeconds(1);
    EXPECT_FALSE(fade);
    EXPECT_FALSE(completed);
}

TEST_F(ScreenLifetimeTest, DestroyedDuringARaiseOfItsOwnWidgetsEvent) {
    Slider& slider = screen.Add("Slider").With<Slider>();
    int outsiders = 0;
    slider.OnValueChanged().Subscribe(shop.Get(), [this] { screen->DestroyNow(); });
    slider.OnValueChanged().Subscribe(shop.Get(), [this] { shop->title->SetText("never"); });
    // A subscriber that outlives the screen still gets its call, although an earlier one destroyed
    // the slider in the middle of the raise.
    slider.OnValueChanged().Subscribe(kForever, [&] { ++outsiders; });
    slider.SetValue(1);
    test::StepFrames();
    EXPECT_EQ(outsiders, 1);
}

}  // namespace
}  // namespace qv
