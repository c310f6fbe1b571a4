/*
 * Runs a Connection against real PostgreSQL servers that the tests start, crash, pause and resume
 * themselves. The fixture's tests check parameters, error codes and transactions over one open
 * connection; the others build a cluster of their own, to restart or pause it or to connect with
 * short bounds. Failures arrive as PostgresError, whose flags tell an error that leaves the
 * connection usable from one after which a new Connection has to be made.
 */
#include "service/store/postgres/connection.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>

#include "support/postgres_cluster.h"

namespace qv::service::postgres {
namespace {

class ConnectionTest : public testing::Test {
protected:
    // Declared before the connection, which needs its URL, and so destroyed after it. GoogleTest
    // builds the fixture anew for each test, so tables never meet those of another test.
    test::PostgresCluster cluster;
    Connection connection{cluster.Url()};
};

TEST_F(ConnectionTest, ValuesTravelAsParametersAndComeBackAsSent) {
    connection.RunScript("CREATE TABLE notes (id bigint PRIMARY KEY, body text, extra text)");
    // Spliced into the SQL, this text would close the literal and drop the table; as a parameter
    // it is only a value.
    const std::string hostile = "x'); DROP TABLE notes; --";
    for (const Parameter& body : {Parameter(hostile), Parameter("naïve \"quotes\" \\ back"), Parameter(std::nullopt)}) {
        // The count is taken before the row goes in, so the ids are 1, 2 and 3 in the loop's
        // order, which the ORDER BY below relies on.
        connection.Run("INSERT INTO notes (id, body) VALUES ((SELECT count(*) FROM notes) + 1, $1)", {body});
    }
    const Result rows = connection.Run("SELECT id, body FROM notes ORDER BY id");
    ASSERT_EQ(rows.Rows(), 3);
    EXPECT_EQ(rows.Integer(0, 0), 1);
    EXPECT_EQ(rows.Text(0, 1), hostile);
    EXPECT_EQ(rows.Text(1, 1), "naïve \"quotes\" \\ back");
    EXPECT_EQ(rows.MaybeText(2, 1), std::nullopt);
    // Ids 2 and 3 are above 1, hence two rows.
    EXPECT_EQ(connection.Run("UPDATE notes SET extra = $1 WHERE id > $2", {"e", 1}).Affected(), 2);
}

TEST_F(ConnectionTest, ErrorsCarryTheirCodeAndLeaveTheConnectionUsable) {
    connection.RunScript("CREATE TABLE keys (id text PRIMARY KEY)");
    connection.Run("INSERT INTO keys VALUES ($1)", {"a"});
    try {
        connection.Run("INSERT INTO keys VALUES ($1)", {"a"});
        FAIL() << "a taken key was accepted";
    } catch (const PostgresError& error) {
        // PostgreSQL's SQLSTATE for a unique violation.
        EXPECT_EQ(error.sqlState, "23505");
        EXPECT_FALSE(error.connectionLost);
    }
    // One row shows both that the connection still answers and that the refused insert left
    // nothing.
    EXPECT_EQ(connection.Run("SELECT count(*) FROM keys").Integer(0, 0), 1);
}

TEST_F(ConnectionTest, ATransactionKeepsNothingUnlessCommitted) {
    connection.RunScript("CREATE TABLE counts (n int)");
    {
        ScopedTransaction dropped(connection);
        connection.Run("INSERT INTO counts VALUES ($1)", {1});
    }
    {
        ScopedTransaction kept(connection);
        connection.Run("INSERT INTO counts VALUES ($1)", {2});
        kept.Commit();
    }
    const Result rows = connection.Run("SELECT n FROM counts");
    ASSERT_EQ(rows.Rows(), 1);
    // The value tells which insert survived: 1 went with the scope that ended without Commit, 2
    // was committed.
    EXPECT_EQ(rows.Integer(0, 0), 2);
}

TEST(PostgresClusterTest, KeepsItsDataAcrossACrashAndRemovesItAll) {
    std::string folder;
    {
        test::PostgresCluster cluster;
        // Cuts the host parameter out of the URL: "?host=/a/b&x=1" gives "/a/b". It is copied now
        // because the cluster is gone when the folder is looked for.
        folder = cluster.Url().substr(cluster.Url().find("host=") + 5);
        folder = folder.substr(0, folder.find('&'));
        Connection before(cluster.Url());
        before.RunScript("CREATE TABLE kept (n int); INSERT INTO kept VALUES (7)");
        cluster.Restart();
        try {
            before.Run("SELECT n FROM kept");
            FAIL() << "a connection outlived its server";
        } catch (const PostgresError& error) {
            EXPECT_TRUE(error.connectionLost) << error.what() << " [" << error.sqlState << "]";
        }
        EXPECT_EQ(Connection(cluster.Url()).Run("SELECT n FROM kept").Integer(0, 0), 7);
        EXPECT_NO_THROW(Connection(cluster.CreateDatabase("other")).Run("SELECT 1"));
    }
    // Checked after the block, once the cluster's destructor has run.
    EXPECT_FALSE(std::filesystem::exists(folder));
}

using std::chrono::milliseconds;

double SecondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// What the connection does when the answer is late, asked of a connection with short bounds.
PostgresError FailureOf(const std::function<void()>& call) {
    try {
        call();
    } catch (const PostgresError& error) {
        return error;
    }
    // A call that succeeds becomes an error without an SQLSTATE, so the caller's expectations fail
    // and print this text.
    return PostgresError("it succeeded", "", false);
}

// A server that runs long statements cancels them itself, at the bound; the connection goes on.
TEST(ConnectionTimeoutTest, TheServerCancelsAStatementThatRunsPastItsBound) {
    test::PostgresCluster cluster;
    Connection connection(cluster.Url(), {.connect = milliseconds(2000), .statement = milliseconds(300)});
    const PostgresError late = FailureOf([&] { connection.Run("SELECT pg_sleep(5)"); });
    // The SQLSTATE of a cancelled query: the answer came from the server, so the connection is
    // still in step with it.
    EXPECT_EQ(late.sqlState, "57014") << late.what();
    EXPECT_FALSE(late.connectionLost);
    EXPECT_EQ(connection.Run("SELECT 7").Integer(0, 0), 7);
}

// A server that hangs where it stands answers nothing, cancels nothing and accepts no connection: each wait on it
// ends at its bound, and a connection that gave up is not used again.
TEST(ConnectionTimeoutTest, AServerThatHangsIsGivenUpAtTheBounds) {
    test::PostgresCluster cluster;
    const Timeouts bounds{.connect = milliseconds(400), .statement = milliseconds(300), .margin = milliseconds(200)};
    Connection connection(cluster.Url(), bounds);
    cluster.Pause();
    auto start = std::chrono::steady_clock::now();
    const PostgresError statement = FailureOf([&] { connection.Run("SELECT 1"); });
    EXPECT_TRUE(statement.timedOut && statement.connectionLost) << statement.what();
    // The wait is the statement's bound plus the margin, 300 + 200 = 500 ms; 0.45 leaves some
    // slack yet is more than the statement's bound alone.
    EXPECT_GE(SecondsSince(start), 0.45);
    EXPECT_LT(SecondsSince(start), 2.0);
    EXPECT_FALSE(connection.IsOpen());
    // A second call has to report the loss too, not reconnect silently.
    EXPECT_TRUE(FailureOf([&] { connection.Run("SELECT 1"); }).connectionLost);

    start = std::chrono::steady_clock::now();
    const PostgresError connecting = FailureOf([&] { Connection another(cluster.Url(), bounds); });
    EXPECT_TRUE(connecting.timedOut) << connecting.what();
    // Just under the connect bound of 400 ms, so a connection refused at once would fail here.
    EXPECT_GE(SecondsSince(start), 0.35);
    EXPECT_LT(SecondsSince(start), 2.0);

    cluster.Resume();
    EXPECT_EQ(Connection(cluster.Url(), bounds).Run("SELECT 7").Integer(0, 0), 7);
}

}  // namespace
}  // namespace qv::service::postgres
