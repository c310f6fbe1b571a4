// The HTTP/1.1 listener: asynchronous on a few threads, so that an open connection costs memory, not a thread. The
// operations themselves run on a pool of workers, because a store's commit waits for the disk.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace qv::service {

class Router;

struct ListenerSettings {
    std::string bindAddress = "127.0.0.1";
    uint16_t port = 0;           // 0 picks a free one
    std::string tlsCertificate;  // PEM files; both or neither
    std::string tlsKey;
    int ioThreads = 2;
    int workerThreads = 16;
    size_t maxBodyBytes = 64 * 1024;
    int idleSeconds = 120;
};

class Listener {
public:
    // Binds at once. Throws std::runtime_error for an address it cannot use, and refuses plain HTTP on an address
    // other than loopback.
    Listener(const ListenerSettings& settings, Router& router);
    ~Listener();

    uint16_t Port() const;
    // Serves until Stop.
    void Run();
    // From any thread.
    void Stop();

    struct State;

private:
    std::unique_ptr<State> _state;
};

}  // namespace qv::service
