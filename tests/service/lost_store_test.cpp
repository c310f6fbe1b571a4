// The service on SQLite when its database is deleted, emptied, cut short, replaced or damaged, at its start and while
// it runs: it never serves such a store as healthy, never takes a write into a file that no later start finds, never
// makes a new, empty store where the players' was, and a SIGTERM still ends it with a status of its own.
#include <arpa/inet.h>
#include <fcntl.h>
#include <gmock/gmock.h>
#include <netinet/in.h>
#include <sqlite3.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <condition_variable>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>
#include <thread>

#include "running_service.h"

namespace qv::test {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;
using testing::HasSubstr;

constexpr int kPage = 4096;

// The pages of a table's tree, read as SQLite's own statistics tell them.
std::vector<int64_t> PagesOf(const std::string& database, const std::string& table) {
    sqlite3* db = nullptr;
    std::vector<int64_t> pages;
    if (sqlite3_open_v2(database.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* statement = nullptr;
        sqlite3_prepare_v2(db, "SELECT pageno FROM dbstat WHERE name = ?", -1, &statement, nullptr);
        sqlite3_bind_text(statement, 1, table.c_str(), -1, SQLITE_TRANSIENT);
        while (sqlite3_step(statement) == SQLITE_ROW) pages.push_back(sqlite3_column_int64(statement, 0));
        sqlite3_finalize(statement);
    }
    sqlite3_close(db);
    return pages;
}

void Overwrite(const std::string& path, const std::vector<int64_t>& pages) {
    const int file = open(path.c_str(), O_WRONLY);
    ASSERT_GE(file, 0) << path;
    const std::string garbage(kPage, '\x5a');
    for (const int64_t page : pages) ASSERT_EQ(pwrite(file, garbage.data(), kPage, (page - 1) * kPage), kPage);
    fsync(file);
    close(file);
}

void CutTo(const std::string& path, uintmax_t size) { fs::resize_file(path, size); }

// Runs `sql` on the database as another program would, its connection set up by `configure`.
void RunOnDatabase(const std::string& path, const char* sql, const std::function<void(sqlite3*)>& configure = {}) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK) << path;
    if (configure) configure(db);
    EXPECT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
    sqlite3_close(db);
}

// A change left in the log, as a crash leaves it: the connection closes without moving it into the database.
void LeaveInTheLog(const std::string& path) {
    RunOnDatabase(path, "PRAGMA user_version = 7",
                  [](sqlite3* db) { sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr); });
}

// A loopback port that the test listens on, so that a service that ought to refuse its store and does not still
// ends, failing to listen, rather than serve for ever.
class TakenPort {
public:
    TakenPort() : _fd(socket(AF_INET, SOCK_STREAM, 0)) {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        const bool taken = bind(_fd, reinterpret_cast<sockaddr*>(&address), length) == 0 && listen(_fd, 1) == 0 &&
                           getsockname(_fd, reinterpret_cast<sockaddr*>(&address), &length) == 0;
        EXPECT_TRUE(taken) << "no port could be taken";
        _port = ntohs(address.sin_port);
    }
    ~TakenPort() { close(_fd); }
    TakenPort(const TakenPort&) = delete;
    uint16_t Port() const { return _port; }

private:
    int _fd;
    uint16_t _port = 0;
};

void RemoveDatabase(const std::string& folder) {
    for (const char* file : {"quorvane.db", "quorvane.db-wal", "quorvane.db-shm", "quorvane.db.lock"}) {
        fs::remove(folder + "/" + file);
    }
}

class LostStoreTest : public testing::Test {
protected:
    // A store that served players and was stopped cleanly, its log moved into the database.
    void SetUp() override {
        ServiceHttp http(service.Port());
        for (int player = 0; player < 40; ++player) {
            const std::string ticket = http.SignInGuest(fmt::format("guest_{:016x}", player + 1)).ticket;
            ASSERT_TRUE(http.Call("GetTrustedProfile", Json::Object(), ticket).Ok());
            if (player == 0) firstTicket = ticket;
        }
        ASSERT_EQ(service.Terminate(), 0);
    }

    std::string Database() const { return folder.Path() + "/quorvane.db"; }

    // Starts it on the folder and answers its status, with what it printed.
    int StartOnTheFolder(std::string* output) {
        const TakenPort port;
        return ServiceProcess::RunToEnd({"--port", std::to_string(port.Port()), "--data-dir", folder.Path()}, output);
    }

