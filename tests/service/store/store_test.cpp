// The store's contract, the same on SQLite and on PostgreSQL.
#include "service/store/store.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>

#include "service/store/every_store.h"
#include "support/wall_time.h"

namespace qv::service {
namespace {

using test::EveryStoreTest;
using StoreContractTest = EveryStoreTest;

TEST_P(StoreContractTest, AccountsLoginsAndNamesRefuseWhatIsTaken) {
    // The refusals are answers of false, not exceptions, and the transaction stays usable after
    // each of them: the writes accepted in between are committed together at the end.
    auto tx = store->Begin();
    EXPECT_TRUE(tx->InsertAccount({"P1", "", 10}));
    EXPECT_FALSE(tx->InsertAccount({"P1", "Other", 11}));
    EXPECT_TRUE(tx->InsertAccount({"P2", "", 12}));
    EXPECT_TRUE(tx->SetDisplayName("P1", "Mira"));
    EXPECT_TRUE(tx->SetDisplayName("P1", "MIRA"));  // one's own name, in other letters
    // Names are compared without regard to case across players, so "mira" collides with the "MIRA"
    // that P1 holds by now.
    EXPECT_FALSE(tx->SetDisplayName("P2", "mira"));
    EXPECT_TRUE(tx->InsertCustomId("device-1", "P1"));
    EXPECT_FALSE(tx->InsertCustomId("device-1", "P2"));
    EXPECT_TRUE(tx->InsertEmailLogin({"mira@example.org", "mira", "P1", "$argon2id$hash"}));
    EXPECT_FALSE(tx->InsertEmailLogin({"mira@example.org", "", "P2", "$argon2id$other"}));
    tx->Commit();

    auto read = store->BeginRead();
    const std::optional<AccountRecord> account = read->FindAccount("P1");
    ASSERT_TRUE(account);
    // The spelling set last is the one kept, and none of the refused writes left a trace: the
    // creation time is still 10, not the 11 of the second insert.
    EXPECT_EQ(account->displayName, "MIRA");
    EXPECT_EQ(account->createdMs, 10);
    EXPECT_EQ(read->FindPlayerByCustomId("device-1"), "P1");
    EXPECT_EQ(read->FindPlayerByCustomId("device-2"), std::nullopt);
    EXPECT_EQ(read->FindEmailLogin("mira@example.org")->playerId, "P1");
    EXPECT_EQ(read->FindEmailLoginOfPlayer("P1")->passwordHash, "$argon2id$hash");
    EXPECT_FALSE(read->FindEmailLoginOfPlayer("P2"));
}

TEST_P(StoreContractTest, DeletingAnAccountRemovesAllThatIsOnlyItsOwn) {
    // Both players get one of everything, so a deletion that reaches too far shows up as a loss of
    // P2's.
    for (const std::string player : {"P1", "P2"}) {
        auto tx = store->Begin();
        tx->InsertAccount({player, "Name" + player, 1});
        tx->InsertCustomId("device-" + player, player);
        tx->InsertEmailLogin({player + "@example.org", "", player, "hash"});
        tx->InsertSession("ticket-" + player, {player, 100});
        tx->SaveProfile(player, {1, "{}"});
        tx->SaveUserData(player, "tutorialStep", "3");
        tx->SaveAnswer(player, "r1", {"h", "{}", 1});
        tx->AppendPlayerEvent({player, "e", "{}", 1});
        tx->SaveScore("board", {player, 5, 1, "{}"});
        // The player's id stands after a prefix here, so the row does not count as the player's
        // own, unlike a key that begins with the id.
        tx->SaveRow("guilds", {"g:" + player, "{}"});
        tx->Commit();
    }
    {
        auto tx = store->BeginForPlayer("P1");
        tx->DeleteAccount("P1");
        tx->Commit();
    }
    auto read = store->BeginRead();
    EXPECT_FALSE(read->FindAccount("P1"));
    EXPECT_FALSE(read->FindPlayerByCustomId("device-P1"));
    EXPECT_FALSE(read->FindEmailLogin("P1@example.org"));
    EXPECT_FALSE(read->FindSession("ticket-P1"));
    EXPECT_FALSE(read->LoadProfile("P1"));
    EXPECT_TRUE(read->LoadUserData("P1", {}).empty());
    EXPECT_FALSE(read->FindAnswer("P1", "r1"));
    EXPECT_FALSE(read->FindScore("board", "P1"));
    EXPECT_TRUE(read->FindRow("guilds", "g:P1"));  // shared rows are their feature's to clear
    // The other player keeps everything.
    EXPECT_TRUE(read->FindAccount("P2"));
    EXPECT_TRUE(read->FindSession("ticket-P2"));
    EXPECT_TRUE(read->LoadProfile("P2"));
    EXPECT_EQ(read->LoadUserData("P2", {}).size(), 1u);
    // Both players had a score on this board; only P2's is left to count.
    EXPECT_EQ(read->CountScores("board"), 1);
}

// Expired sessions go a bounded batch at a time, so that a backlog never holds the writer long.
TEST_P(StoreContractTest, SessionsExpireInBatchesAndEndTogetherForTheirPlayer) {
    auto tx = store->Begin();
    tx->InsertSession("old", {"P1", 100});
    tx->InsertSession("older", {"P1", 50});
    tx->InsertSession("new", {"P1", 200});
    tx->InsertSession("other", {"P2", 200});
    // The moment itself counts as expired: of the sessions ending at 50, 100 and 200, a prune at
    // 100 takes two. The limit of 1 leaves one of them to the next batch, and a result of 0 tells
    // that nothing is left to prune.
    EXPECT_EQ(tx->PruneSessions(100, 1), 1);
    EXPECT_EQ(tx->PruneSessions(100, 5), 1);
    EXPECT_EQ(tx->PruneSessions(100, 5), 0);
    EXPECT_FALSE(tx->FindSession("old"));
    EXPECT_FALSE(tx->FindSession("older"));
    ASSERT_TRUE(tx->FindSession("new"));
    EXPECT_EQ(tx->FindSession("new")->expiresMs, 200);
    EXPECT_EQ(tx->FindSession("new")->playerId, "P1");

    tx->DeleteSessionsOfPlayer("P1");
    EXPECT_FALSE(tx->FindSession("new"));
    // P2's session ends at the same moment as P1's "new" one, so only the player tells them apart.
    EXPECT_TRUE(tx->FindSession("other"));
}

TEST_P(StoreContractTest, AProfilesRevisionNeverFalls) {
    const std::string player = AddPlayer();
    {
        auto tx = store->BeginForPlayer(player);
        tx->SaveProfile(player, {5, R"({"gold":10})"});
        // The same revision may be saved again and replaces the record; only a lower one is
        // refused.
        tx->SaveProfile(player, {5, R"({"gold":20})"});
        tx->Commit();
    }
    {
        auto tx = store->BeginForPlayer(player);
        // The refusal is an exception, and the transaction is dropped uncommitted. The read below
        // therefore finds revision 5 with the gold of the second save, 20.
        EXPECT_THROW(tx->SaveProfile(player, {4, R"({"gold":30})"}), StoreError);
    }
    const std::optional<ProfileRecord> profile = store->BeginRead()->LoadProfile(player);
    ASSERT_TRUE(profile);
    EXPECT_EQ(profile->progressionRevision, 5);
    EXPECT_EQ(profile->recordJson, R"({"gold":20})");
}

TEST_P(StoreContractTest, UserDataIsReadWhollyOrByKeys) {
    auto tx = store->Begin();
    tx->SaveUserData("P1", "tutorialStep", "1");
    tx->SaveUserData("P1", "tutorialStep", "2");
    tx->SaveUserData("P1", "displayName", "Hero");
    tx->SaveUserData("P2", "tutorialStep", "9");
    using Data = std::map<std::string, std::string>;
    // An empty list of keys asks for the player's whole data, and a second save under a key
    // replaces the first. P2's value under the same key stays out.
    EXPECT_EQ(tx->LoadUserData("P1", {}), (Data{{"displayName", "Hero"}, {"tutorialStep", "2"}}));
    // A key that has no value is left out of the result instead of coming back empty.
    EXPECT_EQ(tx->LoadUserData("P1", {"tutorialStep", "missing"}), (Data{{"tutorialStep", "2"}}));
}

TEST_P(StoreContractTest, AnAnswerIsKeptOnceUnderItsRequestId) {
    {
        auto tx = store->Begin();
        tx->SaveAnswer("P1", "r1", {"hash", R"({"granted":5})", 42});
        tx->Commit();
    }
    auto tx = store->Begin();
    const std::optional<StoredAnswer> answer = tx->FindAnswer("P1", "r1");
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->requestHash, "hash");
    EXPECT_EQ(answer->answerJson, R"({"granted":5})");
    EXPECT_EQ(answer->storedMs, 42);
    // Request ids are kept per player, so another player may use the same one.
    EXPECT_FALSE(tx->FindAnswer("P2", "r1"));
    // Unlike a profile or a row, an answer is not replaced: a second save under its id throws
    // `StoreConflict`, so the answer kept first stands.
    EXPECT_THROW(tx->SaveAnswer("P1", "r1", {"other", "{}", 43}), StoreConflict);
}

TEST_P(StoreContractTest, BoardsOrderByValueThenTimeThenPlayer) {
    auto tx = store->Begin();
    // C is saved before B with the same value and time, so the order of insertion would give the
    // wrong answer. Among the three scores of 10, the earlier time 5 puts B and C before A at 6,
    // and the player's id then puts B before C.
    tx->SaveScore("arena", {"C", 10, 5, R"({"name":"c"})"});
    tx->SaveScore("arena", {"B", 10, 5, "{}"});
    tx->SaveScore("arena", {"A", 10, 6, "{}"});
    tx->SaveScore("arena", {"D", 30, 9, "{}"});
    tx->SaveScore("arena", {"E", 1, 1, "{}"});
    tx->SaveScore("arena", {"E", 2, 1, "{}"});  // replaces the first
    tx->SaveScore("other", {"A", 99, 1, "{}"});
    std::vector<std::string> order;
    for (const BoardEntry& entry : tx->TopScores("arena", 0, 10)) order.push_back(entry.playerId);
    EXPECT_EQ(order, (std::vector<std::string>{"D", "B", "C", "A", "E"}));
    // Skips one entry and takes two: past D come B and C.
    const std::vector<BoardEntry> page = tx->TopScores("arena", 1, 2);
    ASSERT_EQ(page.size(), 2u);
    EXPECT_EQ(page[1].playerId, "C");
    EXPECT_EQ(page[1].extraJson, R"({"name":"c"})");
    // Places count from 0, so A, behind D, B and C, is at 3. A player without a score has no place
    // at all.
    EXPECT_EQ(tx->PlaceOf("arena", "A"), 3);
    EXPECT_EQ(tx->PlaceOf("arena", "D"), 0);
    EXPECT_EQ(tx->PlaceOf("arena", "Z"), std::nullopt);
    // Seven scores were saved, but one replaced E's first and one went to another board.
    EXPECT_EQ(tx->CountScores("arena"), 5);
    EXPECT_EQ(tx->FindScore("arena", "E")->value, 2);
    tx->DeleteScore("arena", "D");
    // Places come from the scores that are there: with D gone, B moves up to 0.
    EXPECT_EQ(tx->PlaceOf("arena", "B"), 0);
    // A negative offset and count give an empty page, not an error and not the whole board.
    EXPECT_TRUE(tx->TopScores("arena", -1, -1).empty());
}

TEST_P(StoreContractTest, SharedRowsScanByPrefixWithoutReadingItAsAPattern) {
    auto tx = store->Begin();
    // In an SQL pattern `_` stands for any one character and `%` for any run of them. Read as a
    // pattern, the prefix "a_" would also take "ab1" and "a%1", which the scan below must leave
    // out.
    for (const std::string key : {"a_1", "a_2", "a_3", "ab1", "a%1", "b_1"}) tx->SaveRow("t", {key, "v" + key});
    tx->SaveRow("t", {"a_2", "changed"});
    tx->SaveRow("u", {"a_9", "elsewhere"});
    std::vector<std::string> keys;
    for (const SharedRow& row : tx->ScanRows("t", "a_", "", 10)) keys.push_back(row.key);
    EXPECT_EQ(keys, (std::vector<std::string>{"a_1", "a_2", "a_3"}));
    // The third argument is the key to go on after, itself excluded: past "a_1", a limit of 1
    // gives "a_2" alone. This is how a caller pages through a long scan.
    const std::vector<SharedRow> after = tx->ScanRows("t", "a_", "a_1", 1);
    ASSERT_EQ(after.size(), 1u);
    EXPECT_EQ(after[0].value, "changed");
    // An empty prefix scans the whole table. The second save of "a_2" replaced its row, so there
    // are still six, and the row of table "u" is not among them.
    EXPECT_EQ(tx->ScanRows("t", "", "", 100).size(), 6u);
    EXPECT_EQ(tx->FindRowForUpdate("t", "b_1"), "vb_1");
    tx->DeleteRow("t", "b_1");
    EXPECT_FALSE(tx->FindRow("t", "b_1"));
    EXPECT_EQ(tx->FindRow("u", "a_9"), "elsewhere");
    // Only a row that still holds the value that was read.
    EXPECT_FALSE(tx->DeleteRowIfUnchanged("t", {"a_2", "va_2"}));
    EXPECT_EQ(tx->FindRow("t", "a_2"), "changed");
    EXPECT_TRUE(tx->DeleteRowIfUnchanged("t", {"a_2", "changed"}));
    EXPECT_FALSE(tx->FindRow("t", "a_2"));
    EXPECT_FALSE(tx->DeleteRowIfUnchanged("u", {"a_2", "changed"}));
}

TEST_P(StoreContractTest, AChannelCountsOnPastWhatWasTrimmed) {
    auto tx = store->Begin();
    // Each append answers the entry's number, from 1 on and counted separately for each channel.
    for (int i = 1; i <= 4; ++i) EXPECT_EQ(tx->AppendToChannel("guild:1", "m" + std::to_string(i), i * 10), i);
    EXPECT_EQ(tx->AppendToChannel("guild:2", "other", 1), 1);
    tx->TrimChannel("guild:1", 5);
    EXPECT_TRUE(tx->ReadChannel("guild:1", 0, 10).empty());
    // The trim emptied the channel, yet the next number is 5, so it cannot come from the entries
    // that are left. If it began again at 1, a reader that asks for what follows number 4 would
    // miss the new entry.
    EXPECT_EQ(tx->AppendToChannel("guild:1", "m5", 50), 5);
    tx->Commit();
    auto read = store->BeginRead();
    const std::vector<ChannelEntry> entries = read->ReadChannel("guild:1", 0, 10);
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].sequence, 5);
    EXPECT_EQ(entries[0].value, "m5");
    EXPECT_EQ(entries[0].appendedMs, 50);
}

