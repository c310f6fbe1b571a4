// The chat's reports kept for review ("chat_reports", keyed "REPORTER:CHANNEL:SEQUENCE"), and beside each the key of
// its reported author ("chat_reports_by_author": "AUTHOR:" and the report's key), so that a deletion finds the reports
// about a player by key instead of reading every report.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>

#include "base/json.h"

namespace qv::service {

class Store;
class Transaction;

inline constexpr const char* kChatReports = "chat_reports";
inline constexpr const char* kChatReportsByAuthor = "chat_reports_by_author";

// Keeps the report about `author`'s message, found again by its author; a deleted player's message has none.
void KeepChatReport(Transaction& store, const std::string& key, Json report, const std::string& author);

// The retention's, for a report that it keeps: one kept before reports were found by their author is noted under its
// author once.
void NoteReportedAuthor(Transaction& store, const std::string& key, const Json& report);
// The retention's: forgets the notes whose report is gone or names nobody. Answers how many it deleted.
int64_t PruneReportedAuthors(Store& store, int64_t batch, const std::atomic<bool>* stop = nullptr);

}  // namespace qv::service