    // Each call fails the test when the service said the store is healthy.
    void ExpectTheStoreDown(ServiceHttp& http) {
        const ServiceReply health = http.Get("/healthz");
        EXPECT_EQ(health.status, 503) << health.text;
        EXPECT_THAT(http.Get("/metrics").text, HasSubstr("\nquorvane_store_up 0\n"));
        const ServiceReply write = http.Post(
            "/v1/login/custom-id", Json::Object({{"CustomId", "guest_00000000000000ff"}, {"CreateAccount", true}}));
        EXPECT_EQ(write.status, 503) << "a write was taken: " << write.text;
    }

    // Polls the health check until it turns down, for at most two seconds.
    bool TurnsDown(ServiceHttp& http) {
        const Clock::time_point begun = Clock::now();
        while (Clock::now() - begun < 2s) {
            if (http.Get("/healthz").status == 503) return true;
            std::this_thread::sleep_for(50ms);
        }
        return false;
    }

    // A SIGTERM ends it with a status of its own, never a signal.
    void ExpectACleanEnd(ServiceProcess& running) {
        running.Signal(SIGTERM);
        const int status = running.AwaitEnd();
        EXPECT_TRUE(status == 0 || status == 1) << "ended with " << status;
    }

    // Whether a log was set aside in the folder, for the operator.
    bool ALogWasSetAside() const {
        return std::ranges::any_of(fs::directory_iterator(folder.Path()), [](const fs::directory_entry& entry) {
            return entry.path().filename().string().starts_with("quorvane.db-wal.set-aside-") && entry.file_size() > 0;
        });
    }

    TempFolder folder;
    std::string firstTicket;  // the first player's, which the store keeps over a restart
    ServiceProcess service{{folder.Path(), "", {"--account-rate", "0"}, folder.Path() + "/errors.log"}};
};

struct AtStart {
    const char* name;
    std::function<void(const std::string& folder)> harm;
    const char* told;  // what the refusal says
};

void PrintTo(const AtStart& harm, std::ostream* out) { *out << harm.name; }

const AtStart kAtStart[] = {
    {"Deleted", [](const std::string& folder) { RemoveDatabase(folder); }, "is missing"},
    // A service that mails through a relay keeps no outbox: the database's files deleted together leave its mail's
    // keeper alone.
    {"DeletedWithoutAnOutbox",
     [](const std::string& folder) {
         RemoveDatabase(folder);
         fs::remove_all(folder + "/outbox");
     },
     "is missing"},
    {"Emptied", [](const std::string& folder) { CutTo(folder + "/quorvane.db", 0); }, "is empty"},
    {"CutShort",
     [](const std::string& folder) { CutTo(folder + "/quorvane.db", fs::file_size(folder + "/quorvane.db") / 2); },
     "is damaged"},
    {"PageTwoOverwritten", [](const std::string& folder) { Overwrite(folder + "/quorvane.db", {2}); }, "is damaged"},
    {"PageTwoOverwrittenAfterACrash",
     [](const std::string& folder) {
         LeaveInTheLog(folder + "/quorvane.db");
         Overwrite(folder + "/quorvane.db", {2});
     },
     "is damaged"},
    // A database copied in from elsewhere, with a rollback journal, which the write-ahead log would rewrite.
    {"ForeignAndDamaged",
     [](const std::string& folder) {
         RunOnDatabase(folder + "/quorvane.db", "PRAGMA journal_mode = DELETE");
         Overwrite(folder + "/quorvane.db", {2});
     },
     "is damaged"},
    // Another program's database put in its place, or the store's accounts dropped: the service's tables made in it
    // would serve an empty store.
    {"AnotherProgramsDatabase",
     [](const std::string& folder) {
         for (const char* file : {"quorvane.db", "quorvane.db-wal", "quorvane.db-shm"}) fs::remove(folder + "/" + file);
         sqlite3* db = nullptr;
         ASSERT_EQ(sqlite3_open((folder + "/quorvane.db").c_str(), &db), SQLITE_OK);
         EXPECT_EQ(sqlite3_exec(db, "CREATE TABLE notes(x); INSERT INTO notes VALUES(1)", nullptr, nullptr, nullptr),
                   SQLITE_OK);
         sqlite3_close(db);
     },
     "holds no store of this service"},
    {"AccountsDropped",
     [](const std::string& folder) { RunOnDatabase(folder + "/quorvane.db", "DROP TABLE accounts"); },
     "holds no store of this service"},
    {"NoDatabaseAtAll",
     [](const std::string& folder) {
         std::ofstream(folder + "/quorvane.db", std::ios::trunc) << std::string(3000, 'x');
     },
     "is damaged"},
};