TEST_P(StoreContractTest, NothingOfATransactionRemainsWithoutCommit) {
    const std::string player = AddPlayer();
    {
        // The scope ends without a commit, and dropping the transaction is what undoes both
        // writes.
        auto tx = store->BeginForPlayer(player);
        tx->SaveProfile(player, {1, "{}"});
        tx->SaveAnswer(player, "r1", {"h", "{}", 1});
    }
    auto tx = store->BeginForPlayer(player);
    EXPECT_FALSE(tx->LoadProfile(player));
    EXPECT_FALSE(tx->FindAnswer(player, "r1"));
}

TEST_P(StoreContractTest, AReadSeesOnlyWhatWasCommittedAndWritesNothing) {
    const std::string player = AddPlayer();
    auto read = store->BeginRead();
    // A transaction from `BeginRead` refuses a write with an exception. It stays open through the
    // write below, which must go through all the same.
    EXPECT_THROW(read->SaveUserData(player, "tutorialStep", "1"), StoreError);
    {
        auto tx = store->BeginForPlayer(player);
        tx->SaveUserData(player, "tutorialStep", "2");
        // This read begins after the write but before its commit, and finds nothing of it.
        EXPECT_TRUE(store->BeginRead()->LoadUserData(player, {}).empty());
        tx->Commit();
    }
    EXPECT_EQ(store->BeginRead()->LoadUserData(player, {}).at("tutorialStep"), "2");
}

