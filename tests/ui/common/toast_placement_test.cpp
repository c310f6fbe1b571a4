#include "engine/scene/scenes.h"
#include "engine/ui/ui.h"
#include "menu/menu_fixture.h"
#include "ui/common/toast.h"

namespace qv::test {
namespace {

class ToastPlacement : public MenuTest {
protected:
    static Rect Bubble() { return Scenes::Find("Toast/ToastBubble")->WorldRect(); }

    // From the top edge, in the bubble's own units.
    static float BubbleTop() { return -Scenes::Find("Toast/ToastBubble")->Position().y; }

    static std::vector<Rect> TextsBesideTheToast() {
        std::vector<Rect> texts;
        for (const VisibleText& text : Canvas::VisibleTexts()) {
            if (text.node->Path().rfind("Toast", 0) != 0) texts.push_back(text.screenRect);
        }
        return texts;
    }

    void ExpectClearOfEveryText(const std::string& where) {
        for (const Rect& text : TextsBesideTheToast()) EXPECT_FALSE(Bubble().Overlaps(text)) << where;
    }
};

TEST_F(ToastPlacement, StandsInItsUsualPlaceOverAnEmptyScreen) {
    Scenes::Register("Empty", [] {});
    game.Load("Empty");
    Toast::Show("Saved");
    game.Wait(0.6);
    EXPECT_FLOAT_EQ(BubbleTop(), 150);
}

TEST_F(ToastPlacement, StepsDownOffTheTitlesOfTheScreenBelow) {
    OpenMenu();
    Toast::Show("Daily rewards are ready");
    game.Wait(0.6);
    ExpectClearOfEveryText("over the main menu");
    Shot("toast-menu");

    Press("@SettingsButton");
    Toast::Show("Settings saved");
    game.Wait(0.6);
    EXPECT_GT(BubbleTop(), 150);
    ExpectClearOfEveryText("over the settings");
    Shot("toast-settings");
}

}  // namespace
}  // namespace qv::test
