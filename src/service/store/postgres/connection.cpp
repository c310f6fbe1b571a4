#include "service/store/postgres/connection.h"

#include <libpq-fe.h>

#include <cstring>
#include <vector>

#include "base/log.h"
#include "base/strings.h"

namespace qv::service::postgres {
namespace {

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

}  // namespace

Result::Result(pg_result* result) : _result(result, PQclear) {}

int Result::Rows() const { return PQntuples(_result.get()); }

bool Result::IsNull(int row, int column) const { return PQgetisnull(_result.get(), row, column) != 0; }

std::string_view Result::Text(int row, int column) const {
    return {PQgetvalue(_result.get(), row, column), static_cast<size_t>(PQgetlength(_result.get(), row, column))};
}

std::optional<std::string> Result::MaybeText(int row, int column) const {
    if (IsNull(row, column)) return std::nullopt;
    return std::string(Text(row, column));
}

int64_t Result::Integer(int row, int column) const {
    const std::optional<int64_t> number = ParseInt64(Text(row, column));
    if (!number) throw PostgresError(fmt::format("column {} is not an integer", column), "", false);
    return *number;
}

int64_t Result::Affected() const { return ParseInt64(PQcmdTuples(_result.get())).value_or(0); }

Connection::Connection(const std::string& url) : _connection(PQconnectdb(url.c_str()), PQfinish) {
    if (!_connection) throw PostgresError("libpq could not allocate a connection", "", true);
    // The message names the host and the user but never the password.
    if (PQstatus(_connection.get()) != CONNECTION_OK) {
        throw PostgresError(Trim(PQerrorMessage(_connection.get())), "", true);
    }
    // "already exists, skipping" and the like are not worth the standard error stream.
    PQsetNoticeProcessor(_connection.get(), IgnoreNotice, nullptr);
}

Connection::~Connection() = default;

bool Connection::IsOpen() const { return PQstatus(_connection.get()) == CONNECTION_OK; }

Result Connection::Check(pg_result* raw) const {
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
    std::string name = fmt::format("s{}", _prepared.size());
    const std::string text(sql.Text());
    Check(PQprepare(_connection.get(), name.c_str(), text.c_str(), static_cast<int>(types.size()), types.data()));
    _prepared.emplace(sql.Text(), std::move(name));
}

Result Connection::Run(Sql sql, std::initializer_list<Parameter> parameters) {
    const size_t count = parameters.size();
    std::vector<const char*> values;
    std::vector<int> lengths;
    std::vector<int> formats;
    values.reserve(count);
    lengths.reserve(count);
    formats.reserve(count);
    for (const Parameter& parameter : parameters) {
        if (parameter.IsText() && std::memchr(parameter.Data(), 0, static_cast<size_t>(parameter.Length()))) {
            throw PostgresError("a text parameter holds a NUL byte", std::string(kNulInTextState), false);
        }
        values.push_back(parameter.Data());
        lengths.push_back(parameter.Length());
        formats.push_back(parameter.IsText() ? 1 : 0);
    }
    if (!_prepared.contains(sql.Text())) Prepare(sql, parameters);
    return Check(PQexecPrepared(_connection.get(), _prepared.at(sql.Text()).c_str(), static_cast<int>(count),
                                values.data(), lengths.data(), formats.data(), 0));
}

void Connection::RunScript(Sql sql) {
    const std::string text(sql.Text());
    Check(PQexec(_connection.get(), text.c_str()));
}

ScopedTransaction::ScopedTransaction(Connection& connection) : _connection(connection) { _connection.Run("BEGIN"); }

ScopedTransaction::~ScopedTransaction() {
    if (!_open || !_connection.IsOpen()) return;
    RunGuarded([&] { _connection.Run("ROLLBACK"); });
}

void ScopedTransaction::Commit() {
    _connection.Run("COMMIT");
    _open = false;
}

}  // namespace qv::service::postgres
