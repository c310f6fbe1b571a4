/*
 * Covers the currency and energy counters in the top bar, from pure number formatting to the guide
 * that points at the energy plus. The fixture puts a bar on a canvas, and the tests change the
 * profile directly and let frames pass, since the bar picks up new values by itself. Taps then
 * check where the title and the plus buttons lead.
 */
#include "ui/common/resource_bar.h"

#include "economy/energy_refill_button.h"
#include "engine/scene/scenes.h"
#include "engine/ui/ui.h"
#include "support/signed_in_game_test.h"
#include "tutorial/energy_onboarding.h"
#include "tutorial/tutorial_popup.h"
#include "tutorial/tutorial_state.h"
#include "ui/common/top_bar.h"

namespace qv {
namespace {

class ResourceBarTest : public test::SignedInGameTest {
protected:
    // Members are initialised before this body runs, so root already exists here. The gold of 100
    // is the value that the counting test starts from.
    ResourceBarTest() {
        profile->gold = 100;
        profile->gems = 2450;
        root.Add("Backdrop").Stretch().Image("ui/backdrop");
    }

    Widget AddBar(const char* title = "Hero Collection") {
        return TopBar::Add(root, title, kForever, [this] { ++backs; });
    }

    Widget root = Widget::Overlay("Canvas", 0);
    int backs = 0;
};

TEST(ResourceBarNumbersTest, ShortForms) {
    // Short forms cut off and never round up: 14500 is "14K", and 999999 stays "999K" where
    // rounding would claim a million. Numbers below ten thousand are written in full.
    const std::pair<int64_t, const char*> cases[] = {{-12345, "-12K"}, {9999, "9,999"}, {14500, "14K"},
                                                     {999999, "999K"}, {1000000, "1M"}, {2450000, "2.45M"}};
    for (const auto& [value, text] : cases) EXPECT_EQ(ResourceBar::FormatNumber(value), text);
}

TEST(ResourceBarNumbersTest, CountingAlwaysMovesAndNeverOvershoots) {
    EXPECT_EQ(ResourceBar::MoveTowardsWhole(5, 9, -1), 6);
    // A fractional step is rounded up to a whole one: 2.1 becomes 3, so 5 moves to 2. A step below
    // one still moves by one, and a huge step stops at the target.
    EXPECT_EQ(ResourceBar::MoveTowardsWhole(5, -9, 2.1), 2);
    EXPECT_EQ(ResourceBar::MoveTowardsWhole(5, 9, 1e30), 9);
    // The distance between these limits does not fit in a signed 64-bit integer, so a plain
    // subtraction would overflow.
    EXPECT_EQ(ResourceBar::MoveTowardsWhole(INT64_MAX, INT64_MIN, 1), INT64_MAX - 1);
}

TEST_F(ResourceBarTest, CountsTowardsTheProfileAndLeadsToTheShop) {
    Scenes::Register("Shop", [] {});
    const Widget bar = AddBar();
    profile->gold = 9100;
    profile->maxEnergy = profile->energy = 30;
    game.Wait(0.3);
    // After 0.3 seconds the counter must still be on its way from 100, which shows that it counts
    // and does not jump.
    EXPECT_FALSE(Sees("9,100"));
    game.UntilText("9,100", 5);
    profile->maxEnergy = 32;
    // The title is part of the back button, so tapping the words has to count as going back.
    game.Tap("Hero Collection");
    EXPECT_TRUE(Sees("30/32"));
    EXPECT_EQ(backs, 1);
    EXPECT_FALSE(bar["ResourceBar/PvP"]->IsActive());
    Shot("top_bar");
    game.Tap("@Coin/Button_Add");
    game.UntilScene("Shop", 2);
}

TEST_F(ResourceBarTest, TheTitleAndAllCountersFitAnyScreen) {
    profile->clearedStages = {"2-10"};
    profile->pvpDailyAttacks = 9;
    GoOnline();
    const Widget bar = AddBar("Vault of the Sunken Sun");
    game.Wait(0.1);
    EXPECT_TRUE(Sees("--/5"));
    // A very wide, a 4:3 and a square window squeeze the bar differently; in all three the long
    // title must end before the energy counter begins.
    for (const WindowSize size : {WindowSize{2520, 1080}, WindowSize{1024, 768}, WindowSize{900, 900}}) {
        game.Resize(size);
        game.Wait(0.1);
        Shot("top_bar_" + std::to_string(size.width));
        EXPECT_LT(bar["Button_Back/Text_Title"]->WorldRect().Right(), bar["ResourceBar/Energy"]->WorldRect().Left());
    }
}

TEST_F(ResourceBarTest, RunningLowPointsAtTheEnergyPlusOnce) {
    profile->tutorialStep = TutorialState::STEP_COMPLETE;
    profile->tutorialComplete = true;
    AddBar();
    // With full tutorial progress and energy not yet low, the guide has to keep quiet, so its
    // later appearance is due to the drop to 4.
    game.Wait(2);
    EXPECT_FALSE(TutorialPopup::IsShowing());
    profile->energy = 4;
    game.UntilText("Running low on Energy?", 5);
    game.Wait(2);
    Shot("energy_intro");
    EXPECT_TRUE(EnergyOnboarding::IntroDone());
}

// The question that the guide's own pointer opens stands alone, and the guide is back once it is answered.
TEST_F(ResourceBarTest, TheRefillQuestionStandsAloneOverTheEnergyGuide) {
    profile->tutorialStep = TutorialState::STEP_COMPLETE;
    profile->tutorialComplete = true;
    AddBar();
    game.Wait(2);
    profile->energy = 4;
    game.UntilText("Running low on Energy?", 5);
    game.Wait(1);
    // The guide must let this tap through to the button it points at, then hide while the question
    // is open.
    game.Tap("@Energy/Button_Add");
    game.UntilText("ENERGY REFILL", 2);
    game.Wait(0.5);
    Shot("energy_refill_over_guide");
    EXPECT_FALSE(game.Sees("Running low on Energy?"));
    game.Tap("CANCEL");
    game.Wait(0.5);
    EXPECT_TRUE(Sees("Running low on Energy?"));
}

TEST_F(ResourceBarTest, AnArenaPillWithoutAPlusBorrowsTheEnergyOnesLookOnly) {
    const Widget host = root.Add("Counters");
    auto& bar = host.With<ResourceBar>();
    bar.energyText = host.Add("Energy").Add("Text").Text("");
    // The energy counter brings its own plus and the arena counter has none, so the bar has to
    // make Button_Add there. It may copy the picture but not the refill component, or the arena's
    // plus would offer energy.
    host["Energy"].Add("Plus").Image("ui/button_add").Button();
    bar.pvpText = host.Add("Arena").Add("Text").Text("");
    game.Wait(0.1);
    EXPECT_TRUE(host["Energy/Plus"]->GetComponent<EnergyRefillButton>());
    EXPECT_FALSE(host["Arena/Button_Add"]->GetComponent<EnergyRefillButton>());
}

}  // namespace
}  // namespace qv
