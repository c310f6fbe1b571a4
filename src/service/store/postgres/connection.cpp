/*
 * Drives libpq without blocking, so that each wait on the server ends at a deadline. `Run`
 * prepares a statement the first time its text is seen, sends it, lets `AwaitResult` gather what
 * comes back and has `Check` turn a failure into a `PostgresError`. Once `GiveUp` has marked the
 * connection, `Run` and `RunScript` refuse it, because the answer it stopped waiting for could
 * still arrive and be read as the next statement's. `ScopedTransaction` wraps the same calls in
 * BEGIN and COMMIT or ROLLBACK.
 */
#include "service/store/postgres/connection.h"

#include <libpq-fe.h>
#include <poll.h>

#include <cerrno>
#include <cstring>
#include <vector>

#include "base/log.h"
#include "base/strings.h"

namespace qv::service::postgres {
namespace {

// A missing result and a result without a code both read as empty, which `MeansConnectionLost`
// takes for a lost connection.
std::string SqlState(const PGresult* result) {
    const char* state = result ? PQresultErrorField(result, PG_DIAG_SQLSTATE) : nullptr;
    return state ? state : "";
}

void IgnoreNotice(void*, const char*) {}

// Class 08 is a broken connection; 57P01 to 57P03 a server that is shutting down, crashed or starting. An error with
// no code at all comes from libpq itself, which gives one when the server went away mid-request.
bool MeansConnectionLost(const std::string& state) {
    return state.empty() || state.starts_with("08") || state.starts_with("57P0");
}

using ResultPointer = std::unique_ptr<pg_result, void (*)(pg_result*)>;

// The first result that failed is the statement's answer, as PQexec gives it; else the last.
void Keep(ResultPointer& kept, pg_result* next) {
    const auto failed = [](pg_result* result) {
        const ExecStatusType status = PQresultStatus(result);
        return status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK;
    };
    // Each result must be cleared once: with the answers ok, failed, ok, the second replaces and
    // frees the first, and the third is freed below.
    if (!kept || !failed(kept.get())) {
        kept.reset(next);
    } else {
        PQclear(next);
    }
}

}  // namespace

// Takes ownership of the result. Copies share it, and the last one clears it; PQclear accepts
// null.
Result::Result(pg_result* result) : _result(result, PQclear) {}

int Result::Rows() const { return PQntuples(_result.get()); }

bool Result::IsNull(int row, int column) const { return PQgetisnull(_result.get(), row, column) != 0; }

std::string_view Result::Text(int row, int column) const {
    // The view points into the result's own memory, so it holds only while a copy of this `Result`
    // lives. NULL reads as empty text here, which is why `MaybeText` asks `IsNull` first.
    return {PQgetvalue(_result.get(), row, column), static_cast<size_t>(PQgetlength(_result.get(), row, column))};
}

std::optional<std::string> Result::MaybeText(int row, int column) const {
    if (IsNull(row, column)) return std::nullopt;
    return std::string(Text(row, column));
}

int64_t Result::Integer(int row, int column) const {
    const std::optional<int64_t> number = ParseInt64(Text(row, column));
    // The connection is not at fault, so the error carries no code and does not report it lost.
    if (!number) throw PostgresError(fmt::format("column {} is not an integer", column), "", false);
    return *number;
}

int64_t Result::Affected() const { return ParseInt64(PQcmdTuples(_result.get())).value_or(0); }

Connection::Connection(const std::string& url, Timeouts timeouts)
    : _timeouts(timeouts), _connection(PQconnectStart(url.c_str()), PQfinish) {
    if (!_connection) throw PostgresError("libpq could not allocate a connection", "", true);
    AwaitConnected(Clock::now() + _timeouts.connect);
    // "already exists, skipping" and the like are not worth the standard error stream.
    PQsetNoticeProcessor(_connection.get(), IgnoreNotice, nullptr);
    // A statement is sent and its answer awaited with a deadline, so the socket must never block.
    if (PQsetnonblocking(_connection.get(), 1) != 0) {
        throw PostgresError(Trim(PQerrorMessage(_connection.get())), "", true);
    }
    // The last argument, false, makes the setting last for the session and not just for one
    // transaction. SET takes no parameters, hence the function; a bare number counts as
    // milliseconds.
    Run("SELECT set_config('statement_timeout', $1, false)", {std::to_string(_timeouts.statement.count())});
}

Connection::~Connection() = default;

bool Connection::IsOpen() const { return !_givenUp && PQstatus(_connection.get()) == CONNECTION_OK; }

// The message of a failure names the host and the user but never the password.
void Connection::AwaitConnected(Clock::time_point deadline) {
    // libpq wants the first wait to be for writing, as if PQconnectPoll had just asked for it.
    for (PostgresPollingStatusType status = PGRES_POLLING_WRITING;;) {
        if (status == PGRES_POLLING_OK) return;
        if (status == PGRES_POLLING_FAILED || PQstatus(_connection.get()) == CONNECTION_BAD) {
            throw PostgresError(Trim(PQerrorMessage(_connection.get())), "", true);
        }
        if (Clock::now() >= deadline) GiveUp("the connection", _timeouts.connect);
        // The socket is asked for anew on each round, since libpq may change it while it tries to
        // connect.
        AwaitSocket(status == PGRES_POLLING_WRITING ? POLLOUT : POLLIN, deadline);
        status = PQconnectPoll(_connection.get());
    }
}

// Returns without saying whether the socket is ready or the time is up, so callers check the
// deadline themselves.
void Connection::AwaitSocket(short events, Clock::time_point deadline) {
    pollfd socket{PQsocket(_connection.get()), events, 0};
    for (;;) {
        // Rounded up: with 0.4 ms left, rounding down would give 0 and return before the deadline,
        // while this waits 1 ms.
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now());
        if (left.count() <= 0) return;
        const int ready = poll(&socket, 1, static_cast<int>(left.count()));
        // A timeout or a signal goes round again with the time that is left. Any other poll error
        // returns, and the libpq call that follows meets it.
        if (ready != 0 && !(ready < 0 && errno == EINTR)) return;
    }
}

