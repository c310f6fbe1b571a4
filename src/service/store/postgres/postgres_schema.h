// The tables of the PostgreSQL store: those of the SQLite store, in PostgreSQL's types. Text that is ordered or
// compared compares by bytes, as SQLite's does, whatever the database's locale.
#pragma once

#include "service/store/postgres/connection.h"

namespace qv::service::postgres {

// Each start of the store runs the whole script in one transaction, so every statement must
// succeed on a database that already has the tables. IF NOT EXISTS skips an existing table
// whatever its columns: a column added here reaches new databases only, and older ones need an
// ALTER TABLE as well. name_key may be NULL for many accounts, since UNIQUE lets NULLs repeat. No
// foreign keys tie the tables together, so deleting an account leaves its rows elsewhere.
// scores_in_order ranks ties by earlier updated_ms, then player_id: 70 at 3000, 50 at 1000, 50 at
// 2000. Identity ids rise but may have gaps after rollbacks.
inline constexpr Sql kSchema = R"sql(
CREATE TABLE IF NOT EXISTS accounts(
    player_id text COLLATE "C" PRIMARY KEY, display_name text NOT NULL DEFAULT '', name_key text COLLATE "C" UNIQUE,
    created_ms bigint NOT NULL);
CREATE TABLE IF NOT EXISTS custom_ids(custom_id text COLLATE "C" PRIMARY KEY, player_id text COLLATE "C" NOT NULL);
CREATE INDEX IF NOT EXISTS custom_ids_by_player ON custom_ids(player_id);
CREATE TABLE IF NOT EXISTS email_logins(
    email text COLLATE "C" PRIMARY KEY, username text NOT NULL, player_id text COLLATE "C" NOT NULL UNIQUE,
    password_hash text NOT NULL);
CREATE TABLE IF NOT EXISTS sessions(
    ticket_hash text COLLATE "C" PRIMARY KEY, player_id text COLLATE "C" NOT NULL, expires_ms bigint NOT NULL);
CREATE INDEX IF NOT EXISTS sessions_by_player ON sessions(player_id);
CREATE INDEX IF NOT EXISTS sessions_by_expiry ON sessions(expires_ms);
CREATE TABLE IF NOT EXISTS profiles(
    player_id text COLLATE "C" PRIMARY KEY, progression_revision bigint NOT NULL, record text NOT NULL);
CREATE TABLE IF NOT EXISTS user_data(
    player_id text COLLATE "C" NOT NULL, key text COLLATE "C" NOT NULL, value text NOT NULL,
    PRIMARY KEY(player_id, key));
CREATE TABLE IF NOT EXISTS answers(
    player_id text COLLATE "C" NOT NULL, request_id text COLLATE "C" NOT NULL, request_hash text NOT NULL,
    answer text NOT NULL, stored_ms bigint NOT NULL, PRIMARY KEY(player_id, request_id));
CREATE TABLE IF NOT EXISTS player_events(
    id bigint GENERATED ALWAYS AS IDENTITY PRIMARY KEY, player_id text COLLATE "C" NOT NULL,
    event_name text NOT NULL, body text NOT NULL, received_ms bigint NOT NULL);
DROP INDEX IF EXISTS player_events_by_player;
CREATE INDEX IF NOT EXISTS player_events_by_player_time ON player_events(player_id, received_ms);
CREATE INDEX IF NOT EXISTS player_events_by_time ON player_events(received_ms);
CREATE INDEX IF NOT EXISTS answers_by_time ON answers(stored_ms);
CREATE TABLE IF NOT EXISTS scores(
    board text COLLATE "C" NOT NULL, player_id text COLLATE "C" NOT NULL, value bigint NOT NULL,
    updated_ms bigint NOT NULL, extra text NOT NULL, PRIMARY KEY(board, player_id));
CREATE INDEX IF NOT EXISTS scores_in_order ON scores(board, value DESC, updated_ms, player_id);
CREATE INDEX IF NOT EXISTS scores_by_player ON scores(player_id);
CREATE TABLE IF NOT EXISTS shared_rows(
    tbl text COLLATE "C" NOT NULL, key text COLLATE "C" NOT NULL, value text NOT NULL, PRIMARY KEY(tbl, key));
CREATE TABLE IF NOT EXISTS channel_entries(
    channel text COLLATE "C" NOT NULL, sequence bigint NOT NULL, value text NOT NULL, appended_ms bigint NOT NULL,
    PRIMARY KEY(channel, sequence));
CREATE TABLE IF NOT EXISTS store_checks(id int PRIMARY KEY, checked_ms bigint NOT NULL);
CREATE TABLE IF NOT EXISTS mail_outbox(
    id bigint GENERATED ALWAYS AS IDENTITY PRIMARY KEY, recipient text NOT NULL, subject text NOT NULL,
    body text NOT NULL, token text NOT NULL, player_id text COLLATE "C" NOT NULL, code_table text NOT NULL,
    code_hash text NOT NULL, kept_ms bigint NOT NULL, due_ms bigint NOT NULL, attempts bigint NOT NULL,
    kept_by text NOT NULL);
CREATE INDEX IF NOT EXISTS mail_outbox_by_due ON mail_outbox(due_ms, id);
CREATE INDEX IF NOT EXISTS mail_outbox_by_time ON mail_outbox(kept_ms);
CREATE INDEX IF NOT EXISTS mail_outbox_by_player ON mail_outbox(player_id);
)sql";

}  // namespace qv::service::postgres
