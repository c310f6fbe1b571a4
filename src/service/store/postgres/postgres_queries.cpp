/*
 * Runs the store's reads and writes as SQL inside one transaction, on a connection that it holds
 * until the transaction ends. Nothing here sends BEGIN, so the connection has to arrive with its
 * transaction begun. Statements go through `Write` or `Lock`, which check that the transaction may
 * change things, and then `Read`, which turns database errors into the store's own and marks the
 * transaction failed; a few call the connection directly and do that part themselves. `Commit` or
 * the destructor ends it through `End`, which hands the connection to `_finish` once; an empty
 * `_finish` means that the transaction is over.
 */
#include "service/store/postgres/postgres_queries.h"

#include <algorithm>

#include "base/log.h"
#include "base/strings.h"

namespace qv::service::postgres {

namespace {

// Folds only the ASCII letters: "Bob" and "BOB" share the key "bob", while an accented capital
// stays as it is. The bytes of longer UTF-8 characters lie outside A to Z, so none is broken.
std::string NameKey(const std::string& name) {
    std::string key = name;
    for (char& c : key) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return key;
}

// Keys compare by their bytes, and U+10FFFF is the greatest character that UTF-8 can hold.
std::string PrefixEnd(const std::string& prefix) { return prefix + "\xf4\x8f\xbf\xbf"; }

// A taken key, a serialisation failure or a deadlock: the same work may succeed when tried again.
bool IsConflict(const PostgresError& error) {
    return error.sqlState.starts_with("23") || error.sqlState == "40001" || error.sqlState == "40P01";
}

// No row and a NULL in the first column give the same empty answer.
std::optional<std::string> FirstText(const Result& rows) {
    return rows.Rows() > 0 ? rows.MaybeText(0, 0) : std::nullopt;
}

// Reads by position, so the SELECT of both callers must keep the order email, username, player,
// hash. The caller has checked that there is a row.
EmailLogin ReadEmailLogin(const Result& rows) {
    return {std::string(rows.Text(0, 0)), std::string(rows.Text(0, 1)), std::string(rows.Text(0, 2)),
            std::string(rows.Text(0, 3))};
}

// The columns must come as player, value, time, extra, in `FindScore` as in `TopScores`.
BoardEntry ReadBoardEntry(const Result& rows, int row) {
    return {std::string(rows.Text(row, 0)), rows.Integer(row, 1), rows.Integer(row, 2), std::string(rows.Text(row, 3))};
}

}  // namespace

// `_db` refers to the connection that `_connection` owns. After `End` has given that away, `_db`
// must not be touched, which is what the checks of `_finish` guard.
PostgresQueries::PostgresQueries(std::unique_ptr<Connection> connection, bool writable, Finish finish)
    : _connection(std::move(connection)), _db(*_connection), _writable(writable), _finish(std::move(finish)) {}

// A transaction that was not committed is rolled back here. The connection is handed on as
// reusable only if the ROLLBACK went through, since otherwise the next user would inherit an open
// transaction. Nothing is rethrown, because a destructor must not throw.
PostgresQueries::~PostgresQueries() {
    if (!_finish) return;
    bool reusable = _db.IsOpen();
    if (reusable) {
        try {
            _db.Run("ROLLBACK");
        } catch (const PostgresError& error) {
            Log::Error("[Service] A transaction could not be rolled back: {}", error.what());
            reusable = false;
        }
    }
    End(reusable);
}

void PostgresQueries::End(bool reusable) {
    // Emptied before the call, so that the connection is handed over once even if `finish` throws
    // and the destructor runs afterwards. A moved-from function need not be empty, hence the
    // explicit null.
    Finish finish = std::move(_finish);
    _finish = nullptr;
    finish(std::move(_connection), reusable);
}

void PostgresQueries::Commit() {
    if (!_finish) throw StoreError("the transaction has ended");
    // PostgreSQL answers the COMMIT of an aborted transaction with a rollback and no error, so
    // without this check lost work would look saved.
    if (_failed) throw StoreError("a statement of the transaction failed, so it cannot commit");
    try {
        _db.Run("COMMIT");
    } catch (const PostgresError& error) {
        // Whether a COMMIT that lost its connection took effect is unknown; the answer is not sent either way.
        End(false);
        // A plain `StoreError` whatever the code, so `RunAgainOnConflict` does not repeat work
        // that may already have taken effect.
        throw StoreError(std::string("the database could not commit: ") + error.what());
    }
    End(true);
}

Result PostgresQueries::Read(Sql sql, std::initializer_list<Parameter> parameters) {
    if (!_finish) throw StoreError("the transaction has ended");
    try {
        return _db.Run(sql, parameters);
    } catch (const PostgresError& error) {
        // Set for every error, even for a parameter refused before it was sent, and never cleared
        // here: the transaction can then only be rolled back.
        _failed = true;
        // `StoreConflict` is what `RunAgainOnConflict` catches to run the work again in a new
        // transaction.
        if (IsConflict(error)) throw StoreConflict(error.what());
        if (error.sqlState == postgres::kNulInTextState) throw StoreValueRefused(error.what());
        throw StoreError(error.what());
    }
}

// Refused before anything is sent, so a wrong call leaves `_failed` as it was.
Result PostgresQueries::Lock(Sql sql, std::initializer_list<Parameter> parameters) {
    if (!_writable) throw StoreError("a read transaction cannot lock rows");
    return Read(sql, parameters);
}

Result PostgresQueries::Write(Sql sql, std::initializer_list<Parameter> parameters) {
    if (!_writable) throw StoreError("a read transaction cannot write");
    // Counts the statements tried, also those that change no row or fail, and the savepoint
    // commands.
    ++_writes;
    return Read(sql, parameters);
}

// The account's row is the player's lock. A player with no account yet has no row to lock, so an advisory lock on
// the id stands in until the row exists; taking the row afterwards keeps one order for everyone.
void PostgresQueries::LockPlayer(const std::string& playerId) {
    if (Lock("SELECT 1 FROM accounts WHERE player_id = $1 FOR UPDATE", {playerId}).Rows() > 0) return;
    // The seed 0 keeps these locks apart from those of `FindRowForUpdate`, which hashes with 1.
    // The lock lasts until the transaction ends.
    Lock("SELECT pg_advisory_xact_lock(hashtextextended($1, 0))", {playerId});
    // Whoever held the advisory lock may have created the account meanwhile, so the row is looked
    // for again.
    Lock("SELECT 1 FROM accounts WHERE player_id = $1 FOR UPDATE", {playerId});
}

bool PostgresQueries::InsertAccount(const AccountRecord& account) {
    // An account without a name gets a NULL key: a unique index lets NULLs repeat, whereas empty
    // keys would collide from the second nameless account on.
    const std::optional<std::string> key =
        account.displayName.empty() ? std::nullopt : std::optional(NameKey(account.displayName));
    // A taken player id or name gives false through ON CONFLICT, where an error would have aborted
    // the whole transaction.
    return Write("INSERT INTO accounts(player_id, display_name, name_key, created_ms) VALUES($1, $2, $3, $4) "
                 "ON CONFLICT DO NOTHING",
                 {account.playerId, account.displayName, key, account.createdMs})
               .Affected() == 1;
}

std::optional<AccountRecord> PostgresQueries::FindAccount(const std::string& playerId) {
    const Result rows = Read("SELECT display_name, created_ms FROM accounts WHERE player_id = $1", {playerId});
    if (rows.Rows() == 0) return std::nullopt;
    return AccountRecord{playerId, std::string(rows.Text(0, 0)), rows.Integer(0, 1)};
}

// Another service may take the same name between the look and the change: the savepoint turns its win into a no.
bool PostgresQueries::SetDisplayName(const std::string& playerId, const std::string& displayName) {
    const std::optional<std::string> key = displayName.empty() ? std::nullopt : std::optional(NameKey(displayName));
    // The player's own row is left out, so "Bob" may become "BOB" though the key stays the same.
    // With a NULL key the comparison matches nothing, so a name can always be cleared.
    if (Read("SELECT 1 FROM accounts WHERE name_key = $1 AND player_id <> $2", {key, playerId}).Rows() > 0) {
        return false;
    }
    // After an error PostgreSQL refuses every statement until a rollback; the savepoint limits
    // that rollback to the UPDATE and keeps the transaction's earlier work.
    Write("SAVEPOINT display_name");
    try {
        // Goes straight to the connection, because `Read` would set `_failed` on a taken name and
        // the transaction could no longer commit.
        _db.Run("UPDATE accounts SET display_name = $1, name_key = $2 WHERE player_id = $3",
                {displayName, key, playerId});
    } catch (const PostgresError& error) {
        // Only a taken unique key means that the name was lost to someone else; any other error
        // fails the transaction.
        if (error.sqlState != "23505") {
            _failed = true;
            throw StoreError(error.what());
        }
        Write("ROLLBACK TO SAVEPOINT display_name");
        return false;
    }
    Write("RELEASE SAVEPOINT display_name");
    // Tells that the name was free, not that the account exists: the count of changed rows is not
    // looked at.
    return true;
}

std::optional<std::string> PostgresQueries::FindPlayerByCustomId(const std::string& customId) {
    return FirstText(Read("SELECT player_id FROM custom_ids WHERE custom_id = $1", {customId}));
}

bool PostgresQueries::InsertCustomId(const std::string& customId, const std::string& playerId) {
    // False when the custom id is taken already; its owner stays as it was, and the transaction
    // can go on.
    return Write("INSERT INTO custom_ids(custom_id, player_id) VALUES($1, $2) ON CONFLICT DO NOTHING",
                 {customId, playerId})
               .Affected() == 1;
}

std::optional<EmailLogin> PostgresQueries::FindEmailLogin(const std::string& email) {
    // The address is compared as given. Unlike names it is not folded here, so the caller passes
    // it in the form in which it was stored.
    const Result rows =
        Read("SELECT email, username, player_id, password_hash FROM email_logins WHERE email = $1", {email});
    if (rows.Rows() == 0) return std::nullopt;
    return ReadEmailLogin(rows);
}

std::optional<EmailLogin> PostgresQueries::FindEmailLoginOfPlayer(const std::string& playerId) {
    const Result rows =
        Read("SELECT email, username, player_id, password_hash FROM email_logins WHERE player_id = $1", {playerId});
    if (rows.Rows() == 0) return std::nullopt;
    return ReadEmailLogin(rows);
}

bool PostgresQueries::InsertEmailLogin(const EmailLogin& login) {
    return Write("INSERT INTO email_logins(email, username, player_id, password_hash) VALUES($1, $2, $3, $4) "
                 "ON CONFLICT DO NOTHING",
                 {login.email, login.username, login.playerId, login.passwordHash})
               .Affected() == 1;
}

bool PostgresQueries::SetPasswordHash(const std::string& playerId, const std::string& passwordHash) {
    // False when the player has no email login.
    return Write("UPDATE email_logins SET password_hash = $1 WHERE player_id = $2", {passwordHash, playerId})
               .Affected() == 1;
}

void PostgresQueries::DeleteAccount(const std::string& playerId) {
    // The account's row goes first, which takes the same row lock as `LockPlayer` and so keeps to
    // its order. The player's shared rows are not touched here; `DeleteRowsOfPlayer` removes
    // those.
    Write("DELETE FROM accounts WHERE player_id = $1", {playerId});
    Write("DELETE FROM custom_ids WHERE player_id = $1", {playerId});
    Write("DELETE FROM email_logins WHERE player_id = $1", {playerId});
    Write("DELETE FROM sessions WHERE player_id = $1", {playerId});
    Write("DELETE FROM profiles WHERE player_id = $1", {playerId});
    Write("DELETE FROM user_data WHERE player_id = $1", {playerId});
    Write("DELETE FROM answers WHERE player_id = $1", {playerId});
    Write("DELETE FROM player_events WHERE player_id = $1", {playerId});
    Write("DELETE FROM scores WHERE player_id = $1", {playerId});
    Write("DELETE FROM mail_outbox WHERE player_id = $1", {playerId});
}

void PostgresQueries::InsertSession(const std::string& ticketHash, const SessionRecord& session) {
    // A plain INSERT: a ticket hash that exists already surfaces as a `StoreConflict` and does not
    // replace the other session.
    Write("INSERT INTO sessions(ticket_hash, player_id, expires_ms) VALUES($1, $2, $3)",
          {ticketHash, session.playerId, session.expiresMs});
}

// Takes a bare connection, so a session can be looked up without a `PostgresQueries` around it. An
// expired session is returned like any other, with its time for the caller to judge.
std::optional<SessionRecord> FindSessionOn(Connection& db, const std::string& ticketHash) {
    const Result rows = db.Run("SELECT player_id, expires_ms FROM sessions WHERE ticket_hash = $1", {ticketHash});
    if (rows.Rows() == 0) return std::nullopt;
    return SessionRecord{std::string(rows.Text(0, 0)), rows.Integer(0, 1)};
}

std::optional<SessionRecord> PostgresQueries::FindSession(const std::string& ticketHash) {
    // This lookup does not pass through `Read`, so it repeats the check for an ended transaction
    // and the marking of a failure.
    if (!_finish) throw StoreError("the transaction has ended");
    try {
        return FindSessionOn(_db, ticketHash);
    } catch (const PostgresError& error) {
        _failed = true;
        throw StoreError(error.what());
    }
}

void PostgresQueries::DeleteSession(const std::string& ticketHash) {
    Write("DELETE FROM sessions WHERE ticket_hash = $1", {ticketHash});
}

void PostgresQueries::DeleteSessionsOfPlayer(const std::string& playerId) {
    Write("DELETE FROM sessions WHERE player_id = $1", {playerId});
}

std::optional<ProfileRecord> PostgresQueries::LoadProfile(const std::string& playerId) {
    const Result rows = Read("SELECT progression_revision, record FROM profiles WHERE player_id = $1", {playerId});
    if (rows.Rows() == 0) return std::nullopt;
    return ProfileRecord{rows.Integer(0, 0), std::string(rows.Text(0, 1))};
}

void PostgresQueries::SaveProfile(const std::string& playerId, const ProfileRecord& profile) {
    // The revision may stay or rise but not fall. With 7 stored, saving 7 or 8 updates the row,
    // while saving 6 fails the WHERE, changes no row and ends in the throw below. A player's first
    // profile is inserted with whatever revision it has.
    const Result saved = Write("INSERT INTO profiles(player_id, progression_revision, record) VALUES($1, $2, $3) "
                               "ON CONFLICT(player_id) DO UPDATE SET progression_revision = $2, record = $3 "
                               "WHERE profiles.progression_revision <= $2",
                               {playerId, profile.progressionRevision, profile.recordJson});
    if (saved.Affected() != 1) throw StoreError("the profile's revision of " + playerId + " would fall");
}

std::map<std::string, std::string> PostgresQueries::LoadUserData(const std::string& playerId,
                                                                 const std::vector<std::string>& keys) {
    // Reads all the player's keys and picks here; an empty `keys` asks for everything. A key that
    // is not stored is simply absent from the map.
    const Result rows = Read("SELECT key, value FROM user_data WHERE player_id = $1", {playerId});
    std::map<std::string, std::string> data;
    for (int row = 0; row < rows.Rows(); ++row) {
        std::string key(rows.Text(row, 0));
        if (keys.empty() || std::find(keys.begin(), keys.end(), key) != keys.end()) {
            data[std::move(key)] = rows.Text(row, 1);
        }
    }
    return data;
}

void PostgresQueries::SaveUserData(const std::string& playerId, const std::string& key, const std::string& value) {
    Write("INSERT INTO user_data(player_id, key, value) VALUES($1, $2, $3) "
          "ON CONFLICT(player_id, key) DO UPDATE SET value = $3",
          {playerId, key, value});
}

std::optional<StoredAnswer> PostgresQueries::FindAnswer(const std::string& playerId, const std::string& requestId) {
    const Result rows =
        Read("SELECT request_hash, answer, stored_ms FROM answers WHERE player_id = $1 AND request_id = $2",
             {playerId, requestId});
    if (rows.Rows() == 0) return std::nullopt;
    return StoredAnswer{std::string(rows.Text(0, 0)), std::string(rows.Text(0, 1)), rows.Integer(0, 2)};
}

void PostgresQueries::SaveAnswer(const std::string& playerId, const std::string& requestId,
                                 const StoredAnswer& answer) {
    // No ON CONFLICT: a second answer to the same request raises `StoreConflict` and leaves the
    // first in place.
    Write("INSERT INTO answers(player_id, request_id, request_hash, answer, stored_ms) VALUES($1, $2, $3, $4, $5)",
          {playerId, requestId, answer.requestHash, answer.answerJson, answer.storedMs});
}

void PostgresQueries::AppendPlayerEvent(const PlayerEvent& event) {
    Write("INSERT INTO player_events(player_id, event_name, body, received_ms) VALUES($1, $2, $3, $4)",
          {event.playerId, event.eventName, event.bodyJson, event.receivedMs});
}

int64_t PostgresQueries::CountPlayerEvents(const std::string& playerId, int64_t sinceMs) {
    // An event received exactly at `sinceMs` counts.
    return Read("SELECT count(*) FROM player_events WHERE player_id = $1 AND received_ms >= $2", {playerId, sinceMs})
        .Integer(0, 0);
}

int64_t PostgresQueries::PruneEvents(int64_t beforeMs, int64_t upToId, int64_t limit) {
    // Two passes share one limit: first the events that are too old, then those up to `upToId`,
    // lowest id first. With a limit of 100 and 30 old events, the second pass may delete 70 more.
    int64_t deleted =
        Write("DELETE FROM player_events WHERE id IN (SELECT id FROM player_events WHERE received_ms < $1 LIMIT $2)",
              {beforeMs, limit})
            .Affected();
    // The limit is used up; the caller can call again for the rest.
    if (deleted >= limit) return deleted;
    deleted += Write("DELETE FROM player_events WHERE id IN "
                     "(SELECT id FROM player_events WHERE id <= $1 ORDER BY id LIMIT $2)",
                     {upToId, limit - deleted})
                   .Affected();
    return deleted;
}

int64_t PostgresQueries::EventIdBeyondNewest(int64_t keep) {
    // Gives the `upToId` for `PruneEvents`. With ids 5, 6 and 9 and `keep` 2, skipping 9 and 6
    // lands on 5, and deleting up to 5 leaves the two newest. When there are no more than `keep`
    // events, the answer is 0.
    const Result rows =
        Read("SELECT id FROM player_events ORDER BY id DESC LIMIT 1 OFFSET $1", {std::max<int64_t>(keep, 0)});
    return rows.Rows() > 0 ? rows.Integer(0, 0) : 0;
}

int64_t PostgresQueries::PruneAnswers(int64_t beforeMs, int64_t limit) {
    // An answer is known by player and request together, since two players may use the same
    // request id.
    return Write("DELETE FROM answers WHERE (player_id, request_id) IN "
                 "(SELECT player_id, request_id FROM answers WHERE stored_ms < $1 LIMIT $2)",
                 {beforeMs, limit})
        .Affected();
}

int64_t PostgresQueries::PruneSessions(int64_t nowMs, int64_t limit) {
    // A session that expires exactly at `nowMs` goes too, whereas the other prunes spare a row at
    // their boundary.
    return Write("DELETE FROM sessions WHERE ticket_hash IN "
                 "(SELECT ticket_hash FROM sessions WHERE expires_ms <= $1 LIMIT $2)",
                 {nowMs, limit})
        .Affected();
}

void PostgresQueries::SaveScore(const std::string& board, const BoardEntry& entry) {
    // The new value replaces the old one even if it is lower; a board that keeps the best score
    // needs its caller to compare first.
    Write("INSERT INTO scores(board, player_id, value, updated_ms, extra) VALUES($1, $2, $3, $4, $5) "
          "ON CONFLICT(board, player_id) DO UPDATE SET value = $3, updated_ms = $4, extra = $5",
          {board, entry.playerId, entry.value, entry.updatedMs, entry.extraJson});
}

std::optional<BoardEntry> PostgresQueries::FindScore(const std::string& board, const std::string& playerId) {
    const Result rows =
        Read("SELECT player_id, value, updated_ms, extra FROM scores WHERE board = $1 AND player_id = $2",
             {board, playerId});
    if (rows.Rows() == 0) return std::nullopt;
    return ReadBoardEntry(rows, 0);
}

std::vector<BoardEntry> PostgresQueries::TopScores(const std::string& board, int64_t offset, int64_t count) {
    // Among equal values the earlier update ranks higher, then the lower player id, so the order
    // is total and pages do not overlap on an unchanged board. `PlaceOf` spells out the same order
    // and must change with it. Negative numbers become 0, because PostgreSQL refuses them in LIMIT
    // and OFFSET.
    const Result rows = Read("SELECT player_id, value, updated_ms, extra FROM scores WHERE board = $1 "
                             "ORDER BY value DESC, updated_ms, player_id LIMIT $2 OFFSET $3",
                             {board, std::max<int64_t>(count, 0), std::max<int64_t>(offset, 0)});
    std::vector<BoardEntry> entries;
    for (int row = 0; row < rows.Rows(); ++row) entries.push_back(ReadBoardEntry(rows, row));
    return entries;
}

std::optional<int64_t> PostgresQueries::PlaceOf(const std::string& board, const std::string& playerId) {
    const std::optional<BoardEntry> entry = FindScore(board, playerId);
    if (!entry) return std::nullopt;
    // Counts the entries ahead, so the first place is 0. With A at 50 since time 10, B at 50 since
    // time 20 and C at 40, B has only A ahead and gets 1, which is also B's offset in `TopScores`.
    return Read("SELECT count(*) FROM scores WHERE board = $1 AND (value > $2 OR (value = $2 AND (updated_ms < $3 OR "
                "(updated_ms = $3 AND player_id < $4))))",
                {board, entry->value, entry->updatedMs, playerId})
        .Integer(0, 0);
}

int64_t PostgresQueries::CountScores(const std::string& board) {
    return Read("SELECT count(*) FROM scores WHERE board = $1", {board}).Integer(0, 0);
}

void PostgresQueries::DeleteScore(const std::string& board, const std::string& playerId) {
    Write("DELETE FROM scores WHERE board = $1 AND player_id = $2", {board, playerId});
}

std::optional<std::string> PostgresQueries::FindRow(const std::string& table, const std::string& key) {
    // Takes no lock, so the value may change before a later write; a change should start from
    // `FindRowForUpdate`.
    return FirstText(Read("SELECT value FROM shared_rows WHERE tbl = $1 AND key = $2", {table, key}));
}

// A row that is not there has nothing to lock, and two transactions would both find it missing and both create it
// (two guilds of one name, two players at one place of an empty ladder). So the key of a missing row is held by an
// advisory lock until the transaction ends, and the row is looked for again once it is held: whoever waited sees
// what the first one made.
std::optional<std::string> PostgresQueries::FindRowForUpdate(const std::string& table, const std::string& key) {
    // Kept in one constant because it runs twice and both runs must ask the same; they also share
    // one prepared statement.
    static constexpr Sql kFind = "SELECT value FROM shared_rows WHERE tbl = $1 AND key = $2 FOR UPDATE";
    if (std::optional<std::string> value = FirstText(Lock(kFind, {table, key}))) return value;
    // If two keys happen to hash alike, one only waits for the other; the rows themselves stay
    // distinct.
    Lock("SELECT pg_advisory_xact_lock(hashtextextended($1 || '/' || $2, 1))", {table, key});
    return FirstText(Lock(kFind, {table, key}));
}

void PostgresQueries::SaveRow(const std::string& table, const SharedRow& row) {
    // Overwrites whatever is there. A value computed from the old one is only right if the row was
    // read with `FindRowForUpdate` in this transaction.
    Write("INSERT INTO shared_rows(tbl, key, value) VALUES($1, $2, $3) ON CONFLICT(tbl, key) DO UPDATE SET value = $3",
          {table, row.key, row.value});
}

void PostgresQueries::DeleteRow(const std::string& table, const std::string& key) {
    Write("DELETE FROM shared_rows WHERE tbl = $1 AND key = $2", {table, key});
}

// Under READ COMMITTED a row that another transaction changes meanwhile is judged again on its new value.
bool PostgresQueries::DeleteRowIfUnchanged(const std::string& table, const SharedRow& row) {
    // The whole value is compared, so the row goes only if it still is what the caller read. False
    // means that it was changed or is already gone.
    return Write("DELETE FROM shared_rows WHERE tbl = $1 AND key = $2 AND value = $3", {table, row.key, row.value})
               .Affected() == 1;
}

// Table by table, each found by a seek for the next name, and within each only the keys that begin with the id: a
// condition on the key alone read every shared row of the store.
void PostgresQueries::DeleteRowsOfPlayer(const std::string& playerId) {
    // The recursion starts at the smallest table name and seeks the next greater one until there
    // is none, which gives a NULL and stops it. The range on the key narrows the search, and the
    // last condition makes it exact: for the id "p1" it takes "p1" and "p1:x" but not "p12".
    // `substr` counts characters, not bytes, so the position after the id is its decoded length
    // plus one, here 3.
    Write("WITH RECURSIVE tables(name) AS (SELECT min(tbl) FROM shared_rows UNION ALL "
          "SELECT (SELECT min(tbl) FROM shared_rows WHERE tbl > name) FROM tables WHERE name IS NOT NULL) "
          "DELETE FROM shared_rows WHERE tbl IN (SELECT name FROM tables) AND key >= $1 AND key < $2 "
          "AND (key = $1 OR substr(key, $3, 1) IN (':', chr(10)))",
          {playerId, PrefixEnd(playerId), static_cast<int64_t>(DecodeUtf8(playerId).size()) + 1});
}

std::vector<SharedRow> PostgresQueries::ScanRows(const std::string& table, const std::string& prefix,
                                                 const std::string& afterKey, int64_t limit) {
    // `afterKey` is excluded, so the last key of one page starts the next without repeating it. No
    // row is locked.
    const Result rows =
        Read("SELECT key, value FROM shared_rows WHERE tbl = $1 AND key >= $2 AND key < $3 AND key > $4 "
             "ORDER BY key LIMIT $5",
             {table, prefix, PrefixEnd(prefix), afterKey, std::max<int64_t>(limit, 0)});
    std::vector<SharedRow> found;
    for (int row = 0; row < rows.Rows(); ++row)
        found.push_back({std::string(rows.Text(row, 0)), std::string(rows.Text(row, 1))});
    return found;
}

// The channel's mark, a shared row as in every store, is also its lock: two services appending to one channel take
// their sequences one after the other. A trimmed channel keeps counting from the mark.
int64_t PostgresQueries::AppendToChannel(const std::string& channel, const std::string& value, int64_t nowMs) {
    // Makes sure that the mark exists, so that the next step has a row to lock. A mark already
    // there keeps its value.
    Write("INSERT INTO shared_rows(tbl, key, value) VALUES('channel_marks', $1, '0') ON CONFLICT DO NOTHING",
          {channel});
    const std::optional<std::string> mark = FindRowForUpdate("channel_marks", channel);
    const int64_t last =
        Read("SELECT COALESCE(MAX(sequence), 0) FROM channel_entries WHERE channel = $1", {channel}).Integer(0, 0);
    // The greater of the two counts: with every entry trimmed and the mark at 41 the next is 42,
    // and with entries up to 17 and a mark still at 0 it is 18. A mark that is no number counts as
    // 0.
    const int64_t sequence = std::max(last, ParseInt64(mark.value_or("0")).value_or(0)) + 1;
    Write("INSERT INTO channel_entries(channel, sequence, value, appended_ms) VALUES($1, $2, $3, $4)",
          {channel, sequence, value, nowMs});
    // Saved in the same transaction as the entry, so a rollback undoes both and the number is
    // given out again.
    SaveRow("channel_marks", {channel, std::to_string(sequence)});
    return sequence;
}

std::vector<ChannelEntry> PostgresQueries::ReadChannel(const std::string& channel, int64_t afterSequence,
                                                       int64_t limit) {
    // `afterSequence` is the last one that the reader has seen and is not returned again. Entries
    // trimmed meanwhile are skipped without a sign.
    const Result rows =
        Read("SELECT sequence, value, appended_ms FROM channel_entries WHERE channel = $1 AND sequence > $2 "
             "ORDER BY sequence LIMIT $3",
             {channel, afterSequence, std::max<int64_t>(limit, 0)});
    std::vector<ChannelEntry> entries;
    for (int row = 0; row < rows.Rows(); ++row) {
        entries.push_back({rows.Integer(row, 0), std::string(rows.Text(row, 1)), rows.Integer(row, 2)});
    }
    return entries;
}

void PostgresQueries::TrimChannel(const std::string& channel, int64_t beforeSequence) {
    // The entry at `beforeSequence` itself stays. The channel's mark is left alone, so trimmed
    // numbers are not used again.
    Write("DELETE FROM channel_entries WHERE channel = $1 AND sequence < $2", {channel, beforeSequence});
}

void PostgresQueries::ReplaceChannelEntry(const std::string& channel, int64_t sequence, const std::string& value) {
    // Keeps the entry's sequence and time, so a reader already past it does not get the new value
    // from `ReadChannel`. For an entry that was trimmed, nothing happens.
    Write("UPDATE channel_entries SET value = $1 WHERE channel = $2 AND sequence = $3", {value, channel, sequence});
}

void PostgresQueries::NoteStoreCheck(int64_t nowMs) {
    // The one row with id 1 is rewritten each time, so the table does not grow with the checks.
    Write("INSERT INTO store_checks(id, checked_ms) VALUES(1, $1) ON CONFLICT(id) DO UPDATE SET checked_ms = $1",
          {nowMs});
}

}  // namespace qv::service::postgres
