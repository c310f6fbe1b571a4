/*
 * Drives the toast and the shared system popups as a player would, through taps and visible text,
 * and checks the controller's state between steps. The network popup is one shared surface with a
 * current owner: calls that name no owner act for the default one, and a battle start can take the
 * popup from it. The update popup outranks both, and a required update gives way to nothing here.
 * Waits let a popup's minimum display times and fades pass, so their lengths are part of what is
 * tested.
 */
#include <functional>

#include "app/update/version_update_service.h"
#include "core/records/title_config.h"
#include "engine/ui/ui.h"
#include "platform/device.h"
#include "support/game_test.h"
#include "ui/common/localization_manager.h"
#include "ui/common/overlay_registry.h"
#include "ui/common/system_popup_controller.h"
#include "ui/common/system_popup_view.h"
#include "ui/common/toast.h"

namespace qv {
namespace {

using namespace SystemPopupController;
using SystemPopupsTest = test::GameTest;
using ToastTest = test::GameTest;

// With both versions set, the minimum of 2.0.0 is the one that the required dialog names. The
// message has outer spaces and a tag that is never closed, which must show as plain characters.
const TitleConfig kConfig{.minRequiredVersion = "2.0.0",
                          .latestVersion = "2.1.0",
                          .androidStoreUrl = "https://store.example/quorvane",
                          .updateMessage = " New <b>heroes "};

TEST_F(ToastTest, ANewMessageTakesTheBubbleAndFadesOnRealTime) {
    // With game time stopped, the bubble can appear and fade only if it runs on real time.
    Time::SetScale(0);
    const int first = Toast::ShowTracked("Saved");
    // No frame has run since the call, so the message is accepted but not yet presented.
    EXPECT_FALSE(Toast::HasRenderedPresentation(first));
    game.Wait(0.5);
    EXPECT_TRUE(Toast::HasRenderedPresentation(first));

    // Shown for 1 second: the waits of 0.5 and 1.5 below add up to 2, which leaves time for the
    // fade as well.
    Toast::Show("Energy refill price changed. Open it again to confirm the current price, <b>which may be higher.", 1);
    game.Wait(0.5);
    EXPECT_FALSE(Toast::HasRenderedPresentation(first));
    EXPECT_TRUE(Sees("<b>which"));
    Shot("toast");
    game.Wait(1.5);
    EXPECT_FALSE(Sees("Energy refill"));
}

TEST_F(SystemPopupsTest, RetryLocksItselfUntilItsOwnerAnswers) {
    int retries = 0;
    ShowNetwork([&] { ++retries; });
    EXPECT_TRUE(OverlayRegistry::IsOpen(OverlayKind::NetworkPopup));
    game.Tap("RETRY");
    // The button is locked while it checks, so this second tap must not reach the callback and the
    // count stays at 1.
    game.Tap("CHECKING...");
    EXPECT_EQ(retries, 1);
    // The battle start does not own this popup, so its answer must leave the check running; the
    // default owner's answer below ends it.
    SetNetworkChecking(false, BattleStartOwner);
    EXPECT_TRUE(Sees("CHECKING..."));
    SetNetworkChecking(false);
    game.Wait(0.9);
    Shot("network_en");
    game.Tap("RETRY");
    EXPECT_EQ(retries, 2);
    HideNetwork();
    EXPECT_FALSE(IsNetworkVisible());
}

// The service down: a retry fails at once, yet the player sees it try and then hears that it failed, also where the
// failure opens the popup again, before or after its check ends, as the connectivity monitor does when its probe
// finds no service.
TEST_F(SystemPopupsTest, ARetryThatFailsSaysSo) {
    enum class Failure { EndsTheCheck, OpensAgainAfter, OpensAgainBefore };
    for (const Failure failure : {Failure::EndsTheCheck, Failure::OpensAgainAfter, Failure::OpensAgainBefore}) {
        SCOPED_TRACE(static_cast<int>(failure));
        const bool opensAgain = failure != Failure::EndsTheCheck;
        int retries = 0;
        // A std::function, since the lambda passes itself back to ShowNetwork. It refers to locals
        // of this pass, so the popup is hidden before the pass ends.
        std::function<void()> retry = [&] {
            ++retries;
            if (failure == Failure::OpensAgainBefore) ShowNetwork(retry);
            SetNetworkChecking(false);
            if (failure == Failure::OpensAgainAfter) ShowNetwork(retry);
        };
        ShowNetwork(retry);
        game.Tap("RETRY");
        EXPECT_EQ(retries, 1);
        // The callback has already ended its check by now, yet the checking state must stay long
        // enough to be read.
        EXPECT_TRUE(Sees("Trying to reach the game servers"));
        EXPECT_TRUE(Sees("CHECKING..."));
        game.Wait(0.9);
        EXPECT_TRUE(Sees("The game servers are still out of reach"));
        if (opensAgain) ShowNetwork(retry);
        EXPECT_TRUE(Sees("The game servers are still out of reach")) << "a failure found again keeps the word";
        Shot("network_still_out");
        game.Tap("RETRY");
        EXPECT_EQ(retries, 2);
        EXPECT_TRUE(Sees("CHECKING..."));
        HideNetwork();
        game.Wait(0.1);
    }
}

TEST_F(SystemPopupsTest, ABattleStartTakesThePopupOverAndKeepsIt) {
    LocalizationManager::SetLanguage(AppLanguage::Danish);
    ShowNetwork([] { FAIL(); });
    Shot("network_da");
    // The blank message falls back to the popup's own text in the current language, as the Danish
    // line below shows.
    EXPECT_TRUE(TryShowRetry("Battle interrupted", " ", "AGAIN", [] { HideNetwork(BattleStartOwner); }));
    // While the battle start holds the popup, the default owner can neither replace its button nor
    // hide it; only the handler of AGAIN, naming the right owner, closes it.
    ShowNetwork([] { FAIL(); });
    HideNetwork();
    EXPECT_TRUE(Sees("Kontrollér din internetforbindelse"));
    game.Tap("AGAIN");
    EXPECT_FALSE(IsNetworkVisible());
}

TEST_F(SystemPopupsTest, AnOptionalUpdateCanBePutOff) {
    // Without a minimum version the update is only offered, and choosing later stops the same
    // offer from being made again.
    const TitleConfig config{.latestVersion = "2.1.0"};
    ShowNetwork({});
    LocalizationManager::SetLanguage(AppLanguage::Danish);
    ASSERT_TRUE(VersionUpdateService::ShouldOfferOptional(&config));
    ShowVersionUpdate(&config, false);
    EXPECT_FALSE(IsNetworkVisible());
    Shot("update_da");
    game.Tap("SENERE");
    EXPECT_FALSE(IsVersionUpdateVisible());
    EXPECT_FALSE(VersionUpdateService::ShouldOfferOptional(&config));
}

TEST_F(SystemPopupsTest, ARequiredUpdateStaysAndOpensTheStore) {
    ShowVersionUpdate(&kConfig, true);
    // Neither the call that closes an optional update nor a battle's retry popup may displace a
    // required one.
    CloseOptionalUpdate();
    EXPECT_FALSE(TryShowRetry("", "", "", {}));
    EXPECT_TRUE(Sees("Version 2.0.0 or newer"));
    EXPECT_TRUE(Sees("New <b>heroes"));
    EXPECT_FALSE(Sees("LATER"));
    Shot("update_en");
    // Each tap records one more link, 1 and then 2, so the button must keep working after its
    // first use.
    for (const size_t opened : {1u, 2u}) {
        game.Tap("@Button_Update");
        game.Wait(1);
        EXPECT_EQ(Links::Recorded().size(), opened);
    }
    EXPECT_TRUE(IsRequiredUpdateVisible());
}

TEST_F(SystemPopupsTest, AMalformedTemplateGivesAWorkingPlainDialog) {
    // The network popup's resource stands in for a malformed one: it lacks the update layout, so
    // the builder logs this and makes a plain dialog whose button must still work.
    const SystemPopupView view = SystemPopupView::BuildUpdate(Node::Create("Host"), NetworkPrefabPath);
    EXPECT_TRUE(test::WasLogged("Update popup resource is missing or malformed"));
    bool pressed = false;
    view.primary->SetHandler(kForever, [&] { pressed = true; });
    view.primaryLabel->SetText("UPDATE");
    game.Tap("UPDATE");
    EXPECT_TRUE(pressed);
}

}  // namespace
}  // namespace qv