class HarmedAtStart : public LostStoreTest, public testing::WithParamInterface<AtStart> {};

// The start refuses with status 1, naming the file and what to do, and leaves the folder as it found it: the
// database byte for byte, and a log that a crash left beside it, for the operator to restore or examine.
TEST_P(HarmedAtStart, TheStartIsRefusedAndNothingIsMadeAfresh) {
    GetParam().harm(folder.Path());
    const bool existed = fs::exists(Database());
    const std::string bytes = FileText(Database());
    const std::string logBytes = FileText(Database() + "-wal");
    std::string output;
    EXPECT_EQ(StartOnTheFolder(&output), 1);
    EXPECT_THAT(output, HasSubstr(folder.Path()));
    EXPECT_THAT(output, HasSubstr(GetParam().told));
    EXPECT_THAT(output, HasSubstr("restore"));
    EXPECT_THAT(output, HasSubstr("to start afresh with an empty store on purpose, start on an empty data folder"));
    EXPECT_EQ(fs::exists(Database()), existed);
    EXPECT_TRUE(FileText(Database()) == bytes) << "the refused database was written";
    if (!logBytes.empty()) EXPECT_TRUE(FileText(Database() + "-wal") == logBytes) << "the crash's log was moved";
}

INSTANTIATE_TEST_SUITE_P(Each, HarmedAtStart, testing::ValuesIn(kAtStart),
                         [](const auto& info) { return std::string(info.param.name); });

// Only a folder that never held a store gets a new one: the same folder moved aside for an empty one starts.
TEST_F(LostStoreTest, AnEmptyFolderStartsAfresh) {
    RemoveDatabase(folder.Path());
    fs::remove_all(folder.Path() + "/outbox");
    fs::remove(folder.Path() + "/mail_keeper");
    ServiceProcess fresh({folder.Path(), ""});
    ServiceHttp http(fresh.Port());
    EXPECT_TRUE(http.SignInGuest("guest_0000000000000001").newlyCreated);
    EXPECT_EQ(http.Get("/healthz").status, 200);
}

struct WhileRunning {
    const char* name;
    std::function<void(const std::string& folder)> harm;
    const char* told;  // what the log says first: an emptied file may be met by a read before the watch sees it
    const char* orTold = nullptr;  // or this: a write may meet a file cut short as damage before the watch sees it
};

void PrintTo(const WhileRunning& harm, std::ostream* out) { *out << harm.name; }

const WhileRunning kWhileRunning[] = {
    {"Deleted", [](const std::string& folder) { RemoveDatabase(folder); }, "was deleted beneath the running service"},
    {"Replaced",
     [](const std::string& folder) {
         fs::copy_file(folder + "/quorvane.db", folder + "/copy.db");
         fs::rename(folder + "/copy.db", folder + "/quorvane.db");
     },
     "was replaced by another file beneath the running service"},
    {"Emptied", [](const std::string& folder) { CutTo(folder + "/quorvane.db", 0); }, "The store does not answer: "},
    {"CutShort",
     [](const std::string& folder) { CutTo(folder + "/quorvane.db", fs::file_size(folder + "/quorvane.db") / 2); },
     "was cut short beneath the running service", "is damaged"},
};

class HarmedWhileRunning : public LostStoreTest, public testing::WithParamInterface<WhileRunning> {};

