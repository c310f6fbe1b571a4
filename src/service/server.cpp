#include "service/server.h"

#include "service/service_clock.h"

#include <unistd.h>

#include <filesystem>
#include <stdexcept>

#include "service/accounts/mail_outbox.h"
#include "service/data/title_data.h"
#include "service/http/session_keeper.h"
#include "service/operation.h"
#include "service/store/store.h"

namespace qv::service {

namespace {

std::string TitleDataBesideProgram() {
    const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe");
    return (program.parent_path() / "assets" / "data" / "Service" / "title_data.json").string();
}

}  // namespace

struct Server::Parts {
    explicit Parts(const ServerSettings& settings)
        : store(OpenStore({settings.dataDir, settings.databaseUrl, settings.sync})),
          sessions(*store),
          outbox(OpenFolderOutbox((std::filesystem::path(settings.dataDir) / "outbox").string())),
          titleData(
              TitleData::Load(settings.titleDataPath.empty() ? TitleDataBesideProgram() : settings.titleDataPath)),
          service{*store, sessions, *outbox, titleData},
          router(service, settings.limits),
          listener(settings.listener, router) {}

    std::unique_ptr<Store> store;
    SessionKeeper sessions;
    std::unique_ptr<MailOutbox> outbox;
    TitleData titleData;
    ServiceParts service;
    Router router;
    Listener listener;
};

Server::Server(const ServerSettings& settings) : _parts(std::make_unique<Parts>(settings)) {
    if (!settings.clockFile.empty()) ServiceClock::FollowFile(settings.clockFile);
    if (settings.clockOffsetSeconds != 0)
        ServiceClock::SetOffsetFromSystem(TimeSpan::FromSeconds(settings.clockOffsetSeconds));
}
Server::~Server() = default;

uint16_t Server::Port() const { return _parts->listener.Port(); }
void Server::Run() { _parts->listener.Run(); }
void Server::Stop() { _parts->listener.Stop(); }

ServerSettings ParseServerArguments(int argc, char** argv) {
    ServerSettings settings;
    bool hasPort = false;
    for (int i = 1; i < argc; ++i) {
        const std::string flag = argv[i];
        if (i + 1 >= argc) throw std::invalid_argument(flag + " needs a value");
        const std::string value = argv[++i];
        if (flag == "--port") {
            const int port = std::stoi(value);
            if (port < 0 || port > 65535) throw std::invalid_argument("--port must be 0 to 65535");
            settings.listener.port = static_cast<uint16_t>(port);
            hasPort = true;
        } else if (flag == "--data-dir") {
            settings.dataDir = value;
        } else if (flag == "--database") {
            settings.databaseUrl = value;
        } else if (flag == "--sync") {
            if (value != "normal" && value != "full") throw std::invalid_argument("--sync must be normal or full");
            settings.sync = value == "full" ? SyncMode::Full : SyncMode::Normal;
        } else if (flag == "--tls-cert") {
            settings.listener.tlsCertificate = value;
        } else if (flag == "--tls-key") {
            settings.listener.tlsKey = value;
        } else if (flag == "--bind") {
            settings.listener.bindAddress = value;
        } else if (flag == "--title-data") {
            settings.titleDataPath = value;
        } else if (flag == "--clock-file") {
            settings.clockFile = value;
        } else if (flag == "--clock-offset") {
            // Seconds added to the system's clock: a test of real-time players that must stay clear of a day's end.
            settings.clockOffsetSeconds = std::stoll(value);
        } else if (flag == "--address-rate") {
            // Calls a second from one address; 0 turns the address limits off (a load test on loopback).
            const double rate = std::stod(value);
            settings.limits.perAddress = {rate, rate * 2};
            settings.limits.signInsPerAddress = rate > 0 ? settings.limits.signInsPerAddress : RateLimit{};
        } else if (flag == "--account-rate") {
            // Calls a second from one account; 0 turns it off (a game on virtual time, whose seconds pass faster).
            const double rate = std::stod(value);
            settings.limits.perAccount = {rate, rate * 2};
        } else {
            throw std::invalid_argument("unknown option " + flag);
        }
    }
    if (!hasPort || settings.dataDir.empty()) throw std::invalid_argument("--port and --data-dir are required");
    return settings;
}

}  // namespace qv::service
