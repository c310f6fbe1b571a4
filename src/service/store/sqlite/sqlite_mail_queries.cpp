// The outbox's reads and writes on SQLite.
#include "service/store/sqlite/sqlite_queries.h"

namespace qv::service {

// Each Bind fills the next placeholder, so the calls must keep the order of the column list.
void SqliteQueries::KeepMail(const KeptMail& mail) {
    Write("INSERT INTO mail_outbox(recipient, subject, body, token, player_id, code_table, code_hash, kept_ms, due_ms, "
          "attempts, kept_by) VALUES(?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)")
        .Bind(mail.recipient)
        .Bind(mail.subject)
        .Bind(mail.body)
        .Bind(mail.token)
        .Bind(mail.playerId)
        .Bind(mail.codeTable)
        .Bind(mail.codeHash)
        .Bind(mail.keptMs)
        .Bind(mail.dueMs)
        .Bind(mail.attempts)
        .Bind(mail.keptBy)
        .Run();
}

// Earliest due first, the id settling ties. Nothing here looks at the clock: mails due in the
// future come back too, so the caller has to compare the due time.
std::vector<KeptMail> SqliteQueries::MailByDue(int64_t limit) {
    SqliteStatement& query =
        _db.Prepare("SELECT id, recipient, subject, body, token, player_id, code_table, code_hash, kept_ms, due_ms, "
                    "attempts, kept_by FROM mail_outbox ORDER BY due_ms, id LIMIT ?");
    query.Bind(limit);
    std::vector<KeptMail> mails;
    while (query.Step()) {
        // Filled by position: the SELECT's columns and the record's fields must keep the same
        // order.
        mails.push_back({query.Integer(0), query.Text(1), query.Text(2), query.Text(3), query.Text(4), query.Text(5),
                         query.Text(6), query.Text(7), query.Integer(8), query.Integer(9), query.Integer(10),
                         query.Text(11)});
    }
    query.Reset();
    return mails;
}

int64_t SqliteQueries::CountMail() {
    SqliteStatement& query = _db.Prepare("SELECT COUNT(*) FROM mail_outbox");
    const int64_t count = query.Step() ? query.Integer(0) : 0;
    query.Reset();
    return count;
}

// Takes a mail only if its due time is still the one the caller read. Two senders both saw 1000:
// the first moves it to 61000 and gets true, the second matches no row and gets false. `dueMs`
// must differ from `seenDueMs`, or both would win.
bool SqliteQueries::ClaimMail(int64_t id, int64_t seenDueMs, int64_t dueMs) {
    Write("UPDATE mail_outbox SET due_ms = ? WHERE id = ? AND due_ms = ?").Bind(dueMs).Bind(id).Bind(seenDueMs).Run();
    return _db.ChangedRows() == 1;
}

// `attempts` is the new total, not an increment.
void SqliteQueries::RescheduleMail(int64_t id, int64_t dueMs, int64_t attempts) {
    Write("UPDATE mail_outbox SET due_ms = ?, attempts = ? WHERE id = ?").Bind(dueMs).Bind(attempts).Bind(id).Run();
}

void SqliteQueries::SetMailCodeHash(int64_t id, const std::string& codeHash) {
    Write("UPDATE mail_outbox SET code_hash = ? WHERE id = ?").Bind(codeHash).Bind(id).Run();
}

void SqliteQueries::DeleteMail(int64_t id) { Write("DELETE FROM mail_outbox WHERE id = ?").Bind(id).Run(); }

// Goes by the time of keeping alone, whatever the due time or the attempts.
int64_t SqliteQueries::PruneMail(int64_t beforeMs, int64_t limit) {
    Write("DELETE FROM mail_outbox WHERE id IN (SELECT id FROM mail_outbox WHERE kept_ms < ? LIMIT ?)")
        .Bind(beforeMs)
        .Bind(limit)
        .Run();
    return _db.ChangedRows();
}

}  // namespace qv::service