// The health check turns down within a check or two, no write is taken after the harm, and the service stops with a
// status of its own; a start on what is left is refused.
TEST_P(HarmedWhileRunning, TheStoreIsDownAndTakesNoWrite) {
    ServiceProcess running({folder.Path(), "", {"--account-rate", "0"}, folder.Path() + "/errors.log"});
    ServiceHttp http(running.Port());
    const std::string ticket = http.SignInGuest("guest_0000000000000001").ticket;
    ASSERT_EQ(http.Get("/healthz").status, 200);

    GetParam().harm(folder.Path());
    const Json save = Json::Object({{"Data", Json::Object({{"tutorialStep", "7"}})}});
    for (int call = 0; call < 20; ++call) {
        const ServiceReply written = http.Post("/v1/user-data/update", save, ticket);
        EXPECT_EQ(written.status, 503) << "a write was taken after the harm: " << written.text;
    }
    EXPECT_TRUE(TurnsDown(http));
    ExpectTheStoreDown(http);
    const char* orTold = GetParam().orTold ? GetParam().orTold : GetParam().told;
    EXPECT_THAT(FileText(folder.Path() + "/errors.log"), testing::AnyOf(HasSubstr(GetParam().told), HasSubstr(orTold)));
    ExpectACleanEnd(running);

    if (std::string(GetParam().name) == "Replaced") return;  // what replaced it is a store of its own
    std::string output;
    EXPECT_EQ(StartOnTheFolder(&output), 1);
    EXPECT_THAT(output, HasSubstr("to start afresh with an empty store on purpose"));
}

INSTANTIATE_TEST_SUITE_P(Each, HarmedWhileRunning, testing::ValuesIn(kWhileRunning),
                         [](const auto& info) { return std::string(info.param.name); });

