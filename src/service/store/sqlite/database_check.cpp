#include "service/store/sqlite/database_check.h"

#include <algorithm>
#include <vector>

#include <fmt/format.h>

#include "base/log.h"
#include "service/store/sqlite/database_files.h"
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

// The root page of every table and the pages down to its first row, answering the tables' names. A large store's
// quick check may end before it reaches them all, and a damaged root fails every call that touches its table.
std::vector<std::string> ReadEachTable(SqliteConnection& connection) {
    std::vector<std::string> tables;
    SqliteStatement& names = connection.Prepare("SELECT name FROM sqlite_schema WHERE type = 'table'");
    while (names.Step()) tables.push_back(names.Text(0));
    names.Reset();
    for (const std::string& table : tables) connection.Execute("SELECT * FROM " + Quoted(table) + " LIMIT 1");
    return tables;
}

// A database with tables but not the accounts, which the store makes first of all of its own, holds no store of the
// service: another program's file put in its place, or a store whose accounts were dropped. Adding the store's
// tables to it would serve an empty store where the players' had been. A file with no table at all is one whose
// first start ended before it made them.
void RefuseAForeignDatabase(const std::string& path, const std::vector<std::string>& tables) {
    if (tables.empty() || std::ranges::find(tables, "accounts") != tables.end()) return;
    throw StoreError(fmt::format("the database {} holds no store of this service (of its {} tables, none holds the "
                                 "accounts): {}",
                                 path, tables.size(), RestoreAdvice("the service's own")));
}

}  // namespace

std::string DamagedDatabase(const std::string& path, const std::string& finding) {
    return fmt::format("the database {} is damaged ({}): {}", path, finding, RestoreAdvice("it"));
}

void CheckDatabaseAtStart(SqliteConnection& connection, const std::string& path, std::chrono::milliseconds budget) {
    RefuseAForeignDatabase(path, ReadEachTable(connection));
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
