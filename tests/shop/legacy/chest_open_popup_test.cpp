// The chest open popup, which no screen opens: on the device it opens only a chest that is there, and on the server it
// repeats one request until it is settled.
#include "shop/legacy/chest_open_popup.h"
#include "core/definitions/item_database.h"
#include "core/profile/trusted_profile_snapshot.h"
#include "core/records/shop_records.h"
#include "engine/ui/ui.h"
#include "support/signed_in_game_test.h"
#include "support/tracked_events.h"

namespace qv::test {
namespace {

// Counts in `closed` how often the popup reports that it was closed. The popup lives on `screen`,
// and Open() returns a reference to it after a short wait so that its buttons can be tapped.
class ChestOpenPopupTest : public SignedInGameTest {
protected:
    legacy::ChestOpenPopup& Open() {
        legacy::ChestOpenPopup& popup = legacy::ChestOpenPopup::Create(screen);
        popup.Show(chest, [this] { ++closed; });
        game.Wait(0.2);
        return popup;
    }
    void Tap(const std::string& target) {
        game.Tap(target);
        game.Wait(0.5);
    }

    const ItemData* chest = ItemDatabase::GetByItemName("Silver Chest");
    Widget screen = Widget::Overlay("Inventory", 0);
    int closed = 0;
    TrackedEvents events;
};

TEST_F(ChestOpenPopupTest, OnTheDeviceAChestThatIsNotThereGivesNothing) {
    const std::string before = ToJsonText(*profile);
    Open();
    Tap("OPEN");
    EXPECT_EQ(ToJsonText(*profile), before);
    EXPECT_EQ(events.Count("chest_opened"), 0);

    // The popup is still open after the refusal, so adding the chest and tapping OPEN again is
    // enough; no new popup is needed.
    profile->AddItem(chest->itemName, 1);
    Tap("OPEN");
    EXPECT_EQ(profile->GetItemCount(chest->itemName), 0);
    EXPECT_GT(profile->gold, 0);
    EXPECT_EQ(events.Last("chest_opened")["source"], "inventory");
    Shot("chest_open_popup");
    Tap("OK");
    EXPECT_EQ(closed, 1);
}

// The first request throws and the second succeeds. Both must carry the same request id, so the
// retry resumes the first open instead of starting another.
TEST_F(ChestOpenPopupTest, OnTheServerOneRequestIsRepeatedUntilItsDropsAreShownGoldFirst) {
    GoOnline();
    auto& server = backend->On(&IBackendService::RequestOpenChest);
    server.Throw("No network.");
    Open();
    Tap("OPEN");
    EXPECT_TRUE(Sees("Connection interrupted. Tap OPEN to resume."));

    auto snapshot = std::make_shared<TrustedProfileSnapshot>();
    snapshot->success = true;
    snapshot->gold = 100;
    snapshot->gems = 5;
    // The drops arrive as gems, ore, gold, so the expected order on screen can't come from simply
    // keeping the server's order.
    server.Answer({.success = true,
                   .chestItemKey = chest->itemName,
                   .drops = {{.amount = 5, .isGems = true},
                             {.key = "UpgradeIronOre", .amount = 2},
                             {.amount = 100, .isGold = true}},
                   .trustedProfile = snapshot});
    Tap("OPEN");
    ASSERT_EQ(server.Calls(), 2);
    EXPECT_EQ(server.Request(1).requestId, server.Request(0).requestId);
    // The snapshot sets the gold. If the drop were added as well, it would be 200.
    EXPECT_EQ(profile->gold, 100);
    EXPECT_TRUE(Sees("OK"));
    const Widget grid = screen.Find("ChestOpenPopup");
    std::vector<std::string> order;
    // Collects the amounts in the order the child texts are visited. The three amounts differ, so
    // each text identifies its drop: 100 gold, 5 gems, 2 ore.
    for (const Text* text : grid->GetComponentsInChildren<Text>()) {
        if (text->GetText() == "100" || text->GetText() == "5" || text->GetText() == "2")
            order.push_back(text->GetText());
    }
    EXPECT_EQ(order, (std::vector<std::string>{"100", "5", "2"}));
    EXPECT_EQ(events.Count("chest_opened"), 1);
}

}  // namespace
}  // namespace qv::test