TEST_P(StoreContractTest, WhatWasCommittedOutlivesTheStore) {
    const std::string player = AddPlayer();
    {
        auto tx = store->BeginForPlayer(player);
        tx->SaveProfile(player, {3, "{}"});
        tx->Commit();
    }
    // The old store is closed before the new one opens, so what is read below comes from the
    // database and not from anything the first held in memory.
    store.reset();
    store = Open();
    EXPECT_EQ(store->BeginRead()->LoadProfile(player)->progressionRevision, 3);
}

TEST_P(StoreContractTest, EventsAreCountedPerPlayerAndPrunedByAgeThenBeyondTheNewest) {
    {
        auto tx = store->Begin();
        // Odd counts go to P1, at 100, 300, 500, 700 and 900; even ones to P2, at 200, 400, 600,
        // 800 and 1000.
        for (int64_t ms = 1; ms <= 10; ++ms) tx->AppendPlayerEvent({ms % 2 ? "P1" : "P2", "e", "{}", ms * 100});
        tx->Commit();
    }
    auto tx = store->Begin();
    EXPECT_EQ(tx->CountPlayerEvents("P1", 0), 5);
    EXPECT_EQ(tx->CountPlayerEvents("P1", 500), 3);  // 500, 700 and 900
    EXPECT_EQ(tx->CountPlayerEvents("P3", 0), 0);
    // Older than 300 first, in batches; then the oldest beyond the newest five.
    EXPECT_EQ(tx->PruneEvents(300, 0, 1), 1);
    EXPECT_EQ(tx->PruneEvents(300, 0, 10), 1);
    // Eight events are left, fewer than the 100 to keep, so there is no id to prune up to and the
    // answer is 0.
    EXPECT_EQ(tx->EventIdBeyondNewest(100), 0);
    // Of the eight left, 300 to 1000, the newest five start at 600, so the events at 300, 400 and
    // 500 lie beyond them.
    const int64_t beyond = tx->EventIdBeyondNewest(5);
    EXPECT_GT(beyond, 0);
    // A time of 0 prunes nothing by age, so only the id counts here: a batch of two, then the last
    // one, then none.
    EXPECT_EQ(tx->PruneEvents(0, beyond, 2), 2);
    EXPECT_EQ(tx->PruneEvents(0, beyond, 10), 1);
    EXPECT_EQ(tx->PruneEvents(0, beyond, 10), 0);
    EXPECT_EQ(tx->CountPlayerEvents("P1", 0) + tx->CountPlayerEvents("P2", 0), 5);
    EXPECT_EQ(tx->CountPlayerEvents("P2", 600), 3);  // the newest five are 600 to 1000
}

