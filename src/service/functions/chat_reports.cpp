/*
 * Keeps each chat report in one table and, when its author is known, a note with an empty value in
 * another, whose key alone leads from the author to the report. Deleting a reported player follows
 * the notes to blank the id in the reports; deleting a reporter goes the other way, from the
 * reports to their notes. Whoever follows a note compares the report's own reportedPlayerId before
 * acting on it.
 */
#include "service/functions/chat_reports.h"

#include "service/functions/chat.h"
#include "service/store/prune_rows.h"
#include "service/store/store.h"

namespace qv::service {
namespace {

// Set in a report once its author is noted under it.
constexpr const char* kNoted = "authorNoted";

// Author "A1" and report "B2:chat:global:7" give "A1:B2:chat:global:7", which PruneReportedAuthors
// splits again at the first colon. With an empty report key it is the scan prefix "A1:", whose
// colon keeps out the notes of "A12".
std::string AuthorKey(const std::string& author, const std::string& reportKey) { return author + ":" + reportKey; }

}  // namespace

void KeepChatReport(Transaction& store, const std::string& key, Json report, const std::string& author) {
    if (!author.empty()) {
        store.SaveRow(kChatReportsByAuthor, {AuthorKey(author, key), ""});
        // Set before the dump, so that the stored report carries the mark and NoteReportedAuthor
        // passes it by.
        report.Set(kNoted, true);
    }
    store.SaveRow(kChatReports, {key, report.Dump()});
}

void NoteReportedAuthor(Transaction& store, const std::string& key, const Json& report) {
    const std::string author = report["reportedPlayerId"].AsString();
    if (report[kNoted].AsBool() || author.empty()) return;
    KeepChatReport(store, key, report, author);
}

// Before the player's own rows go, which these notes are.
void ForgetReportedAuthor(Transaction& store, const std::string& playerId) {
    constexpr int64_t kPage = 500;
    const std::string prefix = AuthorKey(playerId, "");
    std::string after;
    for (;;) {
        const std::vector<SharedRow> notes = store.ScanRows(kChatReportsByAuthor, prefix, after, kPage);
        for (const SharedRow& note : notes) {
            const std::string key = note.key.substr(prefix.size());
            std::optional<Json> report = Json::Parse(store.FindRow(kChatReports, key).value_or(""));
            // A note can outlast its report or the name in it; such a one is passed over and the
            // scan goes on.
            if (!report || (*report)["reportedPlayerId"].AsString() != playerId) continue;
            report->Set("reportedPlayerId", "");
            store.SaveRow(kChatReports, {key, report->Dump()});
        }
        // A short page is the last; exactly 500 notes cost one more scan, which finds none.
        if (static_cast<int64_t>(notes.size()) < kPage) return;
        after = notes.back().key;
    }
}

void ForgetReportsBy(Transaction& store, const std::string& reporterId) {
    constexpr int64_t kPage = 500;
    const std::string prefix = reporterId + ":";
    std::string after;
    for (;;) {
        const std::vector<SharedRow> reports = store.ScanRows(kChatReports, prefix, after, kPage);
        for (const SharedRow& report : reports) {
            const std::string author = Json::Parse(report.value).value_or(Json())["reportedPlayerId"].AsString();
            if (!author.empty()) store.DeleteRow(kChatReportsByAuthor, AuthorKey(author, report.key));
        }
        if (static_cast<int64_t>(reports.size()) < kPage) return;
        after = reports.back().key;
    }
}

int64_t PruneReportedAuthors(Store& store, int64_t batch, const std::atomic<bool>* stop) {
    return PruneRows(
        store, kChatReportsByAuthor, batch,
        [](Transaction& tx, const SharedRow& note) {
            const size_t colon = note.key.find(':');
            if (colon == std::string::npos) return true;
            const std::optional<Json> report =
                Json::Parse(tx.FindRow(kChatReports, note.key.substr(colon + 1)).value_or(""));
            // True deletes the note: a report blanked by ForgetReportedAuthor holds "", which
            // differs from the author in the key.
            return !report || (*report)["reportedPlayerId"].AsString() != note.key.substr(0, colon);
        },
        stop);
}

}  // namespace qv::service
