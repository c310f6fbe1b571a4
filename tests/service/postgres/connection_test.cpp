#include "service/store/postgres/connection.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "support/postgres_cluster.h"

namespace qv::service::postgres {
namespace {

class ConnectionTest : public testing::Test {
protected:
    test::PostgresCluster cluster;
    Connection connection{cluster.Url()};
};

TEST_F(ConnectionTest, ValuesTravelAsParametersAndComeBackAsSent) {
    connection.RunScript("CREATE TABLE notes (id bigint PRIMARY KEY, body text, extra text)");
    const std::string hostile = "x'); DROP TABLE notes; --";
    for (const Parameter& body : {Parameter(hostile), Parameter("naïve \"quotes\" \\ back"), Parameter(std::nullopt)}) {
        connection.Run("INSERT INTO notes (id, body) VALUES ((SELECT count(*) FROM notes) + 1, $1)", {body});
    }
    const Result rows = connection.Run("SELECT id, body FROM notes ORDER BY id");
    ASSERT_EQ(rows.Rows(), 3);
    EXPECT_EQ(rows.Integer(0, 0), 1);
    EXPECT_EQ(rows.Text(0, 1), hostile);
    EXPECT_EQ(rows.Text(1, 1), "naïve \"quotes\" \\ back");
    EXPECT_EQ(rows.MaybeText(2, 1), std::nullopt);
    EXPECT_EQ(connection.Run("UPDATE notes SET extra = $1 WHERE id > $2", {"e", 1}).Affected(), 2);
}

TEST_F(ConnectionTest, ErrorsCarryTheirCodeAndLeaveTheConnectionUsable) {
    connection.RunScript("CREATE TABLE keys (id text PRIMARY KEY)");
    connection.Run("INSERT INTO keys VALUES ($1)", {"a"});
    try {
        connection.Run("INSERT INTO keys VALUES ($1)", {"a"});
        FAIL() << "a taken key was accepted";
    } catch (const PostgresError& error) {
        EXPECT_EQ(error.sqlState, "23505");
        EXPECT_FALSE(error.connectionLost);
    }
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
    EXPECT_EQ(rows.Integer(0, 0), 2);
}

TEST(PostgresClusterTest, KeepsItsDataAcrossACrashAndRemovesItAll) {
    std::string folder;
    {
        test::PostgresCluster cluster;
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
    EXPECT_FALSE(std::filesystem::exists(folder));
}

}  // namespace
}  // namespace qv::service::postgres
