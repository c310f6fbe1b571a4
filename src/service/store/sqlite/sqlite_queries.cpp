/*
 * Turns each store operation into one or a few prepared SQL statements on the connection the
 * object was given. Reads prepare directly on the connection, while changes pass through Write,
 * which refuses them in a read transaction and counts them. A statement is shared by all uses of
 * its literal, so results are copied out, and a read that may stop before the last row resets its
 * statement to leave no cursor open. Where a caller must learn whether a change took hold,
 * ChangedRows is read straight after the Run, before another write can replace the number.
 */
#include "service/store/sqlite/sqlite_queries.h"

#include "base/strings.h"

namespace qv::service {

namespace {

// Folds only ASCII letters, byte by byte and without a locale, so "AnnA" and "anna" share the key
// "anna". The bytes of other UTF-8 characters lie outside 'A' to 'Z' and pass unchanged: names
// that differ in the case of an accented letter keep different keys.
std::string NameKey(const std::string& name) {
    std::string key = name;
    for (char& c : key) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return key;
}

// For queries of which one text column of one row matters. The text is copied before the Reset,
// which ends the row it came from; no row gives an empty optional.
std::optional<std::string> FirstText(SqliteStatement& statement) {
    std::optional<std::string> text;
    if (statement.Step()) text = statement.Text(0);
    statement.Reset();
    return text;
}

// Reads the current row by position, so both email queries must select email, username, player_id
// and password_hash in this order. Stepping and resetting stay with the caller.
EmailLogin ReadEmailLogin(SqliteStatement& statement) {
    return {statement.Text(0), statement.Text(1), statement.Text(2), statement.Text(3)};
}

// Shared by FindScore and TopScores, whose column lists must stay alike: player_id, value,
// updated_ms, extra.
BoardEntry ReadBoardEntry(SqliteStatement& statement) {
    return {statement.Text(0), statement.Integer(1), statement.Integer(2), statement.Text(3)};
}

// LIKE would read "_" and "%" in a key as patterns; a range of keys needs none.
std::string PrefixEnd(const std::string& prefix) { return prefix + "\xff\xff\xff\xff"; }

}  // namespace

// The check comes before the count and the prepare, so a refused write leaves both untouched. The
// count is of statements asked for, not of rows: a DELETE that matches nothing still adds one.
SqliteStatement& SqliteQueries::Write(const char* sql) {
    if (!_writable) throw StoreError("a read transaction cannot write");
    ++_writes;
    return _db.Prepare(sql);
}

// The conflict clause names no column, so a clash with any uniqueness rule of the table inserts
// nothing and gives false, without saying which value was taken.
bool SqliteQueries::InsertAccount(const AccountRecord& account) {
    SqliteStatement& insert =
        Write("INSERT INTO accounts(player_id, display_name, name_key, created_ms) VALUES(?, ?, ?, ?) "
              "ON CONFLICT DO NOTHING");
    insert.Bind(account.playerId).Bind(account.displayName);
    // An account without a name gets NULL as its key. SQLite treats NULLs as distinct from each
    // other in a unique index, so nameless accounts do not clash there, as equal empty texts
    // would.
    if (account.displayName.empty()) {
        insert.BindNull();
    } else {
        insert.Bind(NameKey(account.displayName));
    }
    insert.Bind(account.createdMs).Run();
    return _db.ChangedRows() == 1;
}

std::optional<AccountRecord> SqliteQueries::FindAccount(const std::string& playerId) {
    SqliteStatement& query = _db.Prepare("SELECT display_name, created_ms FROM accounts WHERE player_id = ?");
    query.Bind(playerId);
    std::optional<AccountRecord> account;
    if (query.Step()) account = AccountRecord{playerId, query.Text(0), query.Integer(1)};
    query.Reset();
    return account;
}

// Looks for the key among the other players only, so a player may change the case of their own
// name, "anna" to "Anna", though the key stays the same. The look and the update are two
// statements; they hold together only because one write transaction spans them.
bool SqliteQueries::SetDisplayName(const std::string& playerId, const std::string& displayName) {
    const std::string key = NameKey(displayName);
    SqliteStatement& taken = _db.Prepare("SELECT 1 FROM accounts WHERE name_key = ? AND player_id <> ?");
    if (FirstText(taken.Bind(key).Bind(playerId))) return false;
    Write("UPDATE accounts SET display_name = ?, name_key = ? WHERE player_id = ?")
        .Bind(displayName)
        .Bind(key)
        .Bind(playerId)
        .Run();
    return true;
}

std::optional<std::string> SqliteQueries::FindPlayerByCustomId(const std::string& customId) {
    return FirstText(_db.Prepare("SELECT player_id FROM custom_ids WHERE custom_id = ?").Bind(customId));
}

// False means that nothing was inserted and an existing row stays with its player; the id is not
// moved to the new one.
bool SqliteQueries::InsertCustomId(const std::string& customId, const std::string& playerId) {
    Write("INSERT INTO custom_ids(custom_id, player_id) VALUES(?, ?) ON CONFLICT DO NOTHING")
        .Bind(customId)
        .Bind(playerId)
        .Run();
    return _db.ChangedRows() == 1;
}

// The address is bound as given, without the folding that NameKey does for display names.
std::optional<EmailLogin> SqliteQueries::FindEmailLogin(const std::string& email) {
    SqliteStatement& query =
        _db.Prepare("SELECT email, username, player_id, password_hash FROM email_logins WHERE email = ?");
    query.Bind(email);
    std::optional<EmailLogin> login;
    if (query.Step()) login = ReadEmailLogin(query);
    query.Reset();
    return login;
}

std::optional<EmailLogin> SqliteQueries::FindEmailLoginOfPlayer(const std::string& playerId) {
    SqliteStatement& query =
        _db.Prepare("SELECT email, username, player_id, password_hash FROM email_logins WHERE player_id = ?");
    query.Bind(playerId);
    std::optional<EmailLogin> login;
    if (query.Step()) login = ReadEmailLogin(query);
    query.Reset();
    return login;
}

// Like InsertAccount, false does not tell which of the values clashed.
bool SqliteQueries::InsertEmailLogin(const EmailLogin& login) {
    Write("INSERT INTO email_logins(email, username, player_id, password_hash) VALUES(?, ?, ?, ?) "
          "ON CONFLICT DO NOTHING")
        .Bind(login.email)
        .Bind(login.username)
        .Bind(login.playerId)
        .Bind(login.passwordHash)
        .Run();
    return _db.ChangedRows() == 1;
}

// False when the player has no email login. SQLite counts matched rows as changed, so storing the
// same hash again still gives true.
bool SqliteQueries::SetPasswordHash(const std::string& playerId, const std::string& passwordHash) {
    Write("UPDATE email_logins SET password_hash = ? WHERE player_id = ?").Bind(passwordHash).Bind(playerId).Run();
    return _db.ChangedRows() == 1;
}

// Clears the tables that have a player_id column of their own. Shared rows carry the player only
// inside their key and are left to DeleteRowsOfPlayer.
void SqliteQueries::DeleteAccount(const std::string& playerId) {
    // The array is static and holds literals, so the addresses stay the same from call to call, as
    // Prepare needs to find its kept statements. A new table with a player_id belongs in this
    // list.
    static constexpr const char* kDeletes[] = {
        "DELETE FROM accounts WHERE player_id = ?",     "DELETE FROM custom_ids WHERE player_id = ?",
        "DELETE FROM email_logins WHERE player_id = ?", "DELETE FROM sessions WHERE player_id = ?",
        "DELETE FROM profiles WHERE player_id = ?",     "DELETE FROM user_data WHERE player_id = ?",
        "DELETE FROM answers WHERE player_id = ?",      "DELETE FROM player_events WHERE player_id = ?",
        "DELETE FROM scores WHERE player_id = ?",       "DELETE FROM mail_outbox WHERE player_id = ?",
    };
    for (const char* sql : kDeletes) Write(sql).Bind(playerId).Run();
}

void SqliteQueries::InsertSession(const std::string& ticketHash, const SessionRecord& session) {
    Write("INSERT INTO sessions(ticket_hash, player_id, expires_ms) VALUES(?, ?, ?)")
        .Bind(ticketHash)
        .Bind(session.playerId)
        .Bind(session.expiresMs)
        .Run();
}

// Finds expired sessions too, until PruneSessions removes them: the caller has to compare the
// expiry with its own clock.
std::optional<SessionRecord> SqliteQueries::FindSession(const std::string& ticketHash) {
    SqliteStatement& query = _db.Prepare("SELECT player_id, expires_ms FROM sessions WHERE ticket_hash = ?");
    query.Bind(ticketHash);
    std::optional<SessionRecord> session;
    if (query.Step()) session = SessionRecord{query.Text(0), query.Integer(1)};
    query.Reset();
    return session;
}

void SqliteQueries::DeleteSession(const std::string& ticketHash) {
    Write("DELETE FROM sessions WHERE ticket_hash = ?").Bind(ticketHash).Run();
}

void SqliteQueries::DeleteSessionsOfPlayer(const std::string& playerId) {
    Write("DELETE FROM sessions WHERE player_id = ?").Bind(playerId).Run();
}

std::optional<ProfileRecord> SqliteQueries::LoadProfile(const std::string& playerId) {
    SqliteStatement& query = _db.Prepare("SELECT progression_revision, record FROM profiles WHERE player_id = ?");
    query.Bind(playerId);
    std::optional<ProfileRecord> profile;
    if (query.Step()) profile = ProfileRecord{query.Integer(0), query.Text(1)};
    query.Reset();
    return profile;
}

// A profile's revision may stay or rise but never fall. With 7 stored, saving 7 or 8 replaces the
// row, while 6 fails the WHERE, changes no row and so ends in the StoreError below. A first save
// has no row to conflict with and is always inserted.
void SqliteQueries::SaveProfile(const std::string& playerId, const ProfileRecord& profile) {
    // Numbered parameters let the insert and the update share one binding each. In the WHERE, the
    // bare progression_revision is the value already stored.
    SqliteStatement& save = Write("INSERT INTO profiles(player_id, progression_revision, record) VALUES(?1, ?2, ?3) "
                                  "ON CONFLICT(player_id) DO UPDATE SET progression_revision = ?2, record = ?3 "
                                  "WHERE progression_revision <= ?2");
    save.Bind(playerId).Bind(profile.progressionRevision).Bind(profile.recordJson).Run();
    if (_db.ChangedRows() != 1) throw StoreError("the profile's revision of " + playerId + " would fall");
}

std::map<std::string, std::string> SqliteQueries::LoadUserData(const std::string& playerId,
                                                               const std::vector<std::string>& keys) {
    // The query reads all of the player's rows and the filter is applied here, so the SQL stays
    // one fixed literal whatever the number of keys. An empty `keys` asks for everything; a key
    // without a row is simply absent from the map.
    std::map<std::string, std::string> data;
    SqliteStatement& query = _db.Prepare("SELECT key, value FROM user_data WHERE player_id = ?");
    query.Bind(playerId);
    // The loop runs until Step gives false, so no unread row is left for a Reset to let go.
    while (query.Step()) {
        std::string key = query.Text(0);
        if (keys.empty() || std::find(keys.begin(), keys.end(), key) != keys.end()) data[key] = query.Text(1);
    }
    return data;
}

void SqliteQueries::SaveUserData(const std::string& playerId, const std::string& key, const std::string& value) {
    Write("INSERT INTO user_data(player_id, key, value) VALUES(?1, ?2, ?3) "
          "ON CONFLICT(player_id, key) DO UPDATE SET value = ?3")
        .Bind(playerId)
        .Bind(key)
        .Bind(value)
        .Run();
}

// The stored request hash comes back with the answer and is not compared here; telling a true
// repeat from another request under the same id is up to the caller.
std::optional<StoredAnswer> SqliteQueries::FindAnswer(const std::string& playerId, const std::string& requestId) {
    SqliteStatement& query =
        _db.Prepare("SELECT request_hash, answer, stored_ms FROM answers WHERE player_id = ? AND request_id = ?");
    query.Bind(playerId).Bind(requestId);
    std::optional<StoredAnswer> answer;
    if (query.Step()) answer = StoredAnswer{query.Text(0), query.Text(1), query.Integer(2)};
    query.Reset();
    return answer;
}

// A plain insert without a conflict clause: a row that breaks a uniqueness rule of the table makes
// Run throw instead of replacing the earlier answer.
void SqliteQueries::SaveAnswer(const std::string& playerId, const std::string& requestId, const StoredAnswer& answer) {
    Write("INSERT INTO answers(player_id, request_id, request_hash, answer, stored_ms) VALUES(?, ?, ?, ?, ?)")
        .Bind(playerId)
        .Bind(requestId)
        .Bind(answer.requestHash)
        .Bind(answer.answerJson)
        .Bind(answer.storedMs)
        .Run();
}

void SqliteQueries::AppendPlayerEvent(const PlayerEvent& event) {
    Write("INSERT INTO player_events(player_id, event_name, body, received_ms) VALUES(?, ?, ?, ?)")
        .Bind(event.playerId)
        .Bind(event.eventName)
        .Bind(event.bodyJson)
        .Bind(event.receivedMs)
        .Run();
}

// The bound is inclusive: an event received exactly at `sinceMs` counts.
int64_t SqliteQueries::CountPlayerEvents(const std::string& playerId, int64_t sinceMs) {
    SqliteStatement& query = _db.Prepare("SELECT COUNT(*) FROM player_events WHERE player_id = ? AND received_ms >= ?");
    // COUNT without GROUP BY yields exactly one row even when nothing matches, so the result of
    // Step needs no test.
    query.Bind(playerId).Bind(sinceMs).Step();
    const int64_t count = query.Integer(0);
    query.Reset();
    return count;
}

// Removes by age first, then by id with what is left of the limit. With a limit of 100 and 30
// events too old, the second delete may take up to 70 more, so one call never exceeds the limit.
// The inner SELECT carries the LIMIT because a DELETE accepts one only in SQLite builds with that
// option enabled.
int64_t SqliteQueries::PruneEvents(int64_t beforeMs, int64_t upToId, int64_t limit) {
    Write("DELETE FROM player_events WHERE id IN (SELECT id FROM player_events WHERE received_ms < ? LIMIT ?)")
        .Bind(beforeMs)
        .Bind(limit)
        .Run();
    // Kept in a variable because the second delete replaces the connection's count.
    const int64_t deleted = _db.ChangedRows();
    if (deleted >= limit) return deleted;
    Write("DELETE FROM player_events WHERE id IN (SELECT id FROM player_events WHERE id <= ? ORDER BY id LIMIT ?)")
        .Bind(upToId)
        .Bind(limit - deleted)
        .Run();
    return deleted + _db.ChangedRows();
}

// Supplies `upToId` for PruneEvents. With ids 1 to 10 and `keep` 3, the offset skips 10, 9 and 8
// and gives 7, so deleting up to 7 leaves the newest three. With no more than `keep` events there
// is no such row and the answer is 0, below the positive ids SQLite hands out by itself.
int64_t SqliteQueries::EventIdBeyondNewest(int64_t keep) {
    SqliteStatement& query = _db.Prepare("SELECT id FROM player_events ORDER BY id DESC LIMIT 1 OFFSET ?");
    query.Bind(std::max<int64_t>(keep, 0));
    const int64_t id = query.Step() ? query.Integer(0) : 0;
    query.Reset();
    return id;
}

// Rows are matched by the pair of player and request id, since a request id alone could also match
// another player's answer.
int64_t SqliteQueries::PruneAnswers(int64_t beforeMs, int64_t limit) {
    Write("DELETE FROM answers WHERE (player_id, request_id) IN "
          "(SELECT player_id, request_id FROM answers WHERE stored_ms < ? LIMIT ?)")
        .Bind(beforeMs)
        .Bind(limit)
        .Run();
    return _db.ChangedRows();
}

// A session that expires exactly at `nowMs` is removed as well, unlike the strict comparison by
// age in PruneAnswers and PruneEvents.
int64_t SqliteQueries::PruneSessions(int64_t nowMs, int64_t limit) {
    Write("DELETE FROM sessions WHERE ticket_hash IN "
          "(SELECT ticket_hash FROM sessions WHERE expires_ms <= ? LIMIT ?)")
        .Bind(nowMs)
        .Bind(limit)
        .Run();
    return _db.ChangedRows();
}

// Overwrites whatever is there, even a higher value; keeping a player's best is the caller's
// decision. The time is replaced too, and since it breaks ties, saving the same value again with a
// later time moves the player behind equals.
void SqliteQueries::SaveScore(const std::string& board, const BoardEntry& entry) {
    Write("INSERT INTO scores(board, player_id, value, updated_ms, extra) VALUES(?1, ?2, ?3, ?4, ?5) "
          "ON CONFLICT(board, player_id) DO UPDATE SET value = ?3, updated_ms = ?4, extra = ?5")
        .Bind(board)
        .Bind(entry.playerId)
        .Bind(entry.value)
        .Bind(entry.updatedMs)
        .Bind(entry.extraJson)
        .Run();
}

std::optional<BoardEntry> SqliteQueries::FindScore(const std::string& board, const std::string& playerId) {
    SqliteStatement& query =
        _db.Prepare("SELECT player_id, value, updated_ms, extra FROM scores WHERE board = ? AND player_id = ?");
    query.Bind(board).Bind(playerId);
    std::optional<BoardEntry> entry;
    if (query.Step()) entry = ReadBoardEntry(query);
    query.Reset();
    return entry;
}

// Higher values first, then the earlier time, then the smaller player id. The last key makes the
// order total, so pages taken by offset do not shuffle tied players.
std::vector<BoardEntry> SqliteQueries::TopScores(const std::string& board, int64_t offset, int64_t count) {
    SqliteStatement& query = _db.Prepare("SELECT player_id, value, updated_ms, extra FROM scores WHERE board = ? "
                                         "ORDER BY value DESC, updated_ms, player_id LIMIT ? OFFSET ?");
    // SQLite takes a negative LIMIT as no limit at all, so a negative count is raised to 0 and
    // gives an empty list.
    query.Bind(board).Bind(std::max<int64_t>(count, 0)).Bind(std::max<int64_t>(offset, 0));
    std::vector<BoardEntry> entries;
    while (query.Step()) entries.push_back(ReadBoardEntry(query));
    return entries;
}

// Counts the entries that come before the player's, so the best place is 0. The conditions must
// mirror the ORDER BY of TopScores. Take A with 50, B with 40 at time 5 and C with 40 at time 7:
// for C, A counts by value and B by time, which gives place 2.
std::optional<int64_t> SqliteQueries::PlaceOf(const std::string& board, const std::string& playerId) {
    const std::optional<BoardEntry> entry = FindScore(board, playerId);
    if (!entry) return std::nullopt;
    SqliteStatement& query = _db.Prepare(
        "SELECT COUNT(*) FROM scores WHERE board = ?1 AND (value > ?2 OR (value = ?2 AND (updated_ms < ?3 OR "
        "(updated_ms = ?3 AND player_id < ?4))))");
    query.Bind(board).Bind(entry->value).Bind(entry->updatedMs).Bind(playerId);
    query.Step();
    const int64_t place = query.Integer(0);
    query.Reset();
    return place;
}

int64_t SqliteQueries::CountScores(const std::string& board) {
    SqliteStatement& query = _db.Prepare("SELECT COUNT(*) FROM scores WHERE board = ?");
    query.Bind(board).Step();
    const int64_t count = query.Integer(0);
    query.Reset();
    return count;
}

void SqliteQueries::DeleteScore(const std::string& board, const std::string& playerId) {
    Write("DELETE FROM scores WHERE board = ? AND player_id = ?").Bind(board).Bind(playerId).Run();
}

std::optional<std::string> SqliteQueries::FindRow(const std::string& table, const std::string& key) {
    return FirstText(_db.Prepare("SELECT value FROM shared_rows WHERE tbl = ? AND key = ?").Bind(table).Bind(key));
}

// The single writer already keeps every row to itself.
std::optional<std::string> SqliteQueries::FindRowForUpdate(const std::string& table, const std::string& key) {
    return FindRow(table, key);
}

// Saves over an existing row without looking at its old value.
void SqliteQueries::SaveRow(const std::string& table, const SharedRow& row) {
    Write("INSERT INTO shared_rows(tbl, key, value) VALUES(?1, ?2, ?3) "
          "ON CONFLICT(tbl, key) DO UPDATE SET value = ?3")
        .Bind(table)
        .Bind(row.key)
        .Bind(row.value)
        .Run();
}

void SqliteQueries::DeleteRow(const std::string& table, const std::string& key) {
    Write("DELETE FROM shared_rows WHERE tbl = ? AND key = ?").Bind(table).Bind(key).Run();
}

// The value is part of the condition, so `row` must be as the caller read it. False means that the
// row has since changed or is gone, and nothing was deleted.
bool SqliteQueries::DeleteRowIfUnchanged(const std::string& table, const SharedRow& row) {
    Write("DELETE FROM shared_rows WHERE tbl = ? AND key = ? AND value = ?")
        .Bind(table)
        .Bind(row.key)
        .Bind(row.value)
        .Run();
    return _db.ChangedRows() == 1;
}

// Table by table, each found by a seek for the next name, and within each only the keys that begin with the id: a
// condition on the key alone read every shared row of the store, with the writer held.
void SqliteQueries::DeleteRowsOfPlayer(const std::string& playerId) {
    // The recursion lists the table names in order and ends with a NULL when no greater name
    // exists, which matches no row. The key range narrows the search, and the last condition
    // rejects longer ids: for "p1" it accepts "p1", "p1:x" and "p1" followed by a newline, but not
    // "p10". substr counts characters from 1, hence the decoded length plus one: "é1" has three
    // bytes but two characters, so position 3 is tested.
    Write("WITH RECURSIVE tables(name) AS (SELECT MIN(tbl) FROM shared_rows UNION ALL "
          "SELECT (SELECT MIN(tbl) FROM shared_rows WHERE tbl > name) FROM tables WHERE name IS NOT NULL) "
          "DELETE FROM shared_rows WHERE tbl IN (SELECT name FROM tables) AND key >= ? AND key < ? "
          "AND (key = ? OR substr(key, ?, 1) IN (':', char(10)))")
        .Bind(playerId)
        .Bind(PrefixEnd(playerId))
        .Bind(playerId)
        .Bind(static_cast<int64_t>(DecodeUtf8(playerId).size()) + 1)
        .Run();
}

// Pages through the keys that begin with `prefix`: `afterKey` is exclusive, so the last key of one
// page starts the next. The upper bound from PrefixEnd works because the byte 0xFF never occurs in
// UTF-8 and sorts above every byte that does.
std::vector<SharedRow> SqliteQueries::ScanRows(const std::string& table, const std::string& prefix,
                                               const std::string& afterKey, int64_t limit) {
    SqliteStatement& query =
        _db.Prepare("SELECT key, value FROM shared_rows WHERE tbl = ? AND key >= ? AND key < ? AND key > ? "
                    "ORDER BY key LIMIT ?");
    query.Bind(table).Bind(prefix).Bind(PrefixEnd(prefix)).Bind(afterKey).Bind(std::max<int64_t>(limit, 0));
    std::vector<SharedRow> rows;
    while (query.Step()) rows.push_back({query.Text(0), query.Text(1)});
    return rows;
}

// Numbers run upward per channel and are not reused after a trim. If entries 1 to 5 were all
// trimmed, MAX gives 0 and the candidate is 1, but the mark "5" lifts it to 6. Finding the number
// and inserting it are separate statements, so they must share one write transaction.
int64_t SqliteQueries::AppendToChannel(const std::string& channel, const std::string& value, int64_t nowMs) {
    SqliteStatement& last = _db.Prepare("SELECT COALESCE(MAX(sequence), 0) FROM channel_entries WHERE channel = ?");
    last.Bind(channel).Step();
    int64_t sequence = last.Integer(0) + 1;
    last.Reset();
    // A trimmed channel keeps counting from its high-water mark.
    const std::optional<std::string> mark = FindRow("channel_marks", channel);
    if (mark) sequence = std::max<int64_t>(sequence, std::stoll(*mark) + 1);
    Write("INSERT INTO channel_entries(channel, sequence, value, appended_ms) VALUES(?, ?, ?, ?)")
        .Bind(channel)
        .Bind(sequence)
        .Bind(value)
        .Bind(nowMs)
        .Run();
    // Written on each append, so the mark is already there when a later trim removes the entries
    // it stands for.
    SaveRow("channel_marks", {channel, std::to_string(sequence)});
    return sequence;
}

// `afterSequence` is exclusive: a reader passes the last sequence it has seen.
std::vector<ChannelEntry> SqliteQueries::ReadChannel(const std::string& channel, int64_t afterSequence, int64_t limit) {
    SqliteStatement& query =
        _db.Prepare("SELECT sequence, value, appended_ms FROM channel_entries WHERE channel = ? AND sequence > ? "
                    "ORDER BY sequence LIMIT ?");
    query.Bind(channel).Bind(afterSequence).Bind(std::max<int64_t>(limit, 0));
    std::vector<ChannelEntry> entries;
    while (query.Step()) entries.push_back({query.Integer(0), query.Text(1), query.Integer(2)});
    return entries;
}

// The entry at `beforeSequence` itself stays. The row in channel_marks is left alone, as
// AppendToChannel depends on it.
void SqliteQueries::TrimChannel(const std::string& channel, int64_t beforeSequence) {
    Write("DELETE FROM channel_entries WHERE channel = ? AND sequence < ?").Bind(channel).Bind(beforeSequence).Run();
}

// Keeps the sequence and the time of appending, so a reader already past this entry will not meet
// the new value by reading on. An entry that was trimmed is not recreated.
void SqliteQueries::ReplaceChannelEntry(const std::string& channel, int64_t sequence, const std::string& value) {
    Write("UPDATE channel_entries SET value = ? WHERE channel = ? AND sequence = ?")
        .Bind(value)
        .Bind(channel)
        .Bind(sequence)
        .Run();
}

// The fixed id 1 keeps the table at one row from this method: later calls overwrite the time and
// no history builds up.
void SqliteQueries::NoteStoreCheck(int64_t nowMs) {
    Write("INSERT INTO store_checks(id, checked_ms) VALUES(1, ?1) ON CONFLICT(id) DO UPDATE SET checked_ms = ?1")
        .Bind(nowMs)
        .Run();
}

}  // namespace qv::service
