// The outbox's reads and writes on PostgreSQL.
#include "service/store/postgres/postgres_queries.h"

namespace qv::service::postgres {

// `id` is not among the columns written; `MailByDue` reads back the one that the table gave.
void PostgresQueries::KeepMail(const KeptMail& mail) {
    Write("INSERT INTO mail_outbox(recipient, subject, body, token, player_id, code_table, code_hash, kept_ms, due_ms, "
          "attempts, kept_by) VALUES($1, $2, $3, $4, $5, $6, $7, $8, $9, $10, $11)",
          {mail.recipient, mail.subject, mail.body, mail.token, mail.playerId, mail.codeTable, mail.codeHash,
           mail.keptMs, mail.dueMs, mail.attempts, mail.keptBy});
}

std::vector<KeptMail> PostgresQueries::MailByDue(int64_t limit) {
    // There is no condition on the time: mail that is not due yet comes too, the earliest first,
    // and the caller compares `due_ms` with its clock.
    const Result rows =
        Read("SELECT id, recipient, subject, body, token, player_id, code_table, code_hash, kept_ms, due_ms, attempts, "
             "kept_by FROM mail_outbox ORDER BY due_ms, id LIMIT $1",
             {limit});
    std::vector<KeptMail> mails;
    for (int row = 0; row < rows.Rows(); ++row) {
        const auto text = [&](int column) { return std::string(rows.Text(row, column)); };
        mails.push_back({rows.Integer(row, 0), text(1), text(2), text(3), text(4), text(5), text(6), text(7),
                         rows.Integer(row, 8), rows.Integer(row, 9), rows.Integer(row, 10), text(11)});
    }
    return mails;
}

int64_t PostgresQueries::CountMail() { return Read("SELECT COUNT(*) FROM mail_outbox").Integer(0, 0); }

// The due time serves as the claim. If two services both saw 1000 and move it to 61000, the first
// changes the row, and the second no longer finds 1000 and gets false. `dueMs` must differ from
// `seenDueMs`, or both would win.
bool PostgresQueries::ClaimMail(int64_t id, int64_t seenDueMs, int64_t dueMs) {
    return Write("UPDATE mail_outbox SET due_ms = $1 WHERE id = $2 AND due_ms = $3", {dueMs, id, seenDueMs})
               .Affected() == 1;
}

void PostgresQueries::RescheduleMail(int64_t id, int64_t dueMs, int64_t attempts) {
    Write("UPDATE mail_outbox SET due_ms = $1, attempts = $2 WHERE id = $3", {dueMs, attempts, id});
}

void PostgresQueries::SetMailCodeHash(int64_t id, const std::string& codeHash) {
    Write("UPDATE mail_outbox SET code_hash = $1 WHERE id = $2", {codeHash, id});
}

void PostgresQueries::DeleteMail(int64_t id) { Write("DELETE FROM mail_outbox WHERE id = $1", {id}); }

// Goes by the time the mail was kept, whether or not it is due. A count equal to `limit` means
// that more may be left.
int64_t PostgresQueries::PruneMail(int64_t beforeMs, int64_t limit) {
    return Write("DELETE FROM mail_outbox WHERE id IN (SELECT id FROM mail_outbox WHERE kept_ms < $1 LIMIT $2)",
                 {beforeMs, limit})
        .Affected();
}

}  // namespace qv::service::postgres
