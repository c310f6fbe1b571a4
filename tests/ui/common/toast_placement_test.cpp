#include <gmock/gmock.h>

#include "engine/scene/scenes.h"
#include "engine/ui/ui.h"
#include "menu/menu_fixture.h"
#include "support/toast_cover.h"
#include "ui/common/confirm_popup.h"
#include "ui/common/popup_frame.h"
#include "ui/common/system_popup_controller.h"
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

// The bubble keeps off a button's face, as off a text, and may touch its rim: over the bare screen, and in a popup that
// opens beneath a message already in its place, as the guild's settings do over the word that an announcement was
// saved.
TEST_F(ToastPlacement, KeepsOffButtonsAlsoOfAPopupThatOpensBeneathIt) {
    const auto face = [](const Widget& button) { return button->WorldRect().Expanded(-10); };
    Scenes::Register("Empty", [] {});
    game.Load("Empty");
    const Widget screen = Widget::Overlay("Screen", 100);
    const Widget usual = screen.Add("Usual").Top({300, 90}, {0, -160}).Sliced("ui/button_green");
    usual.Button(screen.AsOwner(), [] {});
    Toast::Show("Announcement updated");
    game.Wait(0.6);
    EXPECT_FALSE(Bubble().Overlaps(face(usual)));

    const Widget popup = screen.Add("Popup").Top({300, 90}, {0, -BubbleTop() - 10}).Sliced("ui/button_red");
    popup.Button(screen.AsOwner(), [] {});
    game.Wait(0.5);
    EXPECT_FALSE(Bubble().Overlaps(face(popup)));
    EXPECT_FALSE(Bubble().Overlaps(face(usual)));
    Shot("toast-beside-buttons");
}

// A popup drawn over the bubble would hide part of it: the message stands wholly clear of the popup's panel, here below
// it, over the dimmed screen.
TEST_F(ToastPlacement, StandsWhollyClearOfAPopupDrawnOverIt) {
    OpenMenu();
    SystemPopupController::ShowRetry("", "", "", [] {});
    game.Wait(0.3);
    Toast::Show("Battle could not start: The previous Arena result is still being verified. Please try again.");
    game.Wait(0.6);
    const Node* panel = Scenes::Find("Popup_NetworkError/Popup");
    ASSERT_TRUE(panel);
    EXPECT_FALSE(Bubble().Overlaps(panel->WorldRect()));
    Shot("toast-under-network-popup");
    SystemPopupController::HideNetwork("");
}

// A popup that opens over a message already in its place, as the raid's entry does once the status it checked comes,
// would hide it but for an edge: the message moves wholly clear of it.
TEST_F(ToastPlacement, MovesClearOfAPopupThatOpensOverIt) {
    OpenMenu();
    Toast::Show("Checking raid status...", 2.5);
    game.Wait(0.8);
    ConfirmPopup::Show({.title = "FIND A GUILD", .message = "Join a guild to fight its raid boss."});
    game.Wait(0.6);
    const Node* panel = Scenes::Find("ConfirmPopup/Popup");
    ASSERT_TRUE(panel);
    EXPECT_FALSE(Bubble().Overlaps(panel->WorldRect()));
    Shot("toast-under-a-late-popup");
}

// A popup in the screen's own canvas, under the bubble, is no less a popup: the message keeps off its frame, its title
// and its buttons, below it where there is room and over it where only its title leaves some (the skill popup's, whose
// banner rises less than the ribbon), whether its dimmer is a dark layer or a blurred picture of the screen.
TEST_F(ToastPlacement, KeepsOffTheFrameOfAPopupDrawnUnderIt) {
    struct Case {
        const char* name;
        Vec2 size;
        float drop;
        bool blurred;
        bool banner;
    };
    const Case cases[] = {{"room below", {810, 840}, 0, false, false},
                          {"room over the title only", {830, 890}, -14, false, true},
                          {"behind a blurred backdrop", {810, 840}, 0, true, false}};
    Scenes::Register("Empty", [] {});
    for (const Case& each : cases) {
        game.Load("Empty");
        const Widget screen = Widget::Overlay("Screen", 100);
        const Widget dimmer = screen.Add("Popup").Stretch();
        if (each.blurred) {
            dimmer.RawImage({}, {0.2f, 0.2f, 0.25f, 1});
        } else {
            dimmer.Image({0, 0, 0, 0.8f});
        }
        const Widget panel = PopupFrame::Dress(dimmer.Add("Panel").Centered(each.size, {0, each.drop}));
        if (each.banner) {
            panel.Add("Banner").Top({600, 92}, {0, 34}).Sliced("ui/banner_blue");
        } else {
            PopupFrame::TitleBand(panel, "QUICK SHOT");
            PopupFrame::CloseButton(panel, [] {});
        }
        panel.Add("Text").Stretch({60, 200, 60, 160}).Text("What the skill does, at length.", {.size = 30});
        for (const float x : {-243.0f, 0.0f, 243.0f}) {
            panel.Add("Button").Bottom({230, 88}, {x, 46}).Button("ui/button_green", screen.AsOwner(), [] {});
        }
        Toast::Show("Not enough tomes for the next level.");
        game.Wait(0.6);
        EXPECT_THAT(WhatTheToastCovers(*dimmer), testing::IsEmpty()) << each.name;
        Shot(fmt::format("toast-popup-{}", std::distance(cases, &each)));
    }
}

// A message that announced another screen still stands when it arrives, and looks for its place again there.
TEST_F(ToastPlacement, FindsItsPlaceAgainOnTheScreenThatOpensBeneathIt) {
    Scenes::Register("Empty", [] {});
    Scenes::Register("Titled", [] {
        Widget::Overlay("Header", 100).Add("Title").Top({1000, 120}, {0, -130}).Text("A LONG TITLE", {.size = 70});
    });
    game.Load("Empty");
    Toast::Show("Checking the status...", 2);
    game.Wait(0.8);
    EXPECT_FLOAT_EQ(BubbleTop(), 150);
    game.Load("Titled");
    game.Wait(0.6);
    ASSERT_TRUE(Sees("A LONG TITLE"));
    EXPECT_GT(BubbleTop(), 150);
    ExpectClearOfEveryText("over the new screen");
}

}  // namespace
}  // namespace qv::test
