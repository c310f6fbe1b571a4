// The HTTP/1.1 listener: asynchronous on a few threads, so that an open connection costs memory, not a thread. The
// operations themselves run on a pool of workers, because a store's commit waits for the disk.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace qv::service {

class Router;
class ServiceMetrics;

struct ListenerSettings {
    std::string bindAddress = "127.0.0.1";
    uint16_t port = 0;           // 0 picks a free one
    std::string tlsCertificate;  // PEM files; both or neither
    std::string tlsKey;
    int ioThreads = 2;
    int workerThreads = 16;
    size_t maxBodyBytes = 64 * 1024;
    size_t maxHeaderBytes = 16 * 1024;  // the request line and the fields
    int idleSeconds = 120;
    // Connections open at once from one address; 0 lifts the cap (a load test on loopback).
    size_t connectionsPerAddress = 256;
    // Proxies whose X-Forwarded-For names the caller.
    std::vector<std::string> trustedProxies;
    // How long a drain waits for the calls in flight before it stops all the same.
    int drainSeconds = 10;
};

// What makes the settings unusable, as a message for the operator; empty when they can be used. Reads and writes
// nothing, so that the service can check its options before it touches the disk.
std::string ListenerSettingsFault(const ListenerSettings& settings);
// "127.0.0.1:8080", "[::1]:8080": where the service listens, as the operator writes it.
std::string AddressAndPort(const std::string& address, uint16_t port);

class Listener {
public:
    // Binds at once. Throws std::runtime_error for an address it cannot use, and refuses plain HTTP on an address
    // other than loopback; std::invalid_argument for a trusted proxy that is not an address.
    Listener(const ListenerSettings& settings, Router& router, ServiceMetrics& metrics);
    ~Listener();

    uint16_t Port() const;
    // Serves until Stop, or until a drain ends.
    void Run();
    // From any thread: stops accepting, closes the connections that wait for a request, answers every call that
    // arrived, closing its connection after it, and ends Run once all are closed or `drainSeconds` passed.
    void Drain();
    // From any thread: ends Run at once.
    void Stop();

    struct State;

private:
    std::unique_ptr<State> _state;
};

// How many connections the descriptors allow: the process's limit less a reserve for the store, the mail and the
// log, which must not go short because players hold connections.
size_t ConnectionCapacity();

}  // namespace qv::service
