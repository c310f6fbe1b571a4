#include "service/server.h"

#include "service/service_clock.h"

#include <fcntl.h>
#include <fmt/format.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <thread>

#include "service/accounts/account_services.h"
#include "service/accounts/kept_mail.h"
#include "service/data/title_data.h"
#include "service/http/service_metrics.h"
#include "service/http/session_keeper.h"
#include "service/operation.h"
#include "service/retention.h"
#include "service/rule_definitions.h"
#include "service/social/guilds.h"
#include "service/store/sqlite/database_lock.h"
#include "service/store/store.h"
#include "service/store/store_watch.h"

namespace qv::service {

namespace {

std::string TitleDataBesideProgram() {
    const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe");
    return (program.parent_path() / "assets" / "data" / "Service" / "title_data.json").string();
}

// A quarter of the cores hash passwords, so that sign-ins by password never take the machine from everything else.
PasswordPool::Settings HashingOnThisMachine() {
    const int threads = std::clamp(static_cast<int>(std::thread::hardware_concurrency()) / 4, 1, 4);
    return {threads, static_cast<size_t>(threads) * 2};
}

// A data folder serves one service on SQLite; services on PostgreSQL share the database instead.
std::optional<DatabaseLock> LockDatabase(const ServerSettings& settings) {
    if (!settings.databaseUrl.empty()) return std::nullopt;
    return std::make_optional<DatabaseLock>((std::filesystem::path(settings.dataDir) / "quorvane.db").string());
}

std::unique_ptr<MailOutbox> OpenOutbox(const ServerSettings& settings) {
    if (!settings.smtp.url.empty()) return OpenSmtpOutbox(settings.smtp);
    return OpenFolderOutbox((std::filesystem::path(settings.dataDir) / kOutboxFolder).string(), settings.smtp.from);
}

}  // namespace

struct Server::Parts {
    explicit Parts(const ServerSettings& settings)
        : writable((RequireWritableFolder(settings.dataDir), true)),
          definitions((LoadRuleDefinitions(), true)),
          databaseLock(LockDatabase(settings)),
          store(OpenStore({settings.dataDir, settings.databaseUrl, settings.sync, {kOutboxFolder, kMailKeeperFile}})),
          named((databaseLock ? databaseLock->NameHolder() : void(), true)),
          guildNames((KeyGuildNames(*store), true)),
          mailKeeper((UseMailKeeperOf(settings.dataDir), true)),
          watch(*store, {.alongside = [this] { KeepLockNote(); }}),
          sessions(*store),
          accounts(*store, OpenOutbox(settings), HashingOnThisMachine()),
          titleData(
              TitleData::Load(settings.titleDataPath.empty() ? TitleDataBesideProgram() : settings.titleDataPath)),
          service{*store, sessions, accounts, titleData},
          router(service, settings.limits, metrics, watch),
          listener(settings.listener, router, metrics) {
        metrics.SetMailSource([this] { return accounts.mail.Figures(); });
    }

    // On the store watch's thread: the lock's note, which an older build locks alone, made again when deleted.
    void KeepLockNote() {
        if (databaseLock) databaseLock->KeepNote();
    }

    bool writable;                             // checked before anything opens there
    bool definitions;                          // loaded before the listener answers a call
    std::optional<DatabaseLock> databaseLock;  // held before the store opens the database, and until it has closed it
    std::unique_ptr<Store> store;
    bool named;       // the lock's note is written once the store is open
    bool guildNames;  // every guild's name keyed by its look before the first call
    bool mailKeeper;  // named before the mail threads start
    StoreWatch watch;
    SessionKeeper sessions;
    AccountServices accounts;
    TitleData titleData;
    ServiceParts service;
    ServiceMetrics metrics;
    Router router;
    Listener listener;
    std::optional<RetentionJob> retention;  // stops first, before the store it prunes
};

namespace {

// Before any part starts a thread that reads the clock (the mail's, the retention's).
bool SetClock(const ServerSettings& settings) {
    if (!settings.clockFile.empty()) ServiceClock::FollowFile(settings.clockFile);
    if (settings.clockOffsetSeconds != 0)
        ServiceClock::SetOffsetFromSystem(TimeSpan::FromSeconds(settings.clockOffsetSeconds));
    return true;
}

}  // namespace

Server::Server(const ServerSettings& settings) : _parts((SetClock(settings), std::make_unique<Parts>(settings))) {
    _parts->metrics.SetVersion(settings.version);
    _parts->metrics.SetHashingSource([&passwords = _parts->accounts.passwords] {
        const PasswordPool::Load load = passwords.CurrentLoad();
        const PasswordPool::Settings& size = passwords.GetSettings();
        return HashingFigures{static_cast<size_t>(size.threads), size.queued, load.running, load.waiting, load.refused};
    });
    _parts->accounts.creations = settings.accountCreations;
    _parts->retention.emplace(*_parts->store, (std::filesystem::path(settings.dataDir) / kOutboxFolder).string());
}
Server::~Server() = default;

uint16_t Server::Port() const { return _parts->listener.Port(); }
void Server::Run() { _parts->listener.Run(); }
// Mail that waits is kept in the store for the next start, so that no mail holds up the drain.
void Server::Drain() {
    _parts->accounts.mail.StopSending();
    _parts->listener.Drain();
}

void RequireWritableFolder(const std::string& folder) {
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    if (!error && !std::filesystem::is_directory(folder, error))
        error = std::make_error_code(std::errc::not_a_directory);
    if (!error) {
        const std::string probe = (std::filesystem::path(folder) / fmt::format(".write-check-{}", getpid())).string();
        const int fd = open(probe.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        const bool written = fd >= 0 && write(fd, "w", 1) == 1 && fsync(fd) == 0;
        if (!written) error = std::error_code(errno, std::generic_category());
        if (fd >= 0) close(fd);
        unlink(probe.c_str());
    }
    if (error) throw std::runtime_error("the data folder " + folder + " cannot be written: " + error.message());
}

}  // namespace qv::service
