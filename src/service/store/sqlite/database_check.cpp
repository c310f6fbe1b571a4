#include "service/store/sqlite/database_check.h"

#include <fmt/format.h>

#include "base/log.h"
#include "service/store/sqlite/sqlite_connection.h"
#include "service/store/store.h"

namespace qv::service {

namespace {

// An identifier as SQL writes it, whatever it holds.
std::string Quoted(const std::string& name) {
    std::string quoted = "\"";
    for (const char c : name) quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
    return quoted + "\"";
}

// The root page of every table and the pages down to its first row. A large store's quick check may end before it
// reaches them all, and a damaged root fails every call that touches its table.
void ReadEachTable(SqliteConnection& connection) {
    std::vector<std::string> tables;
    SqliteStatement& names = connection.Prepare("SELECT name FROM sqlite_schema WHERE type = 'table'");
    while (names.Step()) tables.push_back(names.Text(0));
    names.Reset();
    for (const std::string& table : tables) connection.Execute("SELECT * FROM " + Quoted(table) + " LIMIT 1");
}

}  // namespace

std::string DamagedDatabase(const std::string& path, const std::string& finding) {
    return fmt::format("the database {} is damaged ({}): restore it from a backup; to start afresh with an empty "
                       "store on purpose, start on an empty data folder",
                       path, finding);
}

void CheckDatabaseAtStart(SqliteConnection& connection, const std::string& path, std::chrono::milliseconds budget) {
    ReadEachTable(connection);
    const std::optional<std::string> finding = connection.QuickCheck(budget);
    if (!finding) {
        Log::Info("[Service] The check of {} ended after {} ms, before the end of the file; the rest is checked as "
                  "it is read",
                  path, budget.count());
    } else if (*finding != "ok") {
        throw StoreError(DamagedDatabase(path, *finding));
    }
}

}  // namespace qv::service
