// The whole service: its store, sessions, mail outbox, title data, router and listener, from its settings.
#pragma once

#include <memory>
#include <string>

#include "service/accounts/account_creations.h"
#include "service/accounts/mail_outbox.h"
#include "service/http/listener.h"
#include "service/http/router.h"
#include "service/store/store.h"

namespace qv::service {

struct ServerSettings {
    std::string version;  // the program's, for the start-up line and the metrics
    ListenerSettings listener;
    bool portGiven = false;  // --port is required, 0 included
    std::string dataDir;
    std::string databaseUrl;
    SyncMode sync = SyncMode::Full;  // SQLite's; PostgreSQL keeps its own
    std::string titleDataPath;       // empty: the one among the assets beside the program
    std::string clockFile;           // empty: the system's clock (see ServiceClock::FollowFile)
    int64_t clockOffsetSeconds = 0;  // added to the system's clock (see ServiceClock::SetOffsetFromSystem)
    RateLimits limits;
    AccountCreationLimits accountCreations;
    SmtpSettings smtp;  // no address: mail goes to DATA_DIR/outbox
};

class Server {
public:
    // Opens everything and binds; throws std::runtime_error (or StoreError) when it cannot.
    explicit Server(const ServerSettings& settings);
    ~Server();

    uint16_t Port() const;
    void Run();
    // From any thread (see Listener::Drain).
    void Drain();

private:
    struct Parts;
    std::unique_ptr<Parts> _parts;
};

// Makes the folder if it is missing and writes a file in it; throws std::runtime_error, naming the folder and the
// reason, when it cannot.
void RequireWritableFolder(const std::string& folder);

}  // namespace qv::service