void Connection::GiveUp(const char* waitingFor, std::chrono::milliseconds waited) {
    // Set before the throw, so that `IsOpen` is already false when a `ScopedTransaction` unwinds
    // and it sends no ROLLBACK.
    _givenUp = true;
    PostgresError error(fmt::format("PostgreSQL did not answer {} within {} ms", waitingFor, waited.count()), "", true);
    error.timedOut = true;
    throw error;
}

pg_result* Connection::AwaitResult() {
    // One limit covers the sending and all results. By default it is 5000 + 1000 = 6000 ms, so the
    // server's own cancellation at 5000 ms has time to arrive as an ordinary error.
    const std::chrono::milliseconds limit = _timeouts.statement + _timeouts.margin;
    const Clock::time_point deadline = Clock::now() + limit;
    pg_conn* db = _connection.get();
    // PQflush gives 1 while data is left to send, 0 when all is sent and -1 on failure. A null
    // answer from this method makes `Check` take the message from the connection.
    for (int unsent = PQflush(db); unsent != 0; unsent = PQflush(db)) {
        if (unsent < 0) return nullptr;
        if (Clock::now() >= deadline) GiveUp("a statement", limit);
        // Reading what the server sends meanwhile lets it go on taking the rest.
        AwaitSocket(POLLIN | POLLOUT, deadline);
        if (PQconsumeInput(db) == 0) return nullptr;
    }
    // Owned here so that a `GiveUp` halfway frees what was gathered.
    ResultPointer kept(nullptr, PQclear);
    for (;;) {
        while (PQisBusy(db)) {
            if (Clock::now() >= deadline) GiveUp("a statement", limit);
            AwaitSocket(POLLIN, deadline);
            if (PQconsumeInput(db) == 0) return nullptr;
        }
        // PQgetResult has to be called until it gives null, or libpq would refuse the connection's
        // next statement.
        pg_result* next = PQgetResult(db);
        if (!next) return kept.release();
        Keep(kept, next);
    }
}

