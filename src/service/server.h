// The whole service: its store, sessions, mail outbox, title data, router and listener, from its settings.
#pragma once

#include <memory>
#include <string>

#include "service/http/listener.h"
#include "service/http/router.h"
#include "service/store/store.h"

namespace qv::service {

struct ServerSettings {
    ListenerSettings listener;
    std::string dataDir;
    std::string databaseUrl;
    SyncMode sync = SyncMode::Normal;  // SQLite's; PostgreSQL keeps its own
    std::string titleDataPath;         // empty: the one among the assets beside the program
    std::string clockFile;             // empty: the system's clock (see ServiceClock::FollowFile)
    int64_t clockOffsetSeconds = 0;    // added to the system's clock (see ServiceClock::SetOffsetFromSystem)
    RateLimits limits;
};

class Server {
public:
    // Opens everything and binds; throws std::runtime_error (or StoreError) when it cannot.
    explicit Server(const ServerSettings& settings);
    ~Server();

    uint16_t Port() const;
    void Run();
    void Stop();

private:
    struct Parts;
    std::unique_ptr<Parts> _parts;
};

// The settings from the command line; throws std::invalid_argument with a message for the user.
ServerSettings ParseServerArguments(int argc, char** argv);

}  // namespace qv::service
