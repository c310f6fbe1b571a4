/*
 * Checks what a caller of the store may rely on, first with the desktop store, which sells
 * nothing, then with a scripted one installed in its place. Store::Current is shared by the whole
 * process, so a test that installs a store has to put another back before it ends. The last test
 * gives the scripted store a ledger file and installs it several times over the same file to play
 * successive runs of the game.
 */
#include "platform/store.h"

#include <gtest/gtest.h>

#include "support/scripted_store.h"
#include "support/temp_folder.h"

namespace qv {
namespace {

// For purchases that are answered by the time Buy returns. A purchase left hanging must be looked
// at through IsCompleted instead, as there is no result to take yet.
Store::Purchase Bought(Task<Store::Purchase> task) {
    EXPECT_TRUE(task.IsCompleted());
    return task.Result();
}

TEST(StoreTest, TheDesktopStoreTakesNoMoneyAndSaysSo) {
    const auto store = Store::Current();
    EXPECT_FALSE(store->CanPurchase());
    EXPECT_EQ(store->LocalizedPrice("com.quorvane.welcome"), "");

    const Store::Purchase answer = Bought(store->Buy("com.quorvane.welcome"));
    // A refusal is an ordinary answer that names the product, not an exception or a task left
    // waiting. Its empty transaction id means that there is nothing to finish later.
    EXPECT_EQ(answer.outcome, Store::Outcome::Failed);
    EXPECT_EQ(answer.productId, "com.quorvane.welcome");
    EXPECT_EQ(answer.errorCode, Store::kUnavailable);
    EXPECT_EQ(answer.transactionId, "");
    EXPECT_NE(answer.message.find("not available"), std::string::npos);
}

TEST(StoreTest, AScriptedStoreCompletesCancelsFailsAndHangs) {
    // Kept to show at the end that Uninstall brings back the very same store and not a new one
    // like it.
    const auto desktop = Store::Current();
    auto store = test::ScriptedStore::Install();
    EXPECT_EQ(Store::Current(), store);

    store->Complete();
    const Store::Purchase completed = Bought(Store::Current()->Buy("a"));
    EXPECT_EQ(completed.outcome, Store::Outcome::Completed);
    EXPECT_EQ(completed.transactionId, "scripted-1");

    store->Cancel();
    EXPECT_EQ(Bought(Store::Current()->Buy("b")).outcome, Store::Outcome::Cancelled);
    store->Fail("card_declined", "Declined.");
    const Store::Purchase failed = Bought(Store::Current()->Buy("c"));
    EXPECT_EQ(failed.errorCode, "card_declined");
    EXPECT_EQ(failed.transactionId, "");

    store->Hang();
    // The purchase stays open until Release settles it, yet its request is already listed with the
    // others, in the order they were made.
    const Task<Store::Purchase> waiting = Store::Current()->Buy("d");
    EXPECT_FALSE(waiting.IsCompleted());
    store->Release(Store::Outcome::Deferred);
    EXPECT_EQ(store->Requests(), (std::vector<std::string>{"a", "b", "c", "d"}));

    store->Uninstall();
    EXPECT_EQ(Store::Current(), desktop);
}

TEST(StoreTest, APaidPurchaseStaysUnfinishedUntilFinishedEvenAcrossRuns) {
    test::TempFolder folder;
    const std::string ledger = folder.Path() + "/ledger.txt";
    int arrivals = 0;
    const Lifetime listener;
    Store::UnfinishedArrived().Subscribe(&listener, [&] { ++arrivals; });
    {
        auto store = test::ScriptedStore::Install(ledger);
        // The money is taken but the answer does not come, as when a game stops in the middle of a
        // purchase. The deferred one after it is not paid, so only the pack counts as unfinished.
        store->HangAfterCharging();
        const Task<Store::Purchase> never = Store::Current()->Buy("pack");
        EXPECT_FALSE(never.IsCompleted());
        store->Defer();
        Bought(Store::Current()->Buy("later"));
        ASSERT_EQ(store->Unfinished().size(), 1u);
        EXPECT_EQ(store->Unfinished()[0].productId, "pack");
        store->Uninstall();
    }
    // A purchase left open in its own run is not announced; the arrival comes when a store is
    // installed over a ledger that already holds one.
    EXPECT_EQ(arrivals, 0);

    // The next run's store delivers it again, and forgets it once finished.
    auto store = test::ScriptedStore::Install(ledger);
    EXPECT_EQ(arrivals, 1);
    ASSERT_EQ(store->Unfinished().size(), 1u);
    EXPECT_EQ(store->Unfinished()[0].outcome, Store::Outcome::Completed);
    const std::string id = store->Unfinished()[0].transactionId;
    store->Complete();
    // Numbering must carry on from the ledger. If each run began again at the first id, finishing
    // the pack would also finish the new purchase, or the wrong one.
    EXPECT_NE(Bought(Store::Current()->Buy("other")).transactionId, id);
    store->Finish(id);
    EXPECT_EQ(store->Unfinished().size(), 1u);
    store->Uninstall();
    // A third run finds the other purchase still listed and the finished pack gone.
    EXPECT_EQ(test::ScriptedStore::Install(ledger)->Unfinished()[0].productId, "other");
    // The store just installed was not kept in a variable to uninstall it by, so a plain one takes
    // its place for the tests that follow.
    Store::Current() = std::make_shared<Store>();
}

}  // namespace
}  // namespace qv