Result Connection::Check(pg_result* raw) const {
    // Ownership is taken before anything can throw. A null result has the status of a fatal error,
    // so it ends in the throw below.
    Result result(raw);
    const ExecStatusType status = PQresultStatus(raw);
    if (status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK) return result;
    const std::string message =
        raw && *PQresultErrorMessage(raw) ? PQresultErrorMessage(raw) : PQerrorMessage(_connection.get());
    const std::string state = SqlState(raw);
    throw PostgresError(Trim(message), state, !IsOpen() || MeansConnectionLost(state));
}

// A text parameter is declared as text and sent in the binary form, which for text is its bytes with their length;
// the others are left for PostgreSQL to type from the statement and sent as digits.
void Connection::Prepare(Sql sql, std::initializer_list<Parameter> parameters) {
    constexpr Oid kTextType = 25;
    std::vector<Oid> types;
    types.reserve(parameters.size());
    for (const Parameter& parameter : parameters) types.push_back(parameter.IsText() ? kTextType : 0);
    // Names run s0, s1 and so on. The map grows only after a success, so a failed prepare leaves
    // its name free for the next one.
    std::string name = fmt::format("s{}", _prepared.size());
    const std::string text(sql.Text());
    const bool sent =
        PQsendPrepare(_connection.get(), name.c_str(), text.c_str(), static_cast<int>(types.size()), types.data());
    Check(sent ? AwaitResult() : nullptr);
    // The key is a view of the statement's text, which outlives the map because `Sql` is built
    // from literals only. The types declared at this first use stay with the statement.
    _prepared.emplace(sql.Text(), std::move(name));
}

Result Connection::Run(Sql sql, std::initializer_list<Parameter> parameters) {
    if (_givenUp) throw PostgresError("the connection was given up", "", true);
    const size_t count = parameters.size();
    std::vector<const char*> values;
    std::vector<int> lengths;
    std::vector<int> formats;
    values.reserve(count);
    lengths.reserve(count);
    formats.reserve(count);
    for (const Parameter& parameter : parameters) {
        // Checked before anything is sent, so the server's transaction is not aborted by it.
        if (parameter.IsText() && std::memchr(parameter.Data(), 0, static_cast<size_t>(parameter.Length()))) {
            throw PostgresError("a text parameter holds a NUL byte", std::string(kNulInTextState), false);
        }
        // A null pointer is how libpq takes SQL's NULL. The pointers reach into `parameters`,
        // which the caller keeps alive during the call.
        values.push_back(parameter.Data());
        lengths.push_back(parameter.Length());
        formats.push_back(parameter.IsText() ? 1 : 0);
    }
    if (!_prepared.contains(sql.Text())) Prepare(sql, parameters);
    // The closing 0 asks for the columns in text form, which `Result` reads.
    const bool sent = PQsendQueryPrepared(_connection.get(), _prepared.at(sql.Text()).c_str(), static_cast<int>(count),
                                          values.data(), lengths.data(), formats.data(), 0);
    return Check(sent ? AwaitResult() : nullptr);
}

void Connection::RunScript(Sql sql) {
    if (_givenUp) throw PostgresError("the connection was given up", "", true);
    const std::string text(sql.Text());
    // The simple query protocol takes several statements in one text, which a prepared statement
    // cannot hold.
    Check(PQsendQuery(_connection.get(), text.c_str()) ? AwaitResult() : nullptr);
}

ScopedTransaction::ScopedTransaction(Connection& connection) : _connection(connection) { _connection.Run("BEGIN"); }

ScopedTransaction::~ScopedTransaction() {
    // On a lost connection nothing is sent: the server rolls back by itself when the session ends.
    if (!_open || !_connection.IsOpen()) return;
    RunGuarded([&] { _connection.Run("ROLLBACK"); });
}

void ScopedTransaction::Commit() {
    _connection.Run("COMMIT");
    // Cleared only after COMMIT succeeded; if it throws, the destructor still tries a ROLLBACK.
    _open = false;
}

}  // namespace qv::service::postgres