TEST_P(StoreContractTest, AnswersArePrunedByTheTimeTheyWereStored) {
    auto tx = store->Begin();
    tx->SaveAnswer("P1", "old", {"h", "{}", 100});
    tx->SaveAnswer("P2", "old", {"h", "{}", 150});
    tx->SaveAnswer("P1", "new", {"h", "{}", 300});
    // One call covers the answers of both players: those stored at 100 and 150 fall before 200,
    // whoever they belong to, and go one to a batch of 1 and one to the next.
    EXPECT_EQ(tx->PruneAnswers(200, 1), 1);
    EXPECT_EQ(tx->PruneAnswers(200, 10), 1);
    EXPECT_FALSE(tx->FindAnswer("P1", "old"));
    EXPECT_FALSE(tx->FindAnswer("P2", "old"));
    EXPECT_TRUE(tx->FindAnswer("P1", "new"));
}

TEST_P(StoreContractTest, ThePlayersOwnRowsGoAndOthersStay) {
    auto tx = store->Begin();
    // A row is the player's own when its key is the id itself or the id followed by a colon or a
    // line break. "P10" merely begins with the same letters, and in "XP1" and "guild:P1" the id
    // does not come first, so these stay.
    for (const char* key : {"P1", "P1:20261228", "P1\nrequest", "P10", "P10:x", "XP1", "guild:P1"})
        tx->SaveRow("table", {key, "v"});
    tx->SaveRow("other", {"P1", "v"});
    tx->DeleteRowsOfPlayer("P1");
    std::vector<std::string> left;
    for (const SharedRow& row : tx->ScanRows("table", "", "", 10)) left.push_back(row.key);
    EXPECT_EQ(left, (std::vector<std::string>{"P10", "P10:x", "XP1", "guild:P1"}));
    // The deletion is not bound to one table: the player's row in the second one is gone too.
    EXPECT_FALSE(tx->FindRow("other", "P1"));
}

