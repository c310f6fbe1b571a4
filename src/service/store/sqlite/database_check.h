// Whether a database holds together, checked when a store opens it and before the service serves it: a damaged file
// served as healthy fails its players' calls one by one while the operator sees nothing wrong.
#pragma once

#include <chrono>
#include <string>

namespace qv::service {

class SqliteConnection;

// How long the structure check may run: a large store is checked in part at its start, and the rest as it is read.
inline constexpr std::chrono::milliseconds kStartCheckBudget{300};

// Throws StoreError, naming the file and what to do, when the database at `path` is damaged: the first row of every
// table, and SQLite's quick check of the whole file within `budget`.
void CheckDatabaseAtStart(SqliteConnection& connection, const std::string& path,
                          std::chrono::milliseconds budget = kStartCheckBudget);

// The operator's message for a damaged database: which file, what was found, and what to do.
std::string DamagedDatabase(const std::string& path, const std::string& finding);

}  // namespace qv::service
