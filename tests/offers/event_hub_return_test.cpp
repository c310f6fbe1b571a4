// The menu's four shortcuts stand from the menu's first frame, on a return too, while the backend has not answered the
// statuses that only their badges and lists read.
#include <gtest/gtest.h>

#include "engine/scene/scenes.h"
#include "menu/menu_fixture.h"
#include "offers/main_menu_event_hub.h"

namespace qv {
namespace {

class EventHubReturn : public test::MenuTest {
protected:
    testing::AssertionResult ShortcutsStand() const {
        for (const char* card : {"Hub_Offers", "Hub_Tournaments", "Hub_Events", "Hub_News"}) {
            const Node* node = Scenes::Find(card);
            if (!node || !node->IsActiveInHierarchy()) return testing::AssertionFailure() << card << " is not shown";
        }
        for (const char* label : {"OFFERS", "TOURNAMENTS", "EVENTS", "NEWS"}) {
            if (!Sees(label)) return testing::AssertionFailure() << label << " is not on screen";
        }
        return testing::AssertionSuccess();
    }
};

TEST_F(EventHubReturn, TheShortcutsStandWhileTheStatusesHang) {
    auto& boss = backend->On(&IBackendService::GetWeeklyBossEventStatus);
    boss.Hang();
    game.Load("MainMenu");
    game.Wait(0.1);
    ASSERT_EQ(boss.Calls(), 1);
    EXPECT_TRUE(ShortcutsStand());
    game.Wait(2);
    game.Tap("PLAY!");
    game.UntilScene("QV_GameModes_Pro", 5);
    game.Wait(1);
    game.Tap("@Button_Home");
    game.UntilScene("MainMenu", 5);
    Shot("event_hub_return_on_arrival");
    EXPECT_TRUE(ShortcutsStand());
    game.Wait(0.4);
    Shot("event_hub_return");
    EXPECT_TRUE(ShortcutsStand());
}

}  // namespace
}  // namespace qv
