#include "service/store/postgres/postgres_store.h"

#include <fmt/format.h>

#include <condition_variable>
#include <mutex>
#include <vector>

#include "service/store/postgres/connection.h"
#include "service/store/postgres/postgres_queries.h"
#include "service/store/postgres/postgres_schema.h"

namespace qv::service {

namespace {

using postgres::Connection;
using postgres::PostgresError;
using postgres::PostgresQueries;

// Each service keeps no more connections than this, so that a few services stay within PostgreSQL's default
// `max_connections` of 100. A transaction that finds them all busy waits for one, as long as a statement may take:
// all of them busy that long means a database that hangs.
constexpr size_t kMaxConnections = 24;
constexpr postgres::Timeouts kTimeouts;
constexpr auto kPoolWait = kTimeouts.statement + kTimeouts.margin;

// Any number that the schema's creators agree on: two services starting on an empty database take turns.
constexpr int64_t kSchemaLock = 0x51564f52;

std::unique_ptr<Connection> Connect(const std::string& url) {
    try {
        return std::make_unique<Connection>(url, kTimeouts);
    } catch (const PostgresError& error) {
        throw StoreError(std::string("PostgreSQL cannot be reached: ") + error.what());
    }
}

class PostgresStore final : public Store {
public:
    explicit PostgresStore(std::string url) : _url(std::move(url)) {
        std::unique_ptr<Connection> connection = Connect(_url);
        try {
            postgres::ScopedTransaction schema(*connection);
            connection->Run("SELECT pg_advisory_xact_lock($1)", {kSchemaLock});
            connection->RunScript(postgres::kSchema);
            schema.Commit();
        } catch (const PostgresError& error) {
            throw StoreError(std::string("the tables cannot be made: ") + error.what());
        }
        Return(std::move(connection), true);
    }

    std::unique_ptr<Transaction> Begin() override { return Start(true, "BEGIN"); }

    std::unique_ptr<Transaction> BeginForPlayer(const std::string& playerId) override {
        std::unique_ptr<PostgresQueries> transaction = Start(true, "BEGIN");
        transaction->LockPlayer(playerId);
        return transaction;
    }

    // One statement on a pooled connection, outside a transaction.
    std::optional<SessionRecord> FindSession(const std::string& ticketHash) override {
        std::optional<SessionRecord> session;
        std::unique_ptr<Connection> connection =
            FirstStatement([&](Connection& fresh) { session = postgres::FindSessionOn(fresh, ticketHash); });
        Return(std::move(connection), true);
        return session;
    }

    std::unique_ptr<Transaction> BeginRead() override {
        return Start(false, "BEGIN ISOLATION LEVEL REPEATABLE READ READ ONLY");
    }

private:
    std::unique_ptr<PostgresQueries> Start(bool writable, postgres::Sql begin) {
        std::unique_ptr<Connection> connection = FirstStatement([&](Connection& fresh) { fresh.Run(begin); });
        return std::make_unique<PostgresQueries>(
            std::move(connection), writable,
            [this](std::unique_ptr<Connection> used, bool reusable) { Return(std::move(used), reusable); });
    }

    // Runs `first` on a pooled connection and hands the connection on. One that the database dropped (a restart of
    // PostgreSQL) fails there, and `first` is tried once more on a new one. The other idle connections date from
    // before the same restart, so they go too: each would only fail its own first attempt.
    template <class First>
    std::unique_ptr<Connection> FirstStatement(First first) {
        for (int attempt = 0;; ++attempt) {
            std::unique_ptr<Connection> connection = Take();
            try {
                first(*connection);
                return connection;
            } catch (const PostgresError& error) {
                Return(std::move(connection), false);
                // A database that hung is not asked again: the call would wait as long once more.
                if (!error.connectionLost || error.timedOut || attempt > 0) throw StoreError(error.what());
                ForgetIdle();
            }
        }
    }

    std::unique_ptr<Connection> Take() {
        {
            std::unique_lock lock(_mutex);
            if (!_returned.wait_for(lock, kPoolWait, [&] { return !_idle.empty() || _open < kMaxConnections; })) {
                throw StoreError(fmt::format("none of the {} connections to PostgreSQL came free within {} ms",
                                             kMaxConnections, kPoolWait.count()));
            }
            if (!_idle.empty()) {
                std::unique_ptr<Connection> connection = std::move(_idle.back());
                _idle.pop_back();
                return connection;
            }
            ++_open;
        }
        try {
            return Connect(_url);
        } catch (...) {
            Return(nullptr, false);
            throw;
        }
    }

    void ForgetIdle() {
        std::vector<std::unique_ptr<Connection>> idle;
        {
            std::lock_guard lock(_mutex);
            idle.swap(_idle);
            _open -= idle.size();
        }
        _returned.notify_all();
    }

    void Return(std::unique_ptr<Connection> connection, bool reusable) {
        {
            std::lock_guard lock(_mutex);
            if (reusable && connection && connection->IsOpen()) {
                _idle.push_back(std::move(connection));
            } else {
                --_open;
            }
        }
        _returned.notify_one();
    }

    std::string _url;
    std::mutex _mutex;
    std::condition_variable _returned;
    std::vector<std::unique_ptr<Connection>> _idle;
    size_t _open = 1;  // the first, which made the schema
};

}  // namespace

std::unique_ptr<Store> OpenPostgresStore(const std::string& url) { return std::make_unique<PostgresStore>(url); }

}  // namespace qv::service
