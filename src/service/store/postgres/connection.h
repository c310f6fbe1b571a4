// One connection to PostgreSQL through libpq. A statement's text is fixed when the program is built and every value
// travels as a parameter of a prepared statement, so nothing a player sends can change what a statement does.
//
// Nothing waits on the server without a bound: the connection is made within `Timeouts::connect`, and a statement
// that runs past `Timeouts::statement` is cancelled by the server itself (its `statement_timeout`); a server that is
// hung, which cancels nothing, is given up `Timeouts::margin` later, and the connection with it.
#pragma once

#include <chrono>
#include <concepts>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_map>

struct pg_conn;
struct pg_result;

namespace qv::service::postgres {

// A statement's text. Only a literal converts to it, never a string built at run time.
class Sql {
public:
    consteval Sql(const char* text) : _text(text) {}  // NOLINT(google-explicit-constructor)
    std::string_view Text() const { return _text; }

private:
    const char* _text;
};

// A statement's parameter. A text travels as its bytes with their length, so that nothing in it can end it early; a
// number or a flag travels as its digits, which PostgreSQL converts to the column's type. Empty is SQL's NULL.
class Parameter {
public:
    Parameter(std::string_view text) : _value(text), _isText(true) {}          // NOLINT(google-explicit-constructor)
    Parameter(const char* text) : _value(std::string(text)), _isText(true) {}  // NOLINT(google-explicit-constructor)
    Parameter(const std::string& text) : _value(text), _isText(true) {}        // NOLINT(google-explicit-constructor)
    template <std::integral Integer>
    Parameter(Integer number)  // NOLINT(google-explicit-constructor)
        : _value(std::is_same_v<Integer, bool> ? (number ? "true" : "false") : std::to_string(number)) {}
    Parameter(std::nullopt_t) {}                       // NOLINT(google-explicit-constructor)
    Parameter(const std::optional<std::string>& text)  // NOLINT(google-explicit-constructor)
        : _value(text), _isText(text.has_value()) {}

    const char* Data() const { return _value ? _value->data() : nullptr; }
    int Length() const { return _value ? static_cast<int>(_value->size()) : 0; }
    bool IsText() const { return _isText; }

private:
    std::optional<std::string> _value;
    bool _isText = false;
};

// PostgreSQL's text cannot hold a NUL byte: a parameter that holds one is refused with this code before it is sent.
inline constexpr std::string_view kNulInTextState = "22021";

struct PostgresError : std::runtime_error {
    PostgresError(const std::string& message, std::string sqlState, bool connectionLost)
        : std::runtime_error(message), sqlState(std::move(sqlState)), connectionLost(connectionLost) {}

    // The five characters of PostgreSQL's error code ("23505" for a unique key taken); empty when it gave none.
    std::string sqlState;
    // The connection is gone; a new one may succeed.
    bool connectionLost = false;
    // The server did not answer in time, and the connection was given up.
    bool timedOut = false;
};

struct Timeouts {
    std::chrono::milliseconds connect{2000};
    std::chrono::milliseconds statement{5000};
    std::chrono::milliseconds margin{1000};
};

// The rows of a statement, read as text.
class Result {
public:
    explicit Result(pg_result* result);

    int Rows() const;
    bool IsNull(int row, int column) const;
    std::string_view Text(int row, int column) const;
    std::optional<std::string> MaybeText(int row, int column) const;
    int64_t Integer(int row, int column) const;
    // Rows that an INSERT, UPDATE or DELETE touched.
    int64_t Affected() const;

private:
    std::shared_ptr<pg_result> _result;
};

class Connection {
public:
    // `url` is a libpq connection string or postgresql:// URL. Throws PostgresError.
    explicit Connection(const std::string& url, Timeouts timeouts = {});
    ~Connection();
    Connection(const Connection&) = delete;

    // Prepares the statement on its first use on this connection. Throws PostgresError.
    Result Run(Sql sql, std::initializer_list<Parameter> parameters = {});
    // Runs fixed text that may hold several statements and takes no parameters: for the schema.
    void RunScript(Sql sql);

    bool IsOpen() const;

private:
    using Clock = std::chrono::steady_clock;

    void AwaitConnected(Clock::time_point deadline);
    // Waits until the socket is ready for one of the poll events or the deadline has passed.
    void AwaitSocket(short events, Clock::time_point deadline);
    // Sends what was queued and gathers the results of the statement: the first that failed, else the last.
    pg_result* AwaitResult();
    [[noreturn]] void GiveUp(const char* waitingFor, std::chrono::milliseconds waited);
    Result Check(pg_result* result) const;
    void Prepare(Sql sql, std::initializer_list<Parameter> parameters);

    Timeouts _timeouts;
    bool _givenUp = false;
    std::unique_ptr<pg_conn, void (*)(pg_conn*)> _connection;
    // Statement text to the name it is prepared under.
    std::unordered_map<std::string_view, std::string> _prepared;
};

// BEGIN on construction; ROLLBACK unless committed.
class ScopedTransaction {
public:
    explicit ScopedTransaction(Connection& connection);
    ~ScopedTransaction();
    ScopedTransaction(const ScopedTransaction&) = delete;

    void Commit();

private:
    Connection& _connection;
    bool _open = true;
};

}  // namespace qv::service::postgres