// A deletion reads the player's own rows, not all of the store's: it takes no longer among many others' rows than
// among a few, where reading every row took the writer for a tenth of a second in a store of a million.
TEST_P(StoreContractTest, ThePlayersOwnRowsGoWithoutReadingEveryRow) {
    // Writes two rows for each number, so 500 numbers make 1,000 rows and 40,000 make 80,000. They
    // are spread over three tables, and no id begins with "gone", so the timed deletions never
    // touch them.
    const auto fill = [&](int from, int to) {
        auto tx = store->Begin();
        for (int i = from; i < to; ++i) {
            const std::string id = fmt::format("{:016X}", i);
            tx->SaveRow(i % 2 == 0 ? "members" : "ladder", {id, "v"});
            tx->SaveRow("days", {id + ":20261228", "v"});
        }
        tx->Commit();
    };
    const auto quickestDeletion = [&](int round) {
        // Taking the quickest of five tries keeps a pause of a busy machine out of the comparison.
        // The id carries the round and the try, so that each deletion has a row of its own to
        // remove.
        return test::Quickest(5, [&](int i) {
            auto tx = store->Begin();
            const std::string id = fmt::format("gone-{}-{}", round, i);
            tx->SaveRow("members", {id, "v"});
            // Only the deletion is timed; the save before it and the commit after it stay out of
            // the measure.
            const double ms = test::WallMilliseconds([&] { tx->DeleteRowsOfPlayer(id); });
            EXPECT_FALSE(tx->FindRow("members", id));
            tx->Commit();
            return ms;
        });
    };
    fill(0, 500);
    const double amongFew = quickestDeletion(0);
    fill(500, 40'000);
    // The second round runs on the same store, so that the number of rows is what differs between
    // the two measures.
    const double amongMany = quickestDeletion(1);
    // Reading every row would cost about 80 times as much among 80 times the rows, far above the
    // factor of 5. The 2 ms on top keep tiny times from failing on noise: 0.1 ms among few allows
    // up to 2.5 ms among many.
    EXPECT_LT(amongMany, amongFew * 5 + 2)
        << "among 1,000 rows " << amongFew << " ms, among 80,000 " << amongMany << " ms";
}

TEST_P(StoreContractTest, AChannelEntryCanBeWrittenAgain) {
    auto tx = store->Begin();
    tx->AppendToChannel("guild:1", "first", 10);
    tx->AppendToChannel("guild:1", "second", 20);
    // The entry is named by its number, 1 for the first append. Only its value changes: it keeps
    // its place before the second entry and the time 10 at which it was appended.
    tx->ReplaceChannelEntry("guild:1", 1, "changed");
    const std::vector<ChannelEntry> entries = tx->ReadChannel("guild:1", 0, 10);
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].value, "changed");
    EXPECT_EQ(entries[0].appendedMs, 10);
    EXPECT_EQ(entries[1].value, "second");
}

// Runs the tests above once on SQLite and once on PostgreSQL; a parameterized suite has no tests
// to run until it is given its values.
QV_ON_EVERY_STORE(StoreContractTest);

}  // namespace
}  // namespace qv::service