// The database as the service has it now, copied with SQLite's own backup, as `sqlite3 DB ".backup COPY"` makes one.
std::string BackUp(const std::string& database, const std::string& copy) {
    sqlite3* source = nullptr;
    sqlite3* target = nullptr;
    EXPECT_EQ(sqlite3_open_v2(database.c_str(), &source, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
    EXPECT_EQ(sqlite3_open(copy.c_str(), &target), SQLITE_OK);
    sqlite3_backup* backup = sqlite3_backup_init(target, "main", source, "main");
    EXPECT_NE(backup, nullptr) << sqlite3_errmsg(target);
    if (backup) {
        EXPECT_EQ(sqlite3_backup_step(backup, -1), SQLITE_DONE);
        sqlite3_backup_finish(backup);
    }
    sqlite3_close(target);
    sqlite3_close(source);
    return FileText(copy);
}

// Moves all of the log into the database as a checkpoint beside the service does, once none of the service's own is
// under way: the file then holds every page, and the checkpointer has nothing left to move into it.
void MoveTheWholeLog(const std::string& database) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open_v2(database.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
    int logPages = -1;
    int moved = 0;
    for (int attempt = 0; attempt < 1000 && logPages != moved; ++attempt) {
        if (sqlite3_wal_checkpoint_v2(db, nullptr, SQLITE_CHECKPOINT_PASSIVE, &logPages, &moved) != SQLITE_OK) {
            logPages = -1;
        }
    }
    EXPECT_EQ(logPages, moved) << "the log was never all moved";
    sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    sqlite3_close(db);
}

// The first column of the statement's first row, read beside the service.
std::string QueryOne(const std::string& database, const char* sql) {
    sqlite3* db = nullptr;
    std::string value;
    if (sqlite3_open_v2(database.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_busy_timeout(db, 10'000);
        sqlite3_stmt* statement = nullptr;
        if (sqlite3_prepare_v2(db, sql, -1, &statement, nullptr) == SQLITE_OK &&
            sqlite3_step(statement) == SQLITE_ROW) {
            value = reinterpret_cast<const char*>(sqlite3_column_text(statement, 0));
        }
        sqlite3_finalize(statement);
    }
    sqlite3_close(db);
    return value;
}

// Calls that write, one after another on a thread of their own, until stopped: the load beside which an operator
// works. Counts the answers that were not 200.
class Writes {
public:
    Writes(uint16_t port, std::string ticket)
        : _thread([this, port, ticket = std::move(ticket)] {
              ServiceHttp http(port);
              for (int step = 0; !_stop; ++step) {
                  const Json save = Json::Object({{"Data", Json::Object({{"tutorialStep", std::to_string(step)}})}});
                  const bool answered = http.Post("/v1/user-data/update", save, ticket).Ok();
                  {
                      std::lock_guard lock(_mutex);
                      ++(answered ? _answered : _refused);
                  }
                  _counted.notify_all();
              }
          }) {}
    ~Writes() { Stop(); }
    void Stop() {
        _stop = true;
        if (_thread.joinable()) _thread.join();
    }
    // Waits until `count` more calls were answered 200, for ten seconds at most; false at the first refusal.
    bool AwaitAnswered(int count) {
        std::unique_lock lock(_mutex);
        const int goal = _answered + count;
        _counted.wait_for(lock, 10s, [&] { return _answered >= goal || _refused > 0; });
        return _answered >= goal;
    }
    int Refused() {
        std::lock_guard lock(_mutex);
        return _refused;
    }

private:
    std::atomic<bool> _stop = false;
    std::mutex _mutex;
    std::condition_variable _counted;
    int _answered = 0;
    int _refused = 0;
    std::thread _thread;
};

struct Restore {
    const char* name;
    // Puts the backup where the service's database is.
    std::function<void(const std::string& folder, const std::string& backup)> restore;
};

void PrintTo(const Restore& restore, std::ostream* out) { *out << restore.name; }

const Restore kRestores[] = {
    // `cp old.db DATA/quorvane.db`: the same file, its bytes those of the backup.
    {"CopiedOver",
     [](const std::string& folder, const std::string& backup) {
         std::ofstream(folder + "/quorvane.db", std::ios::binary | std::ios::trunc) << backup;
     }},
    // The newer log deleted with its index first, so that no start reads it into the backup: the store, which finds
    // the log gone before the copy, must not bring its own back beside the backup either.
    {"CopiedOverItsLogDeleted",
     [](const std::string& folder, const std::string& backup) {
         fs::remove(folder + "/quorvane.db-wal");
         fs::remove(folder + "/quorvane.db-shm");
         std::ofstream(folder + "/quorvane.db", std::ios::binary | std::ios::trunc) << backup;
     }},
    {"MovedIn",
     [](const std::string& folder, const std::string& backup) {
         std::ofstream(folder + "/restored.db", std::ios::binary) << backup;
         fs::rename(folder + "/restored.db", folder + "/quorvane.db");
     }},
    // The folder moved aside whole, and a new one made with the backup in it.
    {"FolderMovedAside",
     [](const std::string& folder, const std::string& backup) {
         fs::rename(folder, folder + "-aside");
         fs::create_directory(folder);
         std::ofstream(folder + "/quorvane.db", std::ios::binary) << backup;
     }},
};

// How the service ends once it has found the fault: stopped, or killed at once, which leaves the files as the finding
// left them.
struct Ending {
    const char* name;
    bool killed;
    const char* told;  // what the log says of the store's log
};

void PrintTo(const Ending& ending, std::ostream* out) { *out << ending.name; }

const Ending kEndings[] = {
    {"Stopped", false, "left as the service found them"},
    {"Killed", true, "The store takes no more writes, and its log "},
};

void End(ServiceProcess& running, const Ending& ending) {
    if (ending.killed) {
        running.Kill();
        return;
    }
    running.Signal(SIGTERM);
    const int status = running.AwaitEnd();
    EXPECT_TRUE(status == 0 || status == 1) << "ended with " << status;
}

class RestoredWhileRunning : public LostStoreTest, public testing::WithParamInterface<std::tuple<Restore, Ending>> {
protected:
    void TearDown() override { fs::remove_all(folder.Path() + "-aside"); }
};

// A backup put in the database's place beneath the running service, with calls writing, is left byte for byte as it
// was by the service, its stop or its kill once a write was refused, and the next start serves it: the players made
// before the backup, none after. The store's log, which belongs to the database that the backup replaced, is moved
// out of its way and kept as the fault is found.
TEST_P(RestoredWhileRunning, TheBackupIsLeftAsItWasAndServedAtTheNextStart) {
    const auto& [restore, ending] = GetParam();
    const std::string errors = folder.Path() + "/../" + fs::path(folder.Path()).filename().string() + "-errors.log";
    ServiceProcess running({folder.Path(), "", {"--account-rate", "0", "--address-rate", "0"}, errors});
    ServiceHttp http(running.Port());
    const std::string backup =
        BackUp(Database(), folder.Path() + "/../" + fs::path(folder.Path()).filename().string() + "-old.db");
    // More writes after the backup, which the database's file takes once its log is moved into it: until it has
    // grown past the backup, and a few only, so that the log that follows holds more than the backup lacks, and a
    // checkpoint would move it into the backup.
    for (int player = 0; player < 40 && fs::file_size(Database()) <= backup.size(); ++player) {
        const std::string ticket = http.SignInGuest(fmt::format("newcomer_{:010x}", player)).ticket;
        ASSERT_TRUE(http.Call("GetTrustedProfile", Json::Object(), ticket).Ok());
        MoveTheWholeLog(Database());
    }
    ASSERT_GT(fs::file_size(Database()), backup.size());

    Writes load(running.Port(), http.SignInGuest("guest_0000000000000002").ticket);
    ASSERT_TRUE(load.AwaitAnswered(30));
    restore.restore(folder.Path(), backup);
    EXPECT_TRUE(TurnsDown(http));
    load.Stop();
    ExpectTheStoreDown(http);
    End(running, ending);
    EXPECT_TRUE(FileText(Database()) == backup) << "the service wrote into the restored backup";
    // A connection opened after the log's deletion makes an empty one, which holds nothing to read.
    EXPECT_TRUE(FileText(Database() + "-wal").empty()) << "a log that the next start would read is beside the backup";
    EXPECT_TRUE(ALogWasSetAside());
    EXPECT_THAT(FileText(errors), HasSubstr(ending.told));

    ServiceProcess next({folder.Path(), "", {"--account-rate", "0"}});
    ServiceHttp after(next.Port());
    EXPECT_EQ(after.Get("/healthz").status, 200);
    const auto known = [&](const std::string& id) {
        return after.Post("/v1/login/custom-id", Json::Object({{"CustomId", id}, {"CreateAccount", false}})).Ok();
    };
    EXPECT_TRUE(known("guest_0000000000000028")) << "a player of the backup is missing";
    EXPECT_FALSE(known("newcomer_0000000000")) << "a player made after the backup is there";
    EXPECT_EQ(next.Terminate(), 0);
    EXPECT_EQ(QueryOne(Database(), "PRAGMA integrity_check"), "ok");
    fs::remove(errors);
}

INSTANTIATE_TEST_SUITE_P(Each, RestoredWhileRunning,
                         testing::Combine(testing::ValuesIn(kRestores), testing::ValuesIn(kEndings)),
                         [](const auto& info) {
                             return std::string(std::get<0>(info.param).name) + std::get<1>(info.param).name;
                         });

// A player that the store behind `port` knows, by its guest id; the sign-in makes none.
bool Known(ServiceHttp& http, const std::string& id) {
    return http.Post("/v1/login/custom-id", Json::Object({{"CustomId", id}, {"CreateAccount", false}})).Ok();
}

// The accounts that the database's file holds by itself, without its log: a copy of it alone, read.
std::string AccountsInTheFileAlone(const std::string& database) {
    const std::string alone = database + ".alone";
    fs::copy_file(database, alone, fs::copy_options::overwrite_existing);
    const std::string count = QueryOne(alone, "SELECT count(*) FROM custom_ids");
    fs::remove(alone);
    return count;
}

class LogLostWhileRunning : public LostStoreTest,
                            public testing::WithParamInterface<std::tuple<std::vector<const char*>, Ending>> {};

// The log deleted beneath the running service (a tidy-up of "*-wal" files, say) holds the commits that no checkpoint
// has moved into the database yet, each answered: the service takes no more writes, and writes the log back from its
// own descriptor as it finds the loss, so that the next start serves every one of them, after a stop or a kill.
TEST_P(LogLostWhileRunning, ItsCommitsAreServedAtTheNextStart) {
    const auto& [deleted, ending] = GetParam();
    ServiceProcess running({folder.Path(), "", {"--account-rate", "0"}, folder.Path() + "/errors.log"});
    ServiceHttp http(running.Port());
    std::string ticket;
    for (int player = 0; player < 3; ++player) {
        const ServiceHttp::SignedIn made = http.SignInGuest(fmt::format("newcomer_{:010x}", player));
        ASSERT_TRUE(made.newlyCreated);
        ticket = made.ticket;
    }
    ASSERT_EQ(AccountsInTheFileAlone(Database()), "40") << "the new players are in the database already";
    for (const char* file : deleted) fs::remove(folder.Path() + "/" + file);
    const Json save = Json::Object({{"Data", Json::Object({{"tutorialStep", "7"}})}});
    const ServiceReply written = http.Post("/v1/user-data/update", save, ticket);
    EXPECT_EQ(written.status, 503) << "a write was taken without its log: " << written.text;
    EXPECT_TRUE(TurnsDown(http));
    End(running, ending);
    EXPECT_THAT(FileText(folder.Path() + "/errors.log"), HasSubstr("was written back as"));

    ServiceProcess next({folder.Path(), "", {"--account-rate", "0"}});
    ServiceHttp after(next.Port());
    EXPECT_EQ(after.Get("/healthz").status, 200);
    for (int player = 0; player < 3; ++player) {
        EXPECT_TRUE(Known(after, fmt::format("newcomer_{:010x}", player))) << "an answered player was lost";
    }
    EXPECT_TRUE(Known(after, "guest_0000000000000028"));
    EXPECT_EQ(next.Terminate(), 0);
    EXPECT_EQ(QueryOne(Database(), "PRAGMA integrity_check"), "ok");
}

INSTANTIATE_TEST_SUITE_P(
    Each, LogLostWhileRunning,
    testing::Combine(testing::Values(std::vector<const char*>{"quorvane.db-wal"},
                                     std::vector<const char*>{"quorvane.db-wal", "quorvane.db-shm"}),
                     testing::ValuesIn(kEndings)),
    [](const auto& info) {
        return std::string(std::get<0>(info.param).size() == 1 ? "Log" : "LogAndIndex") + std::get<1>(info.param).name;
    });

uint32_t ChangeCounter(const std::string& database) {
    const std::string header = FileText(database).substr(0, 100);
    return header.size() < 28 ? 0
                              : static_cast<uint32_t>(static_cast<unsigned char>(header[24])) << 24 |
                                    static_cast<uint32_t>(static_cast<unsigned char>(header[25])) << 16 |
                                    static_cast<uint32_t>(static_cast<unsigned char>(header[26])) << 8 |
                                    static_cast<unsigned char>(header[27]);
}

// A backup made again and again into one file (a nightly `.backup` to the same name) counts its changes from its
// own: once it has been made as often as the live file's counter tells, a copy of it over the database, of the same
// size, tells the same counter as the file had. It is still told from the store's own.
TEST_F(LostStoreTest, ABackupOfTheSameSizeAndCounterCopiedOverIsFound) {
    ServiceProcess running({folder.Path(), "", {"--account-rate", "0"}, folder.Path() + "/errors.log"});
    ServiceHttp http(running.Port());
    const std::string copy = folder.Path() + "/../" + fs::path(folder.Path()).filename().string() + "-again.db";
    std::string backup = BackUp(Database(), copy);
    for (int made = 1; made < 100 && ChangeCounter(copy) < ChangeCounter(Database()); ++made) {
        backup = BackUp(Database(), copy);
    }
    ASSERT_EQ(ChangeCounter(copy), ChangeCounter(Database()));
    ASSERT_EQ(backup.size(), fs::file_size(Database()));

    // Written over in place, as `dd conv=notrunc` would: emptied first, the file could be seen cut short by the
    // service's watch before the copy's bytes came, which it tells as that instead.
    std::fstream(Database(), std::ios::binary | std::ios::in | std::ios::out) << backup;
    const Json save = Json::Object({{"Data", Json::Object({{"tutorialStep", "7"}})}});
    const ServiceReply written = http.Post("/v1/user-data/update", save, firstTicket);
    EXPECT_EQ(written.status, 503) << "a write was taken into the restored backup: " << written.text;
    EXPECT_TRUE(TurnsDown(http));
    ExpectACleanEnd(running);
    EXPECT_TRUE(FileText(Database()) == backup) << "the service wrote into the restored backup";
    EXPECT_THAT(FileText(folder.Path() + "/errors.log"), HasSubstr("its schema's version went back"));
    fs::remove(copy);
}

// An operator's VACUUM beside the service, with calls writing, shrinks the database's file by the pages that it frees:
// the service tells that from a file cut short, and serves on, every write answered.
TEST_F(LostStoreTest, AVacuumBesideTheServiceKeepsItServing) {
    ServiceProcess running({folder.Path(), "", {"--account-rate", "0"}, folder.Path() + "/errors.log"});
    ServiceHttp http(running.Port());
    Writes load(running.Port(), http.SignInGuest("guest_0000000000000001").ticket);
    const auto wait = [](sqlite3* db) { sqlite3_busy_timeout(db, 10'000); };
    // Pages that a table dropped leaves free, once the file holds them.
    RunOnDatabase(Database(), "CREATE TABLE scratch(x); INSERT INTO scratch SELECT randomblob(3000) FROM accounts",
                  wait);
    MoveTheWholeLog(Database());
    RunOnDatabase(Database(), "DROP TABLE scratch", wait);
    ASSERT_TRUE(load.AwaitAnswered(10));  // each has looked at the grown file before its commit
    const uintmax_t before = fs::file_size(Database());

    RunOnDatabase(Database(), "VACUUM; PRAGMA wal_checkpoint(TRUNCATE)", wait);
    ASSERT_LT(fs::file_size(Database()), before) << "the VACUUM did not shrink the file";
    EXPECT_TRUE(load.AwaitAnswered(50)) << "writes were refused after the VACUUM";
    load.Stop();
    EXPECT_EQ(load.Refused(), 0);
    EXPECT_EQ(http.Get("/healthz").status, 200);
    EXPECT_NE(http.Get("/metrics").text.find("\nquorvane_store_up 1\n"), std::string::npos);
    EXPECT_EQ(running.Terminate(), 0);
    EXPECT_EQ(QueryOne(Database(), "PRAGMA integrity_check"), "ok");
}

// Damage that a call meets turns the health check down, and the stop that follows ends with a status: a commit that
// fails at the close once ended the service with SIGABRT.
class DamagedWhileRunning : public LostStoreTest {
protected:
    // Overwrites the tree's pages once the service runs, then makes calls until one of them fails.
    void DamageAndCall(const std::string& tree, bool keepRoot,
                       const std::function<ServiceReply(ServiceHttp&, int)>& call) {
        ServiceProcess running({folder.Path(), "", {"--account-rate", "0"}, folder.Path() + "/errors.log"});
        ServiceHttp http(running.Port());
        ASSERT_EQ(http.Get("/healthz").status, 200);
        std::vector<int64_t> pages = PagesOf(Database(), tree);
        ASSERT_FALSE(pages.empty()) << tree;
        if (keepRoot) pages.erase(pages.begin());  // the start has read it
        Overwrite(Database(), pages);

        ServiceReply reply;
        for (int player = 0; player < 40 && reply.status != 503; ++player) reply = call(http, player);
        ASSERT_EQ(reply.status, 503) << "no call met the damage";
        EXPECT_TRUE(TurnsDown(http));
        EXPECT_THAT(http.Get("/metrics").text, HasSubstr("\nquorvane_store_up 0\n"));
        EXPECT_THAT(FileText(folder.Path() + "/errors.log"), HasSubstr("is damaged"));
        // A write answered now would be lost with the damaged file when the backup is restored.
        const Json save = Json::Object({{"Data", Json::Object({{"tutorialStep", "7"}})}});
        const ServiceReply written = http.Post("/v1/user-data/update", save, firstTicket);
        EXPECT_EQ(written.status, 503) << "a write was taken into the damaged store: " << written.text;
        // A sign-in writes its session, and only that, beside the damaged trees.
        const ServiceReply signedIn =
            http.Post("/v1/login/custom-id", Json::Object({{"CustomId", "guest_0000000000000028"}}));
        EXPECT_EQ(signedIn.status, 503) << "a sign-in was taken into the damaged store: " << signedIn.text;
        ExpectACleanEnd(running);
    }
};

TEST_F(DamagedWhileRunning, AReadOfTheProfiles) {
    DamageAndCall("profiles", true, [](ServiceHttp& http, int player) {
        const std::string ticket = http.SignInGuest(fmt::format("guest_{:016x}", player + 1)).ticket;
        return http.Call("GetTrustedProfile", Json::Object(), ticket);
    });
}

// The accounts' index, which a new account writes and the start's check does not read.
TEST_F(DamagedWhileRunning, AWriteOfANewAccount) {
    DamageAndCall("sqlite_autoindex_accounts_1", false, [](ServiceHttp& http, int player) {
        const Json body = Json::Object({{"CustomId", fmt::format("newcomer_{}", player)}, {"CreateAccount", true}});
        return http.Post("/v1/login/custom-id", body);
    });
}

}  // namespace
}  // namespace qv::test
