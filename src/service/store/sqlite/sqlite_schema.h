// The tables of the SQLite store.
#pragma once

namespace qv::service {

// Creates the store's tables and indexes in one script, which the store runs whole on its writer
// connection at each start, before it serves. Each statement has IF NOT EXISTS or IF EXISTS, so a
// second run changes nothing; a column edited here therefore doesn't reach a table that a database
// already has. No foreign keys are declared, so rows that share a player_id are kept in step only
// by the queries. Accounts may share a NULL name_key, but no other value. Scores_in_order breaks
// ties by time, then player: of two scores of 500 updated at 10 and 20, the one at 10 comes first.
inline constexpr const char* kSqliteSchema = R"sql(
CREATE TABLE IF NOT EXISTS accounts(
    player_id TEXT PRIMARY KEY, display_name TEXT NOT NULL DEFAULT '', name_key TEXT UNIQUE,
    created_ms INTEGER NOT NULL);
CREATE TABLE IF NOT EXISTS custom_ids(custom_id TEXT PRIMARY KEY, player_id TEXT NOT NULL);
CREATE INDEX IF NOT EXISTS custom_ids_by_player ON custom_ids(player_id);
CREATE TABLE IF NOT EXISTS email_logins(
    email TEXT PRIMARY KEY, username TEXT NOT NULL, player_id TEXT NOT NULL UNIQUE, password_hash TEXT NOT NULL);
CREATE TABLE IF NOT EXISTS sessions(ticket_hash TEXT PRIMARY KEY, player_id TEXT NOT NULL, expires_ms INTEGER NOT NULL);
CREATE INDEX IF NOT EXISTS sessions_by_player ON sessions(player_id);
CREATE INDEX IF NOT EXISTS sessions_by_expiry ON sessions(expires_ms);
CREATE TABLE IF NOT EXISTS profiles(
    player_id TEXT PRIMARY KEY, progression_revision INTEGER NOT NULL, record TEXT NOT NULL);
CREATE TABLE IF NOT EXISTS user_data(
    player_id TEXT NOT NULL, key TEXT NOT NULL, value TEXT NOT NULL, PRIMARY KEY(player_id, key)) WITHOUT ROWID;
CREATE TABLE IF NOT EXISTS answers(
    player_id TEXT NOT NULL, request_id TEXT NOT NULL, request_hash TEXT NOT NULL, answer TEXT NOT NULL,
    stored_ms INTEGER NOT NULL, PRIMARY KEY(player_id, request_id)) WITHOUT ROWID;
CREATE TABLE IF NOT EXISTS player_events(
    id INTEGER PRIMARY KEY, player_id TEXT NOT NULL, event_name TEXT NOT NULL, body TEXT NOT NULL,
    received_ms INTEGER NOT NULL);
DROP INDEX IF EXISTS player_events_by_player;
CREATE INDEX IF NOT EXISTS player_events_by_player_time ON player_events(player_id, received_ms);
CREATE INDEX IF NOT EXISTS player_events_by_time ON player_events(received_ms);
CREATE INDEX IF NOT EXISTS answers_by_time ON answers(stored_ms);
CREATE TABLE IF NOT EXISTS scores(
    board TEXT NOT NULL, player_id TEXT NOT NULL, value INTEGER NOT NULL, updated_ms INTEGER NOT NULL,
    extra TEXT NOT NULL, PRIMARY KEY(board, player_id)) WITHOUT ROWID;
CREATE INDEX IF NOT EXISTS scores_in_order ON scores(board, value DESC, updated_ms, player_id);
CREATE TABLE IF NOT EXISTS shared_rows(
    tbl TEXT NOT NULL, key TEXT NOT NULL, value TEXT NOT NULL, PRIMARY KEY(tbl, key)) WITHOUT ROWID;
CREATE TABLE IF NOT EXISTS channel_entries(
    channel TEXT NOT NULL, sequence INTEGER NOT NULL, value TEXT NOT NULL, appended_ms INTEGER NOT NULL,
    PRIMARY KEY(channel, sequence)) WITHOUT ROWID;
CREATE TABLE IF NOT EXISTS store_checks(id INTEGER PRIMARY KEY, checked_ms INTEGER NOT NULL);
CREATE TABLE IF NOT EXISTS mail_outbox(
    id INTEGER PRIMARY KEY, recipient TEXT NOT NULL, subject TEXT NOT NULL, body TEXT NOT NULL, token TEXT NOT NULL,
    player_id TEXT NOT NULL, code_table TEXT NOT NULL, code_hash TEXT NOT NULL, kept_ms INTEGER NOT NULL,
    due_ms INTEGER NOT NULL, attempts INTEGER NOT NULL, kept_by TEXT NOT NULL);
CREATE INDEX IF NOT EXISTS mail_outbox_by_due ON mail_outbox(due_ms, id);
CREATE INDEX IF NOT EXISTS mail_outbox_by_time ON mail_outbox(kept_ms);
CREATE INDEX IF NOT EXISTS mail_outbox_by_player ON mail_outbox(player_id);
)sql";

}  // namespace qv::service
