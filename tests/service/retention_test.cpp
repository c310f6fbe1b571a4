// What the service forgets, and when: expired sessions, analytics events after their month and beyond the newest,
// stored answers once no device can send their request again, and mail that nobody took from the outbox.
#include "service/retention.h"

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include <gmock/gmock.h>
#include <sqlite3.h>

#include "service/functions/chat.h"
#include "service/store/every_store.h"
#include "support/service_http.h"
#include "support/service_process.h"
#include "support/temp_folder.h"

namespace qv::test {
namespace {

namespace fs = std::filesystem;
using service::RetentionPolicy;

using StoreRetentionTest = EveryStoreTest;

const DateTime kNow(2026, 12, 28, 12);

int64_t MsAgo(TimeSpan age) { return (kNow - age).UnixMilliseconds(); }

void WriteFile(const fs::path& path, std::chrono::hours age) {
    std::ofstream(path) << "To: someone\r\n\r\nbody";
    fs::last_write_time(path, fs::file_time_type::clock::now() - age);
}

TEST_P(StoreRetentionTest, OnePassForgetsWhatOutlivedItsRetentionAndKeepsTheRest) {
    {
        auto tx = store->Begin();
        for (int i = 0; i < 5; ++i) {
            tx->InsertSession("expired" + std::to_string(i), {"P1", MsAgo(TimeSpan::FromMinutes(1 + i))});
        }
        tx->InsertSession("live", {"P1", MsAgo(TimeSpan::FromHours(-23))});
        tx->AppendPlayerEvent({"P1", "old", "{}", MsAgo(TimeSpan::FromDays(31))});
        for (int i = 0; i < 6; ++i) tx->AppendPlayerEvent({"P1", "recent", "{}", MsAgo(TimeSpan::FromDays(1))});
        tx->SaveAnswer("P1", "old", {"h", "{}", MsAgo(TimeSpan::FromDays(15))});
        tx->SaveAnswer("P1", "claim:old", {"h", "{}", MsAgo(TimeSpan::FromDays(15))});
        tx->SaveAnswer("P1", "recent", {"h", "{}", MsAgo(TimeSpan::FromDays(13))});
        for (const int hours : {25, 23}) {
            const int64_t keptMs = MsAgo(TimeSpan::FromHours(hours));
            tx->KeepMail({0, "a@b.org", "s", "b", "t" + std::to_string(hours), "", "", "", keptMs, keptMs, 9, "x"});
        }
        tx->Commit();
    }
    const fs::path outbox = fs::path(folder.Path()) / "outbox";
    fs::create_directories(outbox);
    WriteFile(outbox / "old.eml", std::chrono::hours(24 * 8));
    WriteFile(outbox / ".old.partial", std::chrono::hours(24 * 8));
    WriteFile(outbox / "recent.eml", std::chrono::hours(24 * 6));
    WriteFile(outbox / "notes.txt", std::chrono::hours(24 * 30));

    RetentionPolicy policy;
    policy.maxEvents = 4;
    policy.batch = 2;  // many short transactions
    const service::Pruned pruned = service::PruneOnce(*store, outbox.string(), kNow, policy);
    EXPECT_EQ(pruned.sessions, 5);
    EXPECT_EQ(pruned.events, 3);
    EXPECT_EQ(pruned.answers, 2);
    EXPECT_EQ(pruned.mails, 3) << "two files and the mail that the store kept for the relay a day ago";

    auto read = store->BeginRead();
    EXPECT_FALSE(read->FindSession("expired4"));
    EXPECT_TRUE(read->FindSession("live"));
    EXPECT_EQ(read->CountPlayerEvents("P1", 0), 4);
    EXPECT_FALSE(read->FindAnswer("P1", "old"));
    EXPECT_FALSE(read->FindAnswer("P1", "claim:old"));
    EXPECT_TRUE(read->FindAnswer("P1", "recent"));
    EXPECT_EQ(read->CountMail(), 1);
    EXPECT_FALSE(fs::exists(outbox / "old.eml"));
    EXPECT_FALSE(fs::exists(outbox / ".old.partial"));
    EXPECT_TRUE(fs::exists(outbox / "recent.eml"));
    EXPECT_TRUE(fs::exists(outbox / "notes.txt"));
}

// A member's day count outlives its day, a guild's chat its guild, and what the chat notes about a message (its
// reports, their count, its hiding) the message once its channel trims it: one pass forgets them, and keeps what a
// read still asks.
TEST_P(StoreRetentionTest, OnePassForgetsTheFeaturesRowsThatOutlivedTheirUse) {
    const std::string reported30DaysAgo =
        Json::Object({{"reportedUtc", (kNow - TimeSpan::FromDays(31)).ToIso()}}).Dump();
    const std::string reportedYesterday =
        Json::Object({{"reportedUtc", (kNow - TimeSpan::FromDays(1)).ToIso()}}).Dump();
    {
        auto tx = store->Begin();
        for (const char* day : {"P1:20261226", "P1:20261227", "P1:20261228", "P2:20250101"}) {
            tx->SaveRow("guild_days", {day, "{}"});
        }
        // The global channel keeps its messages 51 to 250.
        tx->SaveRow("chat_heads", {"chat:global", "250"});
        for (const char* table : {"chat_report_counts", "chat_hidden"}) {
            for (const char* message : {"chat:global:50", "chat:global:51", "chat:guild:G1:3"}) {
                tx->SaveRow(table, {message, "1"});
            }
        }
        tx->SaveRow("chat_reports", {"R1:chat:global:50", reported30DaysAgo});
        tx->SaveRow("chat_reports", {"R2:chat:global:50", reportedYesterday});
        tx->SaveRow("chat_reports", {"R3:chat:global:51", reported30DaysAgo});
        // A guild that lives and one that is gone, with two messages each; one of each is reported.
        tx->SaveRow("guilds", {"LIVE", "{}"});
        for (const char* channel : {"chat:guild:LIVE", "chat:guild:GONE"}) {
            for (int i = 0; i < 2; ++i) tx->AppendToChannel(channel, "{}", MsAgo(TimeSpan::FromDays(1)));
            tx->SaveRow("chat_heads", {channel, "2"});
            tx->SaveRow("chat_report_counts", {std::string(channel) + ":1", "1"});
        }
        tx->Commit();
    }
    RetentionPolicy policy;
    policy.batch = 2;
    EXPECT_EQ(service::PruneOnce(*store, "", kNow, policy).featureRows, 7);

    const auto keys = [&](const char* table) {
        std::vector<std::string> kept;
        for (const service::SharedRow& row : store->BeginRead()->ScanRows(table, "", "", 100)) kept.push_back(row.key);
        return kept;
    };
    using Keys = std::vector<std::string>;
    EXPECT_EQ(keys("guild_days"), (Keys{"P1:20261227", "P1:20261228"}));
    EXPECT_EQ(keys("chat_report_counts"), (Keys{"chat:global:51", "chat:guild:G1:3", "chat:guild:LIVE:1"}));
    EXPECT_EQ(store->BeginRead()->ReadChannel("chat:guild:LIVE", 0, 10).size(), 2u);
    EXPECT_TRUE(store->BeginRead()->ReadChannel("chat:guild:GONE", 0, 10).empty()) << "a closed guild's chat";
    EXPECT_EQ(keys("chat_hidden"), (Keys{"chat:global:51", "chat:guild:G1:3"}));
    EXPECT_EQ(keys("chat_reports"), (Keys{"R2:chat:global:50", "R3:chat:global:51"}))
        << "a report is kept for review for a month, and hides a message that is still shown from its reporter";
}

// A report kept before reports were noted under their author is noted once by the pass, so that a deletion finds it;
// a note whose report is gone goes.
TEST_P(StoreRetentionTest, APassNotesTheAuthorOfAnOlderReportAndForgetsTheNotesOfReportsGone) {
    const std::string report =
        Json::Object({{"reportedPlayerId", "P1"}, {"reportedUtc", (kNow - TimeSpan::FromDays(1)).ToIso()}}).Dump();
    {
        auto tx = store->Begin();
        tx->SaveRow("chat_heads", {"chat:global", "10"});
        tx->SaveRow("chat_reports", {"R1:chat:global:5", report});           // kept before its author was noted
        tx->SaveRow("chat_reports_by_author", {"P1:R9:chat:global:6", ""});  // its report is gone
        tx->Commit();
    }
    RetentionPolicy policy;
    EXPECT_EQ(service::PruneOnce(*store, "", kNow, policy).featureRows, 1);
    std::vector<std::string> notes;
    for (const service::SharedRow& row : store->BeginRead()->ScanRows("chat_reports_by_author", "", "", 10))
        notes.push_back(row.key);
    EXPECT_EQ(notes, std::vector<std::string>{"P1:R1:chat:global:5"});

    auto tx = store->Begin();
    service::ForgetReportedAuthor(*tx, "P1");
    EXPECT_EQ(Json::Parse(tx->FindRow("chat_reports", "R1:chat:global:5").value_or(""))
                  .value_or(Json())["reportedPlayerId"]
                  .AsString(),
              "");
    tx->Commit();
    // The note of a report that names nobody any more goes with the next pass.
    EXPECT_EQ(service::PruneOnce(*store, "", kNow, policy).featureRows, 1);
}

QV_ON_EVERY_STORE(StoreRetentionTest);

// How many events the database of a data folder holds, read beside the service that may be running on it.
int64_t StoredEvents(const std::string& dataDir) {
    sqlite3* db = nullptr;
    int64_t count = -1;
    if (sqlite3_open_v2((dataDir + "/quorvane.db").c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* statement = nullptr;
        if (sqlite3_prepare_v2(db, "SELECT COUNT(*) FROM player_events", -1, &statement, nullptr) == SQLITE_OK &&
            sqlite3_step(statement) == SQLITE_ROW) {
            count = sqlite3_column_int64(statement, 0);
        }
        sqlite3_finalize(statement);
    }
    sqlite3_close(db);
    return count;
}

TEST(RetentionLineTest, APassTellsWhatItRemovedAndNothingWhenItRemovedNothing) {
    EXPECT_EQ(service::PrunedLine({}), "");
    EXPECT_EQ(service::PrunedLine({.events = 1}), "removed 1 event");
    EXPECT_EQ(service::PrunedLine({.sessions = 2, .answers = 1, .codes = 3, .guessCounts = 1, .featureRows = 4}),
              "removed 2 sessions, 1 stored answer, 3 mailed codes, 1 guess count and 4 rows of features");
    EXPECT_EQ(service::PrunedLine({.mails = 2, .featureRows = 1}), "removed 2 mails and 1 row of features");
}

// The running service prunes by itself, on its own clock: a month later, its first pass forgets the event, the
// session and the count of the accounts that the address made, and says so in a line that the console shows; the first
// pass, which found nothing, said nothing.
TEST(RetentionJobTest, TheRunningServiceForgetsAnOldEventOnItsOwn) {
    TempFolder folder;
    const std::string errors = folder.Path() + "/errors.log";
    {
        ServiceProcess service({folder.Path(), "", {}, errors});
        ServiceHttp http(service.Port());
        const ServiceHttp::SignedIn player = http.SignInGuest("retention-player");
        ASSERT_TRUE(http.Post("/v1/events", Json::Object({{"EventName", "opened"}}), player.ticket).Ok());
        service.Kill();
    }
    EXPECT_EQ(StoredEvents(folder.Path()), 1);
    const auto log = [&] { return FileText(errors); };
    EXPECT_EQ(log().find("retention: "), std::string::npos) << log();
    ServiceProcess later({folder.Path(), "", {"--clock-offset", std::to_string(31 * 24 * 3600)}, errors});
    for (int wait = 0; wait < 200 && log().find("retention: ") == std::string::npos; ++wait) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    EXPECT_EQ(StoredEvents(folder.Path()), 0);
    // The row of features is the address's count of the accounts it made.
    EXPECT_THAT(log(), testing::HasSubstr("Z retention: removed 1 session, 1 event and 1 row of features\n"));
}

}  // namespace
}  // namespace qv::test
